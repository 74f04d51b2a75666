#include "blank_logo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr long kLogoSlotEnd = kLogoSlotOffset + kLogoSlotSize;

// The file's length, or -1 when it cannot be told. A folder opens for
// reading on some systems, so the first byte is read to prove the file reads.
long ReadableLength(std::FILE* file) {
  if (std::fgetc(file) == EOF && std::ferror(file) != 0) return -1;
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

bool ReadExactly(std::FILE* file, unsigned char* buffer, long count) {
  const auto size = static_cast<std::size_t>(count);
  return std::fread(buffer, 1, size, file) == size;
}

// Only the slot is kept, but every byte must read before the file is written.
bool ReadThrough(std::FILE* file, long count) {
  unsigned char chunk[4096];
  while (count > 0) {
    const long part = count < static_cast<long>(sizeof chunk)
                          ? count
                          : static_cast<long>(sizeof chunk);
    if (!ReadExactly(file, chunk, part)) return false;
    count -= part;
  }
  return true;
}

// Nothing may follow: the file did not grow since its length was taken.
bool AtEnd(std::FILE* file) {
  return std::fgetc(file) == EOF && std::ferror(file) == 0;
}

Outcome ReadBlankLogoFrom(std::FILE* file, LogoSlot& slot) {
  const long length = ReadableLength(file);
  if (length < 0) return Outcome::kCannotReadBlankLogo;
  if (length > kLogoSlotSize) return Outcome::kBlankLogoTooLong;
  std::memset(slot, 0, sizeof slot);
  if (!ReadExactly(file, slot, length) || !AtEnd(file)) {
    return Outcome::kCannotReadBlankLogo;
  }
  return Outcome::kSuccess;
}

Outcome ReadLogoSlotFrom(std::FILE* file, LogoSlot& slot) {
  const long length = ReadableLength(file);
  if (length < 0) return Outcome::kCannotReadRco;
  if (length != kRcoFileSize) return Outcome::kRcoSizeMismatch;
  if (!ReadThrough(file, kLogoSlotOffset) ||
      !ReadExactly(file, slot, kLogoSlotSize) ||
      !ReadThrough(file, kRcoFileSize - kLogoSlotEnd) || !AtEnd(file)) {
    return Outcome::kCannotReadRco;
  }
  return Outcome::kSuccess;
}

// In place, never truncating: whatever fails, the file keeps its length and
// every byte outside the slot.
Outcome WriteLogoSlotTo(std::FILE* file, const LogoSlot& slot) {
  if (std::fseek(file, kLogoSlotOffset, SEEK_SET) != 0) {
    return Outcome::kCannotWriteRco;
  }
  if (std::fwrite(slot, 1, sizeof slot, file) != sizeof slot) {
    return Outcome::kCannotWriteRco;
  }
  return Outcome::kSuccess;
}

}  // namespace

Outcome ReadBlankLogo(const char* path, LogoSlot& slot) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return Outcome::kCannotReadBlankLogo;
  const Outcome outcome = ReadBlankLogoFrom(file, slot);
  std::fclose(file);
  return outcome;
}

Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot) {
  std::FILE* file = std::fopen(rco_path, "rb");
  if (file == nullptr) return Outcome::kCannotReadRco;
  const Outcome outcome = ReadLogoSlotFrom(file, slot);
  std::fclose(file);
  return outcome;
}

Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot) {
  LogoSlot current;
  const Outcome read = ReadLogoSlot(rco_path, current);
  if (read != Outcome::kSuccess) return read;
  std::FILE* file = std::fopen(rco_path, "r+b");
  if (file == nullptr) return Outcome::kCannotWriteRco;
  const Outcome written = WriteLogoSlotTo(file, slot);
  // Buffered bytes reach the file as it closes, so a failed close is a
  // failed write.
  if (std::fclose(file) != 0) return Outcome::kCannotWriteRco;
  return written;
}

Outcome RemoveLogo(const char* blank_logo_path, const char* rco_path) {
  LogoSlot slot;
  const Outcome read = ReadBlankLogo(blank_logo_path, slot);
  if (read != Outcome::kSuccess) return read;
  return PatchRcoFile(rco_path, slot);
}

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kSuccess:
      return "Successfully removed the logo!";
    case Outcome::kBlankLogoTooLong:
      return "Blank file size mismatch (>2574)";
    case Outcome::kRcoSizeMismatch:
      return "Rco file size mismatch (!=256468)";
    case Outcome::kCannotReadBlankLogo:
      return "Cannot read blanklogo.bin";
    case Outcome::kCannotReadRco:
      return "Cannot read the rco file";
    case Outcome::kCannotWriteRco:
      return "Cannot write the rco file";
  }
  return "Cannot write the rco file";
}

const char* OutcomeCaption(Outcome outcome) {
  return outcome == Outcome::kSuccess ? "Success" : "Error";
}

bool BlankLogoPath(const char* exe_path, char separator, char* out,
                   std::size_t out_size) {
  const char* last = std::strrchr(exe_path, separator);
  if (last == nullptr) return false;
  const auto folder_length = static_cast<std::size_t>(last - exe_path) + 1;
  if (folder_length + sizeof kBlankLogoName > out_size) return false;
  std::memcpy(out, exe_path, folder_length);
  std::memcpy(out + folder_length, kBlankLogoName, sizeof kBlankLogoName);
  return true;
}
