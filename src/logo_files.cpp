#include "logo_files.h"

#include "regular_file.h"

namespace {

// The whole RCO file, and one byte more to show that nothing follows it.
unsigned char g_rco[kRcoFileSize + 1];

bool IsOpen(const RegularFile& file) { return file.handle != kNotOpen; }

// The file whole, in one read as a rule, into buffer, which holds its
// length and one byte more. False unless exactly its length was there: it
// did not change since it was opened.
bool ReadWhole(const RegularFile& file, unsigned char* buffer) {
  const auto length = static_cast<std::size_t>(file.length);
  // A byte more than the length shows that nothing follows it.
  const std::size_t wanted = length + 1;
  std::size_t got = 0;
  for (;;) {
    const std::int64_t read_now = ReadOn(file, buffer + got, wanted - got);
    if (read_now < 0) return false;
    if (read_now == 0) return got == length;
    got += static_cast<std::size_t>(read_now);
    if (got == wanted) return false;  // it grew since it was opened
    // A regular file reads short only where it ends.
    if (got == length) return true;
  }
}

// Lengths first: a wrong-sized file is never read.
Outcome ReadRcoFrom(const RegularFile& file) {
  const Outcome checked = CheckRcoLength(file.length);
  if (checked != Outcome::kSuccess) return checked;
  return ReadWhole(file, g_rco) ? Outcome::kSuccess : Outcome::kCannotReadRco;
}

Outcome ReadRcoFile(const char* rco_path) {
  const RegularFile file = OpenRegularFile(rco_path, Access::kRead);
  if (!IsOpen(file)) return Outcome::kCannotReadRco;
  const Outcome read = ReadRcoFrom(file);
  CloseRegularFile(file);
  return read;
}

// Why a file that would not open for writing cannot be patched: a file that
// reads whole and has the right length is simply not writable.
Outcome WhyNotWritable(const char* rco_path) {
  const Outcome read = ReadRcoFile(rco_path);
  return read == Outcome::kSuccess ? Outcome::kCannotWriteRco : read;
}

}  // namespace

Outcome ReadBlankLogo(const char* path, LogoSlot& slot) {
  const RegularFile file = OpenRegularFile(path, Access::kRead);
  if (!IsOpen(file)) return Outcome::kCannotReadBlankLogo;
  Outcome outcome = CheckBlankLogoLength(file.length);
  unsigned char blank[kLogoSlotSize + 1];
  if (outcome == Outcome::kSuccess && !ReadWhole(file, blank)) {
    outcome = Outcome::kCannotReadBlankLogo;
  }
  CloseRegularFile(file);
  if (outcome == Outcome::kSuccess) {
    MakeLogoSlot(blank, static_cast<std::size_t>(file.length), slot);
  }
  return outcome;
}

Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot) {
  const Outcome read = ReadRcoFile(rco_path);
  if (read == Outcome::kSuccess) CopyLogoSlot(g_rco, slot);
  return read;
}

// One open file for the read and the write, so the file that was read is
// the file that is written. In place, never truncating: whatever fails, the
// file keeps its length and every byte outside the slot.
Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot) {
  const RegularFile file = OpenRegularFile(rco_path, Access::kPatch);
  if (!IsOpen(file)) return WhyNotWritable(rco_path);
  Outcome outcome = ReadRcoFrom(file);
  if (outcome == Outcome::kSuccess &&
      !WriteAndFlush(file, kLogoSlotOffset, slot, sizeof slot)) {
    outcome = Outcome::kCannotWriteRco;
  }
  if (!CloseRegularFile(file) && outcome == Outcome::kSuccess) {
    outcome = Outcome::kCannotWriteRco;
  }
  return outcome;
}

Outcome RemoveLogo(const char* blank_logo_path, const char* rco_path) {
  LogoSlot slot;
  const Outcome read = ReadBlankLogo(blank_logo_path, slot);
  if (read != Outcome::kSuccess) return read;
  return PatchRcoFile(rco_path, slot);
}
