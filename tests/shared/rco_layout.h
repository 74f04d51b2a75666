#ifndef REMOVE_LOGO_RCO_LAYOUT_H
#define REMOVE_LOGO_RCO_LAYOUT_H

#include <cstddef>

// The layout of an RCO file as the tests know it, written as numbers: a
// test whose expected bytes came from the program's own constants would
// move with them.
constexpr long kRcoLength = 256468;
constexpr long kSlotStart = 34550;
constexpr long kSlotLength = 2574;
// Windows' MAX_PATH, in characters, the terminating NUL included.
constexpr std::size_t kWindowsPathLimit = 260;
constexpr char kBlankLogoFile[] = "blanklogo.bin";

#endif
