#include "wildcard_match.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Repeat(const std::u16string& part, int times) {
  std::u16string whole;
  for (int i = 0; i < times; ++i) whole += part;
  return whole;
}

// The name of a folder that held one RCO file: 200 characters.
const std::u16string kLongName = Repeat(u"a", 196) + u".rco";

struct WildcardCase {
  const char* name;
  std::u16string pattern;
  std::u16string file_name;
  bool matches;
};
void PrintTo(const WildcardCase& c, std::ostream* out) { *out << c.name; }

class WildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, MatchesAsWindowsNamesAreMatched) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(MatchesWildcard(c.pattern.c_str(), c.file_name.c_str()), c.matches);
}

// U+1F600, a surrogate pair; U+00E9 and U+00C9, letters beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Rules, WildcardTest,
    testing::Values(
        WildcardCase{"PlainNameIsItself", u"theme.rco", u"theme.rco", true},
        WildcardCase{"PlainNameIsNoOther", u"theme.rco", u"theme.rcox", false},
        WildcardCase{"StarTakesAnyRun", u"*.rco", u"a.b.rco", true},
        WildcardCase{"StarTakesNothing", u"theme*.rco", u"theme.rco", true},
        WildcardCase{"StarAloneTakesAll", u"*", u"anything", true},
        WildcardCase{"StarNeedsTheRest", u"*.rco", u"theme.rcox", false},
        WildcardCase{"StarsInARow", u"a**b", u"axyb", true},
        WildcardCase{"QuestionMarkTakesOne", u"theme?.rco", u"theme1.rco", true},
        WildcardCase{"QuestionMarkTakesNoneNoMore", u"theme?.rco", u"theme.rco",
                     false},
        WildcardCase{"QuestionMarkTakesNoTwo", u"theme?.rco", u"theme10.rco",
                     false},
        WildcardCase{"AsciiInEitherCase", u"*.RCO", u"Theme.rco", true},
        WildcardCase{"NoCaseBeyondAscii", u"\u00e9.rco", u"\u00c9.rco", false},
        WildcardCase{"PairIsOneCharacter", u"?.rco", u"\U0001F600.rco", true},
        WildcardCase{"PairIsNoTwo", u"??.rco", u"\U0001F600.rco", false},
        WildcardCase{"PairMatchesItself", u"*\U0001F600*", u"a\U0001F600b", true},
        WildcardCase{"LoneHalfIsOneCharacter", u"?\u00e9", u"\xdc00\u00e9", true},
        WildcardCase{"StarBacktracks", u"*ab", u"aab", true},
        WildcardCase{"LastStarBacktracks", u"*a*b", u"xaybzb", true},
        WildcardCase{"EmptyPatternOnlyEmpty", u"", u"a", false},
        // Each of these tries every split of the name to a backtracking
        // matcher: hours or more, for an answer of no.
        WildcardCase{"ManyStarsMatchingNothing", u"*a*a*a*a*a*a*b", kLongName,
                     false},
        WildcardCase{"MoreStarsMatchingNothing", u"*a*a*a*a*a*a*a*a*b",
                     kLongName, false},
        WildcardCase{"FortyStarsThenALetter", Repeat(u"*", 40) + u"b", kLongName,
                     false},
        WildcardCase{"QuestionMarksBetweenStars", Repeat(u"?*", 10) + u"x",
                     kLongName, false},
        WildcardCase{"ManyStarsMatching", u"*a*a*a*a*a*a*a*a*.rco", kLongName,
                     true},
        WildcardCase{"WholeNameBetweenStars", u"*" + Repeat(u"A", 196) + u".RCO*",
                     kLongName, true},
        WildcardCase{"LongestPatternOnLongestName",
                     Repeat(u"*a", 129) + u"b", Repeat(u"a", 259), false}),
    CaseName());

}  // namespace
