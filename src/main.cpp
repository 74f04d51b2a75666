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
  // failed dialog.
  HMODULE dialog_library = LoadDialogLibrary();
  if (dialog_library == nullptr) return;
  const auto get_open_file_name = FindFunction<GetOpenFileNameFunction>(
      dialog_library, "GetOpenFileNameA");
  if (get_open_file_name == nullptr) return;
  char path[kMaxPathChars] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = kDialogRecordSize;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kMaxPathChars;
  dialog.Flags = kDialogFlags;
  dialog.lpstrDefExt = "rco";
  // Cancelled, closed or failed: all end the run without a word.
  if (get_open_file_name(&dialog) == 0) return;
  InsertBlankLogo(owner, path);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  KeepDllSearchToSystemFolder();
  SelectFile(GetDesktopWindow());
  return 0;
}
