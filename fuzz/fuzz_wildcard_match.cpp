// The wildcard matcher against a plain dynamic-programming one, on any
// pattern and name, each as long as Windows allows a name. Each byte is one
// unit of the alphabet below, up to a byte 0xFF for the pattern, after it
// for the name: the matcher tells no other units apart, so the fuzzer
// meets every case of theirs far sooner than on raw UTF-16.
#include "wildcard_match.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxUnits = 259;
constexpr std::uint8_t kNameFollows = 0xFF;

// The wildcards; letters of ASCII and their neighbours in the code chart
// on either side of each case; letters beyond ASCII in both cases; both
// halves of a surrogate pair at both ends of their ranges.
constexpr char16_t kAlphabet[] = {
    u'*', u'?', u'a', u'A', u'b', u'B', u'z', u'Z', u'@', u'[', u'`', u'{',
    u'.', u'\u00e9', u'\u00c9', 0xD800, 0xDBFF, 0xDC00, 0xDFFF};

// A character as a whole: a surrogate pair, else one unit.
std::vector<std::u16string> Characters(const std::u16string& text) {
  std::vector<std::u16string> characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                      i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    characters.push_back(text.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return characters;
}

std::u16string Folded(std::u16string character) {
  for (char16_t& unit : character) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
  }
  return character;
}

// matched[p][n]: the first p characters of the pattern match the first n of
// the name.
bool ReferenceMatches(const std::u16string& pattern, const std::u16string& name) {
  const auto p = Characters(pattern);
  const auto n = Characters(name);
  std::vector<std::vector<bool>> matched(p.size() + 1,
                                         std::vector<bool>(n.size() + 1));
  matched[0][0] = true;
  for (std::size_t i = 1; i <= p.size(); ++i) {
    const std::u16string& c = p[i - 1];
    for (std::size_t j = 0; j <= n.size(); ++j) {
      if (c == u"*") {
        matched[i][j] = matched[i - 1][j] || (j > 0 && matched[i][j - 1]);
      } else if (j > 0) {
        matched[i][j] = matched[i - 1][j - 1] &&
                        (c == u"?" || Folded(c) == Folded(n[j - 1]));
      }
    }
  }
  return matched[p.size()][n.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string pattern;
  std::u16string name;
  std::u16string* into = &pattern;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kNameFollows) {
      if (into == &name) break;
      into = &name;
      continue;
    }
    if (into->size() < kMaxUnits) {
      into->push_back(kAlphabet[data[i] % (sizeof kAlphabet / sizeof *kAlphabet)]);
    }
  }
  const bool matches = MatchesWildcard(pattern.c_str(), name.c_str());
  if (matches != ReferenceMatches(pattern, name)) {
    std::fprintf(stderr, "MatchesWildcard says %s where the reference says %s\n",
                 matches ? "match" : "no match", matches ? "no match" : "match");
    std::abort();
  }
  return 0;
}
