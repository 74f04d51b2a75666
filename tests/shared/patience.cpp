#include "patience.h"

#include <cstdio>
#include <cstdlib>
#include <string>

unsigned PatienceFactor() {
  const char* set = std::getenv("TEST_PATIENCE_FACTOR");
  const std::string factor = set != nullptr ? set : "";
  if (factor.empty()) return 1;
  const bool digits = factor.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long value = digits ? std::strtoul(factor.c_str(), nullptr, 10) : 0;
  if (value < 1) {
    std::fprintf(stderr,
                 "TEST_PATIENCE_FACTOR is '%s': a whole number of at least 1 (how many times "
                 "longer every wait and limit of the tests is), or unset for 1\n",
                 factor.c_str());
    std::exit(2);
  }
  return static_cast<unsigned>(value);
}
