#include "blank_logo.h"

#include <cstring>

Outcome CheckBlankLogoLength(std::int64_t length) {
  if (length < 0) return Outcome::kCannotReadBlankLogo;
  if (length > kLogoSlotSize) return Outcome::kBlankLogoTooLong;
  return Outcome::kSuccess;
}

Outcome CheckRcoLength(std::int64_t length) {
  if (length < 0) return Outcome::kCannotReadRco;
  if (length != kRcoFileSize) return Outcome::kRcoSizeMismatch;
  return Outcome::kSuccess;
}

Outcome CheckLengths(std::int64_t blank_logo_length, std::int64_t rco_length) {
  const Outcome blank_logo = CheckBlankLogoLength(blank_logo_length);
  if (blank_logo != Outcome::kSuccess) return blank_logo;
  return CheckRcoLength(rco_length);
}

void MakeLogoSlot(const unsigned char* blank_logo, std::size_t length,
                  LogoSlot& slot) {
  std::memset(slot, 0, sizeof slot);
  if (length > 0) std::memcpy(slot, blank_logo, length);
}

void CopyLogoSlot(const unsigned char* rco, LogoSlot& slot) {
  std::memcpy(slot, rco + kLogoSlotOffset, sizeof slot);
}

void PatchLogoSlot(unsigned char* rco, const LogoSlot& slot) {
  std::memcpy(rco + kLogoSlotOffset, slot, sizeof slot);
}

bool IsPatched(const LogoSlot& current, const LogoSlot& blank) {
  return std::memcmp(current, blank, sizeof current) == 0;
}

Outcome RemoveLogoFromBytes(const unsigned char* blank_logo,
                            std::int64_t blank_logo_length, unsigned char* rco,
                            std::int64_t rco_length) {
  const Outcome checked = CheckLengths(blank_logo_length, rco_length);
  if (checked != Outcome::kSuccess) return checked;
  LogoSlot slot;
  MakeLogoSlot(blank_logo, static_cast<std::size_t>(blank_logo_length), slot);
  PatchLogoSlot(rco, slot);
  return Outcome::kSuccess;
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

bool AppendToFolder(char* path, std::size_t folder_length, std::size_t size,
                    const char* name) {
  const std::size_t name_size = std::strlen(name) + 1;
  if (folder_length == 0 || folder_length + 1 + name_size > size) return false;
  path[folder_length] = '\\';
  std::memcpy(path + folder_length + 1, name, name_size);
  return true;
}
