// RemoveLogo.exe: asks for the RCO file in the system's Open dialog, owned
// by the desktop window, and hands the chosen path to InsertBlankLogo,
// which patches the file and tells the outcome in one message box. A
// cancelled dialog ends the run without a word, a failed one is told as an
// unreadable file; the exit status is always 0.
#include <windows.h>
#include <commdlg.h>

#include <cstddef>

#include "blank_logo.h"
#include "insert_blank_logo.h"
#include "windows/dialog_library.h"

namespace {

// Description and pattern pairs; the literal's own NUL ends the list.
constexpr char kFilter[] = "RCO (*.rco)\0*.rco\0All Files (*.*)\0*.*\0";
static_assert(sizeof kFilter == 39, "two filters and the closing NUL");

constexpr DWORD kDialogFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kDialogFlags == 0x81004, "explorer style, existing files only");

// The record's older form, without the members Windows 2000 added.
constexpr DWORD kDialogRecordSize =
    offsetof(OPENFILENAMEA, lpTemplateName) +
    sizeof(OPENFILENAMEA::lpTemplateName);
#ifndef _WIN64
static_assert(kDialogRecordSize == 76, "the 32-bit form is 76 bytes");
#endif

using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
using CommDlgExtendedErrorFunction = DWORD(WINAPI*)();

// Casts between function pointer types are how GetProcAddress is used.
template <typename Function>
Function FindFunction(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void SelectFile(HWND owner, HMODULE dialog_library) {
  const auto get_open_file_name = FindFunction<GetOpenFileNameFunction>(
      dialog_library, "GetOpenFileNameA");
  const auto extended_error = FindFunction<CommDlgExtendedErrorFunction>(
      dialog_library, "CommDlgExtendedError");
  if (get_open_file_name == nullptr || extended_error == nullptr) return;
  // Room for any path under MAX_PATH characters, in UTF-8.
  char path[kMaxPathBytes] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = kDialogRecordSize;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kMaxPathBytes;
  dialog.Flags = kDialogFlags;
  dialog.lpstrDefExt = "rco";
  if (get_open_file_name(&dialog) == 0) {
    // Cancelled or closed: no error, and no word. A dialog that failed,
    // with a path too long for the buffer among others, is told.
    if (extended_error() != 0) ShowOutcome(owner, Outcome::kCannotReadRco);
    return;
  }
  InsertBlankLogo(owner, path);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Loaded rather than imported, and first: users run the program from
  // their Downloads folder, where a DLL named like a system one may lie,
  // and Windows' own DLLs may load others by name once a window is asked
  // for. Without it the run ends as after a cancelled dialog: there is
  // nothing to show a box over.
  const HMODULE dialog_library = LoadDialogLibrary();
  if (dialog_library != nullptr) SelectFile(GetDesktopWindow(), dialog_library);
  return 0;
}
