// What remove-logo.exe's wildcards cost on a long name, against two floors:
// one pass over the name (no matcher can do less) and pattern x name unit
// comparisons (the bound a linear-time matcher keeps to). The first
// patterns are those that a backtracking matcher takes hours or more on.
#include "wildcard_match.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

// The name of an RCO file in a folder: 200 characters.
const std::u16string kName = std::u16string(196, u'a') + u".rco";

std::u16string Repeat(const std::u16string& part, int times) {
  std::u16string whole;
  for (int i = 0; i < times; ++i) whole += part;
  return whole;
}

const std::u16string kPatterns[] = {
    u"*a*a*a*a*a*a*b",
    u"*a*a*a*a*a*a*a*a*b",
    Repeat(u"*", 40) + u"b",
    Repeat(u"?*", 10) + u"x",
    u"*a*a*a*a*a*a*a*a*.rco",
    u"*" + std::u16string(196, u'A') + u".RCO*",
    u"*.rco",
    // This matcher's own worst: the run of letters tried again from each
    // place in the name.
    u"*" + std::u16string(128, u'a') + u"b",
};

void BM_Match(benchmark::State& state) {
  const std::u16string& pattern = kPatterns[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchesWildcard(pattern.c_str(), kName.c_str()));
  }
  state.SetLabel(std::string(pattern.begin(), pattern.end()).substr(0, 24));
}
BENCHMARK(BM_Match)->DenseRange(0, std::size(kPatterns) - 1);

// Every unit of the name read once.
void BM_FloorOnePass(benchmark::State& state) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (const char16_t* unit = kName.c_str(); *unit != u'\0'; ++unit) {
      benchmark::DoNotOptimize(sum += *unit);
    }
  }
}
BENCHMARK(BM_FloorOnePass);

// Every unit of a pattern compared with every unit of the name, for each
// pattern's length.
void BM_FloorPatternTimesName(benchmark::State& state) {
  const std::u16string& pattern = kPatterns[state.range(0)];
  for (auto _ : state) {
    unsigned same = 0;
    for (const char16_t p : pattern) {
      for (const char16_t n : kName) benchmark::DoNotOptimize(same += p == n);
    }
  }
}
BENCHMARK(BM_FloorPatternTimesName)->DenseRange(0, std::size(kPatterns) - 1);

}  // namespace

BENCHMARK_MAIN();
