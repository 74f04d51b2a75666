#ifndef REMOVE_LOGO_INSTALLED_PROGRAM_H
#define REMOVE_LOGO_INSTALLED_PROGRAM_H

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// A copy of a program in a folder of its own under Program Files, as an
// installer puts it there, with a blank logo beside it; removed with the
// object. On 64-bit Windows a 32-bit program goes to "Program Files (x86)".
class InstalledProgram {
 public:
  InstalledProgram(const fs::path& program, const fs::path& blank_logo);
  ~InstalledProgram();
  InstalledProgram(const InstalledProgram&) = delete;
  InstalledProgram& operator=(const InstalledProgram&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path folder_;
  fs::path path_;
};

// Whether this process is a 32-bit one on 64-bit Windows.
bool UnderWow64();

// Windows' folder for installed programs, as this process sees it.
fs::path ProgramFilesFolder();

// Fails unless this process runs as the lane says its Windows runs a
// 32-bit program (TEST_WOW64: 1 under WoW64, 0 on 32-bit Windows), and
// unless the Program Files folder is the one of that Windows.
testing::AssertionResult OnTheWindowsOfTheLane();

#endif
