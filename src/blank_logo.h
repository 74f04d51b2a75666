#ifndef REMOVE_LOGO_BLANK_LOGO_H
#define REMOVE_LOGO_BLANK_LOGO_H

#include <cstddef>
#include <cstdint>

// The rules of the one layout this tool knows, on bytes in memory: an RCO
// file of a fixed length whose logo occupies a fixed slot.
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

// Each file's check alone, as that file is met: an RCO file is only met
// once a blank logo has passed.
Outcome CheckBlankLogoLength(std::int64_t length);
Outcome CheckRcoLength(std::int64_t length);

// What the slot holds after a patch: the blank logo, then zeros.
using LogoSlot = unsigned char[kLogoSlotSize];

// The slot that a blank logo of a passing length makes.
void MakeLogoSlot(const unsigned char* blank_logo, std::size_t length,
                  LogoSlot& slot);

// On the kRcoFileSize bytes of an RCO file: its slot copied out, and
// overwritten. Nothing outside the slot is touched.
void CopyLogoSlot(const unsigned char* rco, LogoSlot& slot);
void PatchLogoSlot(unsigned char* rco, const LogoSlot& slot);

// Whether a file whose slot is current has been patched with blank.
bool IsPatched(const LogoSlot& current, const LogoSlot& blank);

// The whole job on two files' bytes: both lengths checked first, then the
// RCO file's slot overwritten in place.
Outcome RemoveLogoFromBytes(const unsigned char* blank_logo,
                            std::int64_t blank_logo_length, unsigned char* rco,
                            std::int64_t rco_length);

const char* OutcomeText(Outcome outcome);
const char* OutcomeCaption(Outcome outcome);

// Writes the path of blanklogo.bin in the folder of exe_path into out.
// False when exe_path has no separator or the result does not fit.
bool BlankLogoPath(const char* exe_path, char separator, char* out,
                   std::size_t out_size);

// Completes a folder's path, as a Windows call wrote it in the first
// folder_length bytes of its path buffer of size bytes, with a backslash
// and the file name. False when the call wrote no folder (0), the folder
// did not fit (what it asks for instead), or the whole does not fit with
// its NUL.
bool AppendToFolder(char* path, std::size_t folder_length, std::size_t size,
                    const char* name);

#endif
