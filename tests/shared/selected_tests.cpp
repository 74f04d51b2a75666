#include "selected_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// GoogleTest's glob: * any run of characters, ? any one.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
  }
  return *name != '\0' && (*pattern == '?' || *pattern == *name) &&
         Matches(pattern + 1, name + 1);
}

std::vector<std::string> Split(const std::string& patterns) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= patterns.size()) {
    const std::string::size_type end = std::min(patterns.find(':', start), patterns.size());
    if (end > start) parts.push_back(patterns.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Whether one of the patterns matches one of the names.
bool AnyMatches(const std::vector<std::string>& patterns,
                const std::vector<std::string>& names) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return Matches(pattern.c_str(), name.c_str());
    });
  });
}

// GoogleTest's form: POSITIVE[-NEGATIVE]; no positive pattern selects all.
struct Filter {
  explicit Filter(const std::string& filter) {
    const std::string::size_type dash = filter.find('-');
    positive = Split(filter.substr(0, dash));
    if (dash != std::string::npos) negative = Split(filter.substr(dash + 1));
  }
  bool Selects(const std::string& name) const {
    return (positive.empty() || AnyMatches(positive, {name})) && !AnyMatches(negative, {name});
  }
  std::vector<std::string> positive;
  std::vector<std::string> negative;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the suite runs under the fault named, or with none (empty).
bool RunsUnder(std::string suite, const std::string& fault) {
  suite = suite.substr(suite.rfind('/') + 1);
  return fault.empty() ? !EndsWith(suite, "Fault") : suite == fault;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int RunSelectedTests() {
  const std::string fault = Environment("FAULT_SUITE");
  std::string narrowing = Environment("GTEST_FILTER");
  std::string own = GTEST_FLAG_GET(filter);
  // Without a filter of its own, GoogleTest took GTEST_FILTER for it.
  if (!narrowing.empty() && own == narrowing) own = "*";
  const Filter own_filter(own);
  const Filter narrowing_filter(narrowing);

  std::vector<std::string> all;
  std::vector<std::string> of_run;
  std::string selected;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
      all.push_back(name);
      if (!RunsUnder(suite.name(), fault)) continue;
      of_run.push_back(name);
      if (own_filter.Selects(name) && narrowing_filter.Selects(name)) {
        selected += (selected.empty() ? "" : ":") + name;
      }
    }
  }

  int status = 0;
  if (narrowing.empty()) {
    for (const std::string& pattern : own_filter.positive) {
      if (AnyMatches({pattern}, of_run)) continue;
      std::fprintf(stderr, "FAILED: the filter's pattern %s selects no test of this run\n", pattern.c_str());
      status = 1;
    }
    for (const std::string& pattern : own_filter.negative) {
      if (AnyMatches({pattern}, all)) continue;
      std::fprintf(stderr, "FAILED: the filter's pattern -%s names no test of the program\n", pattern.c_str());
      status = 1;
    }
  }
  if (selected.empty()) {
    if (!narrowing.empty()) {
      std::fprintf(stderr, "GTEST_FILTER (%s) leaves none of this run's tests\n", narrowing.c_str());
      return 77;
    }
    std::fprintf(stderr, "FAILED: this run selects no test%s%s\n",
                 fault.empty() ? "" : " under the fault of ", fault.c_str());
    return 1;
  }
  GTEST_FLAG_SET(filter, selected);
  const int result = RUN_ALL_TESTS();
  return status != 0 ? status : result;
}
