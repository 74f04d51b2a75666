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

// The file that the process which shows window loaded the DLL named from,
// as Windows tells it; empty when the process has no such DLL.
fs::path DllLoadedBy(HWND window, const std::wstring& name);

// Fails unless dll, the path a process of this one's kind was told its DLL
// came from, is on disk the file in the system folder of that kind: under
// WoW64 the 32-bit one in syswow64, not the 64-bit one in system32 (which
// is the name Wine gives it, as a 32-bit process sees system32).
testing::AssertionResult FromTheSystemFolder(const fs::path& dll);

#endif
