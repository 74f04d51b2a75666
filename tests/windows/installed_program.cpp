#include "installed_program.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <random>
#include <string>

bool UnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) != 0 && wow64 != FALSE;
}

fs::path ProgramFilesFolder() {
  wchar_t path[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr,
                       SHGFP_TYPE_CURRENT, path) != S_OK) {
    return {};
  }
  return path;
}

InstalledProgram::InstalledProgram(const fs::path& program,
                                   const fs::path& blank_logo) {
  folder_ = ProgramFilesFolder() /
            ("RemoveLogo test " + std::to_string(std::random_device{}()));
  path_ = folder_ / program.filename();
  fs::create_directories(folder_);
  fs::copy_file(program, path_);
  fs::copy_file(blank_logo, folder_ / blank_logo.filename());
}

InstalledProgram::~InstalledProgram() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

testing::AssertionResult OnTheWindowsOfTheLane() {
  const fs::path folder = ProgramFilesFolder();
  if (folder.empty()) {
    return testing::AssertionFailure() << "Windows names no Program Files folder";
  }
  const bool x86_folder = folder.filename() == L"Program Files (x86)";
  if (UnderWow64() != x86_folder) {
    return testing::AssertionFailure()
           << (UnderWow64() ? "under WoW64" : "not under WoW64")
           << ", the Program Files folder is " << folder;
  }
  const char* lane = std::getenv("TEST_WOW64");
  if (lane != nullptr && (std::string(lane) == "1") != UnderWow64()) {
    return testing::AssertionFailure()
           << "the lane runs this test " << (*lane == '1' ? "" : "not ")
           << "under WoW64, and it runs " << (UnderWow64() ? "" : "not ")
           << "under it";
  }
  return testing::AssertionSuccess();
}
