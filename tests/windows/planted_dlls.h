#ifndef REMOVE_LOGO_PLANTED_DLLS_H
#define REMOVE_LOGO_PLANTED_DLLS_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// planted.dll, which the build puts beside the test programs, copied beside
// a program under the names of DLLs that a program in the user's Downloads
// folder could load from there: COMDLG32's static imports that Wine prefers
// native, and uxtheme, which a per-program override makes Wine prefer
// native. Undone by Unplant.
testing::AssertionResult Plant(const fs::path& folder,
                               const std::string& program_name);
void Unplant(const std::string& program_name);

// Fails naming each planted DLL that was loaded into a process.
testing::AssertionResult NoneLoaded(const fs::path& folder);

#endif
