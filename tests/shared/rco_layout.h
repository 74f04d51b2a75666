#ifndef REMOVE_LOGO_RCO_LAYOUT_H
#define REMOVE_LOGO_RCO_LAYOUT_H

#include <cstddef>

// The layout of an RCO file as the tests know it, under the core's names
// but written as numbers: a test whose expected bytes came from the
// program's own constants would move with them.
namespace layout {
constexpr long kRcoFileSize = 256468;
constexpr long kLogoSlotOffset = 34550;
constexpr long kLogoSlotSize = 2574;
// Windows' MAX_PATH, in characters, the terminating NUL included.
constexpr std::size_t kMaxPathChars = 260;
constexpr char kBlankLogoName[] = "blanklogo.bin";
}  // namespace layout

#endif
