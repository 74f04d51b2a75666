#include "wildcard_match.h"

#include <cstddef>

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The character that starts at text, in units: a surrogate pair is one, any
// other unit (a lone half of a pair too) is one by itself.
std::size_t CharacterLength(const char16_t* text) {
  return IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

char16_t FoldAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a')
                                      : unit;
}

// Letters of ASCII match either case, as Windows matches names.
bool SameCharacter(const char16_t* a, std::size_t a_length, const char16_t* b,
                   std::size_t b_length) {
  if (a_length != b_length) return false;
  if (a_length == 2) return a[0] == b[0] && a[1] == b[1];
  return FoldAscii(a[0]) == FoldAscii(b[0]);
}

}  // namespace

// The pattern is matched from the left; on a mismatch, only the last * met
// takes one more character of the name and the rest is tried again from
// there. An earlier * need never take more: whatever it could give up, the
// later one takes as well. So each character of the name is met at most
// once for each character of the pattern.
bool MatchesWildcard(const char16_t* pattern, const char16_t* name) {
  const char16_t* after_star = nullptr;
  const char16_t* star_name = nullptr;
  while (*name != u'\0') {
    if (*pattern == u'*') {
      after_star = ++pattern;
      star_name = name;
      continue;
    }
    const std::size_t name_length = CharacterLength(name);
    if (*pattern != u'\0') {
      const std::size_t pattern_length = CharacterLength(pattern);
      if (*pattern == u'?' ||
          SameCharacter(pattern, pattern_length, name, name_length)) {
        pattern += pattern_length;
        name += name_length;
        continue;
      }
    }
    if (after_star == nullptr) return false;
    star_name += CharacterLength(star_name);
    name = star_name;
    pattern = after_star;
  }
  while (*pattern == u'*') ++pattern;
  return *pattern == u'\0';
}
