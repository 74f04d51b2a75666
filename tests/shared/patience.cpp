#include "patience.h"

#include <cstdlib>

unsigned PatienceFactor() {
  const char* factor = std::getenv("TEST_PATIENCE_FACTOR");
  const long scale = factor != nullptr ? std::strtol(factor, nullptr, 10) : 1;
  return scale > 1 ? static_cast<unsigned>(scale) : 1;
}
