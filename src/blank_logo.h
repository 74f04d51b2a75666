#ifndef REMOVE_LOGO_BLANK_LOGO_H
#define REMOVE_LOGO_BLANK_LOGO_H

#include <cstddef>
#include <cstdint>

// The one layout this tool knows: an RCO file of a fixed length whose logo
// occupies a fixed slot.
constexpr long kRcoFileSize = 256468;
constexpr long kLogoSlotOffset = 34550;
constexpr long kLogoSlotSize = 2574;
constexpr std::size_t kMaxPathChars = 260;  // including the terminating NUL
// A path of fewer characters, in UTF-8: up to three bytes a character.
constexpr std::size_t kMaxPathBytes = 3 * kMaxPathChars;
constexpr char kBlankLogoName[] = "blanklogo.bin";

enum class Outcome {
  kSuccess,
  kBlankLogoTooLong,
  kRcoSizeMismatch,
  kCannotReadBlankLogo,
  kCannotReadRco,
  kCannotWriteRco,
};

// A file's length in bytes, 64-bit on every platform. Negative: the length
// cannot be told, so the file cannot be read.
constexpr std::int64_t kUnreadable = -1;

// The length checks, in the order the files are met: the blank logo's (it
// must be readable and fit the slot), then the RCO file's (readable, and
// exactly the known length). kSuccess when both pass.
Outcome CheckLengths(std::int64_t blank_logo_length, std::int64_t rco_length);

// What the slot holds after a patch: the blank logo, then zeros.
using LogoSlot = unsigned char[kLogoSlotSize];

// Files are read only when they are regular files: a folder or a device
// (NUL, CON, a FIFO) cannot be read.

// Fills slot from the blank-logo file.
Outcome ReadBlankLogo(const char* path, LogoSlot& slot);

// Reads the RCO file whole and copies out its logo slot.
Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot);

// Reads the RCO file whole, then overwrites its logo slot in place.
Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot);

// The whole job: the blank logo is checked before the RCO file is opened.
Outcome RemoveLogo(const char* blank_logo_path, const char* rco_path);

const char* OutcomeText(Outcome outcome);
const char* OutcomeCaption(Outcome outcome);

// Writes the path of blanklogo.bin in the folder of exe_path into out.
// False when exe_path has no separator or the result does not fit.
bool BlankLogoPath(const char* exe_path, char separator, char* out,
                   std::size_t out_size);

#endif
