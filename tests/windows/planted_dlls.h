#ifndef REMOVE_LOGO_PLANTED_DLLS_H
#define REMOVE_LOGO_PLANTED_DLLS_H

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// planted.dll, which the build puts beside the test programs, copied beside
// a program under the names of DLLs that a program in the user's Downloads
// folder could load from there: COMDLG32 itself, its static imports that
// Wine prefers native, and uxtheme, which a per-program override makes
// Wine prefer native. Undone by Unplant.
testing::AssertionResult Plant(const fs::path& folder,
                               const std::string& program_name);
void Unplant(const std::string& program_name);

// Fails naming each planted DLL that was loaded into a process.
testing::AssertionResult NoneLoaded(const fs::path& folder);

// Fails unless the DLL named that the process which shows window loaded
// is on disk the file in the system folder of programs of this one's kind:
// under WoW64 the 32-bit one in syswow64, not the 64-bit one in system32,
// whichever name the loader gives it (Wine's in-process WoW64 names it by
// its system32 path, as a 32-bit process sees system32). On 32-bit
// Windows, with its one system folder, it holds.
testing::AssertionResult FromTheSystemFolder(HWND window,
                                             const std::wstring& name);

#endif
