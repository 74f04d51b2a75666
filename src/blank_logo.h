#ifndef REMOVE_LOGO_BLANK_LOGO_H
#define REMOVE_LOGO_BLANK_LOGO_H

#include <cstddef>

// The one layout this tool knows: an RCO file of a fixed length whose logo
// occupies a fixed slot.
constexpr long kRcoFileSize = 256468;
constexpr long kLogoSlotOffset = 34550;
constexpr long kLogoSlotSize = 2574;
constexpr std::size_t kMaxPathChars = 260;  // including the terminating NUL
constexpr char kBlankLogoName[] = "blanklogo.bin";

enum class Outcome {
  kSuccess,
  kBlankLogoTooLong,
  kRcoSizeMismatch,
  kCannotReadBlankLogo,
  kCannotReadRco,
  kCannotWriteRco,
};

// What the slot holds after a patch: the blank logo, then zeros.
using LogoSlot = unsigned char[kLogoSlotSize];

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
