#include <windows.h>
#include <commdlg.h>

#include <cstddef>

#include "blank_logo.h"
#include "insert_blank_logo.h"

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

constexpr char kDialogLibrary[] = "comdlg32.dll";

using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
using CommDlgExtendedErrorFunction = DWORD(WINAPI*)();
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Casts between function pointer types are how GetProcAddress is used.
template <typename Function>
Function FindFunction(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Users run the program from their Downloads folder, where a DLL named like
// a system one may lie. The search is kept to the system folder before any
// DLL beyond the loader's own is loaded.
void KeepDllSearchToSystemFolder() {
  // GetModuleHandle loads nothing: kernel32 is mapped into every process.
  const auto set_default_directories =
      FindFunction<SetDefaultDllDirectoriesFunction>(
          GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
  if (set_default_directories != nullptr &&
      set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0) {
    return;
  }
  // Without the 2011 update: at least the current folder leaves the search.
  SetDllDirectoryA("");
}

// The dialog's library, from the system folder alone; nullptr if it will
// not load from there.
HMODULE LoadDialogLibrary() {
  HMODULE library =
      LoadLibraryExA(kDialogLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library != nullptr) return library;
  // Systems without the flag refuse it. By its full path, with its own
  // folder searched first for what it imports.
  char path[kMaxPathChars];
  const UINT length = GetSystemDirectoryA(path, kMaxPathChars);
  if (length == 0 || length + 1 + sizeof kDialogLibrary > kMaxPathChars) {
    return nullptr;
  }
  path[length] = '\\';
  CopyMemory(path + length + 1, kDialogLibrary, sizeof kDialogLibrary);
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void SelectFile(HWND owner) {
  // Loaded here rather than imported, so that its own imports are found
  // under the restricted search too. Without it the run ends as after a
  // cancelled dialog: there is nothing to show a box over.
  HMODULE dialog_library = LoadDialogLibrary();
  if (dialog_library == nullptr) return;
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
  KeepDllSearchToSystemFolder();
  SelectFile(GetDesktopWindow());
  return 0;
}
