#include "blank_logo.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The whole RCO file, and one byte more to show that nothing follows it.
unsigned char g_rco[kRcoFileSize + 1];

// Each file's check is asked for as that file is met, with a length for the
// other that passes: the blank logo is checked before the RCO file is
// opened, and an RCO file is only met once a blank logo has passed.
constexpr std::int64_t kPassingBlankLogoLength = 0;
constexpr std::int64_t kPassingRcoLength = kRcoFileSize;

// An open file and its length as the system tells it, without a seek that
// a 32-bit long could not hold.
struct OpenFile {
  std::FILE* stream;
  std::int64_t length;
};

// Regular files only: a device such as NUL would read as an empty file,
// CON or a FIFO would wait for typing or a writer, and a device may never
// end.
#ifdef _WIN32
OpenFile OpenRegularFile(const char* path, const char* mode) {
  std::FILE* file = std::fopen(path, mode);
  if (file == nullptr) return {nullptr, kUnreadable};
  struct _stati64 status;
  if (_fstati64(_fileno(file), &status) != 0 ||
      (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return {nullptr, kUnreadable};
  }
  return {file, status.st_size};
}
#else
static_assert(sizeof(off_t) >= sizeof(std::int64_t),
              "file lengths need a 64-bit off_t");

// Opened without waiting, so that a FIFO can be turned down.
OpenFile OpenRegularFile(const char* path, const char* mode) {
  const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY;
  const int fd = open(path, access | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {nullptr, kUnreadable};
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return {nullptr, kUnreadable};
  }
  std::FILE* file = fdopen(fd, mode);
  if (file == nullptr) {
    close(fd);
    return {nullptr, kUnreadable};
  }
  return {file, status.st_size};
}
#endif

// Unbuffered: the whole file is read in one call, and the slot written in
// one, straight from and to our own buffers.
OpenFile OpenUnbuffered(const char* path, const char* mode) {
  const OpenFile file = OpenRegularFile(path, mode);
  if (file.stream == nullptr) return file;
  if (std::setvbuf(file.stream, nullptr, _IONBF, 0) != 0) {
    std::fclose(file.stream);
    return {nullptr, kUnreadable};
  }
  return file;
}

// One read for the whole file; asking for a byte more than its length shows
// that it did not grow since. buffer holds length + 1 bytes.
bool ReadWhole(std::FILE* file, unsigned char* buffer, std::int64_t length) {
  const auto size = static_cast<std::size_t>(length);
  return std::fread(buffer, 1, size + 1, file) == size &&
         std::ferror(file) == 0;
}

Outcome ReadBlankLogoFrom(const OpenFile& file, LogoSlot& slot) {
  const Outcome checked = CheckLengths(file.length, kPassingRcoLength);
  if (checked != Outcome::kSuccess) return checked;
  unsigned char blank[kLogoSlotSize + 1];
  if (!ReadWhole(file.stream, blank, file.length)) {
    return Outcome::kCannotReadBlankLogo;
  }
  std::memset(slot, 0, sizeof slot);
  std::memcpy(slot, blank, static_cast<std::size_t>(file.length));
  return Outcome::kSuccess;
}

// Lengths first: a wrong-sized file is never read.
Outcome ReadRcoFrom(const OpenFile& file) {
  const Outcome checked = CheckLengths(kPassingBlankLogoLength, file.length);
  if (checked != Outcome::kSuccess) return checked;
  if (!ReadWhole(file.stream, g_rco, file.length)) {
    return Outcome::kCannotReadRco;
  }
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
  const OpenFile file = OpenUnbuffered(rco_path, "rb");
  if (file.stream == nullptr) return Outcome::kCannotReadRco;
  const Outcome read = ReadRcoFrom(file);
  std::fclose(file.stream);
  return read == Outcome::kSuccess ? Outcome::kCannotWriteRco : read;
}

}  // namespace

Outcome CheckLengths(std::int64_t blank_logo_length, std::int64_t rco_length) {
  if (blank_logo_length < 0) return Outcome::kCannotReadBlankLogo;
  if (blank_logo_length > kLogoSlotSize) return Outcome::kBlankLogoTooLong;
  if (rco_length < 0) return Outcome::kCannotReadRco;
  if (rco_length != kRcoFileSize) return Outcome::kRcoSizeMismatch;
  return Outcome::kSuccess;
}

Outcome ReadBlankLogo(const char* path, LogoSlot& slot) {
  const OpenFile file = OpenUnbuffered(path, "rb");
  if (file.stream == nullptr) return Outcome::kCannotReadBlankLogo;
  const Outcome outcome = ReadBlankLogoFrom(file, slot);
  std::fclose(file.stream);
  return outcome;
}

Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot) {
  const OpenFile file = OpenUnbuffered(rco_path, "rb");
  if (file.stream == nullptr) return Outcome::kCannotReadRco;
  const Outcome outcome = ReadRcoFrom(file);
  std::fclose(file.stream);
  if (outcome == Outcome::kSuccess) {
    std::memcpy(slot, g_rco + kLogoSlotOffset, sizeof slot);
  }
  return outcome;
}

// One stream for the read and the write, so the file that was read is the
// file that is written.
Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot) {
  const OpenFile file = OpenUnbuffered(rco_path, "r+b");
  if (file.stream == nullptr) return WhyNotWritable(rco_path);
  Outcome outcome = ReadRcoFrom(file);
  if (outcome == Outcome::kSuccess && !WriteSlotTo(file.stream, slot)) {
    outcome = Outcome::kCannotWriteRco;
  }
  if (std::fclose(file.stream) != 0 && outcome == Outcome::kSuccess) {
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
