#ifndef REMOVE_LOGO_PLANTED_DLLS_H
#define REMOVE_LOGO_PLANTED_DLLS_H

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// planted.dll, which the build puts beside the test programs, copied beside
// a program under the names of DLLs that a program in the user's Downloads
// folder could load from there: COMDLG32 itself, its static imports, what
// Windows' own DLLs load by name during the dialog, and uxtheme, which a
// per-program override makes Wine prefer native; and more_names. Undone
// by Unplant.
testing::AssertionResult Plant(const fs::path& folder,
                               const std::string& program_name,
                               const std::vector<std::string>& more_names = {});
void Unplant(const std::string& program_name);

// The names that the record of DLLs planted beside installers on XP to 7
// gives for what the shell and COM load by name there, among those planted.
extern const std::vector<std::string> kNamedByTheRecord;

// Fails naming each planted DLL that was loaded into a process.
testing::AssertionResult NoneLoaded(const fs::path& folder);

// Wine's own word on where it found each DLL of the programs that this
// process starts while the trace is kept: their WINEDEBUG asks Wine to
// trace each load (+loaddll), which Wine writes to the standard error of
// this process, and windows-run keeps that in the file $TEST_WINE_STDERR.
// A DLL that Wine finds beside a program, and replaces by its own, is told
// there by the path where it was found: on Windows that file would run.
class LoaderTrace {
 public:
  LoaderTrace();
  ~LoaderTrace();
  LoaderTrace(const LoaderTrace&) = delete;
  LoaderTrace& operator=(const LoaderTrace&) = delete;

  // Fails unless the trace tells of program's start, and of no other
  // module loaded from its folder, naming each.
  testing::AssertionResult NothingElseFrom(const fs::path& program) const;

  // Fails naming each module of one of the names that was loaded, from
  // wherever it was.
  testing::AssertionResult NoneOf(const std::vector<std::string>& names) const;

 private:
  // Where each module was loaded from, in the order told.
  std::vector<std::wstring> Loaded() const;

  fs::path file_;
  std::uintmax_t start_ = 0;  // the file's size as the trace began
  std::wstring winedebug_;    // as it was before
};

// Fails unless the DLL named that the process which shows window loaded
// is on disk the file in the system folder of programs of this one's kind:
// under WoW64 the 32-bit one in syswow64, not the 64-bit one in system32,
// whichever name the loader gives it (Wine's in-process WoW64 names it by
// its system32 path, as a 32-bit process sees system32). On 32-bit
// Windows, with its one system folder, it holds.
testing::AssertionResult FromTheSystemFolder(HWND window,
                                             const std::wstring& name);

#endif
