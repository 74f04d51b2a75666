#include "blank_logo.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The whole RCO file, and one byte more to show that nothing follows it.
unsigned char g_rco[kRcoFileSize + 1];

#ifdef _WIN32
// Windows' callers only hand over files.
std::FILE* OpenFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}
#else
// Regular files only: opening a FIFO would wait for a writer, and a device
// may never end.
std::FILE* OpenFile(const char* path, const char* mode) {
  const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY;
  const int fd = open(path, access | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}
#endif

// Unbuffered: the whole file is read in one call, and the slot written in
// one, straight from and to our own buffers.
std::FILE* OpenUnbuffered(const char* path, const char* mode) {
  std::FILE* file = OpenFile(path, mode);
  if (file == nullptr) return nullptr;
  if (std::setvbuf(file, nullptr, _IONBF, 0) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// The file's length, or -1 when it cannot be told.
long Length(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

// One read for the whole file; asking for a byte more than its length shows
// that it did not grow since. buffer holds length + 1 bytes.
bool ReadWhole(std::FILE* file, unsigned char* buffer, long length) {
  const auto size = static_cast<std::size_t>(length);
  return std::fread(buffer, 1, size + 1, file) == size &&
         std::ferror(file) == 0;
}

Outcome ReadBlankLogoFrom(std::FILE* file, LogoSlot& slot) {
  const long length = Length(file);
  if (length < 0) return Outcome::kCannotReadBlankLogo;
  if (length > kLogoSlotSize) return Outcome::kBlankLogoTooLong;
  unsigned char blank[kLogoSlotSize + 1];
  if (!ReadWhole(file, blank, length)) return Outcome::kCannotReadBlankLogo;
  std::memset(slot, 0, sizeof slot);
  std::memcpy(slot, blank, static_cast<std::size_t>(length));
  return Outcome::kSuccess;
}

// Lengths first: a wrong-sized file is never read.
Outcome ReadRcoFrom(std::FILE* file) {
  const long length = Length(file);
  if (length < 0) return Outcome::kCannotReadRco;
  if (length != kRcoFileSize) return Outcome::kRcoSizeMismatch;
  if (!ReadWhole(file, g_rco, length)) return Outcome::kCannotReadRco;
  return Outcome::kSuccess;
}

// In place, never truncating: whatever fails, the file keeps its length and
// every byte outside the slot. The flush is checked here because some C
// libraries' fclose reports success after its own flush failed.
bool WriteSlotTo(std::FILE* file, const LogoSlot& slot) {
  return std::fseek(file, kLogoSlotOffset, SEEK_SET) == 0 &&
         std::fwrite(slot, 1, sizeof slot, file) == sizeof slot &&
         std::fflush(file) == 0 && std::ferror(file) == 0;
}

// Why a file that would not open for writing cannot be patched: a file that
// reads whole and has the right length is simply not writable.
Outcome WhyNotWritable(const char* rco_path) {
  std::FILE* file = OpenUnbuffered(rco_path, "rb");
  if (file == nullptr) return Outcome::kCannotReadRco;
  const Outcome read = ReadRcoFrom(file);
  std::fclose(file);
  return read == Outcome::kSuccess ? Outcome::kCannotWriteRco : read;
}

}  // namespace

Outcome ReadBlankLogo(const char* path, LogoSlot& slot) {
  std::FILE* file = OpenUnbuffered(path, "rb");
  if (file == nullptr) return Outcome::kCannotReadBlankLogo;
  const Outcome outcome = ReadBlankLogoFrom(file, slot);
  std::fclose(file);
  return outcome;
}

Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot) {
  std::FILE* file = OpenUnbuffered(rco_path, "rb");
  if (file == nullptr) return Outcome::kCannotReadRco;
  const Outcome outcome = ReadRcoFrom(file);
  std::fclose(file);
  if (outcome == Outcome::kSuccess) {
    std::memcpy(slot, g_rco + kLogoSlotOffset, sizeof slot);
  }
  return outcome;
}

// One stream for the read and the write, so the file that was read is the
// file that is written.
Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot) {
  std::FILE* file = OpenUnbuffered(rco_path, "r+b");
  if (file == nullptr) return WhyNotWritable(rco_path);
  Outcome outcome = ReadRcoFrom(file);
  if (outcome == Outcome::kSuccess && !WriteSlotTo(file, slot)) {
    outcome = Outcome::kCannotWriteRco;
  }
  if (std::fclose(file) != 0 && outcome == Outcome::kSuccess) {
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
