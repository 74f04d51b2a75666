#include "dialog_library.h"

#include "blank_logo.h"

namespace {

constexpr char kDialogLibrary[] = "comdlg32.dll";

// What Windows' own DLLs load by their bare names while the dialog runs,
// or may, on XP to 7 (doc/design.md says who loads each). A loader without
// SetDefaultDllDirectories looks for such a name in the program's folder
// first, unless a DLL of that name is already in the process.
constexpr const char* kLoadedByName[] = {
    "uxtheme.dll", "msimg32.dll",  "dwmapi.dll",  "propsys.dll",
    "oleacc.dll",  "clbcatq.dll",  "userenv.dll", "setupapi.dll",
    "apphelp.dll", "cryptbase.dll"};

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Windows 8 and later, and Vista and 7 with the 2011 update KB2533623,
// which brought this call and the LOAD_LIBRARY_SEARCH_* flags together:
// from here on every DLL is looked for in the system folder alone.
bool SearchSystemFolderOnly() {
  // GetModuleHandle loads nothing: kernel32 is mapped into every process.
  // Casts between function pointer types are how GetProcAddress is used.
  const auto set_default_directories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(
          reinterpret_cast<void*>(GetProcAddress(
              GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  return set_default_directories != nullptr &&
         set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Loads name by its full path: the system folder, as GetSystemDirectory
// wrote folder_length bytes of it into path, then name. What it imports is
// looked for in that folder first, never in the program's; nullptr where
// it is not there. A longer path would not load on these loaders.
HMODULE LoadFromFolder(char (&path)[MAX_PATH], UINT folder_length,
                       const char* name) {
  if (!AppendToFolder(path, folder_length, sizeof path, name)) return nullptr;
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

HMODULE LoadDialogLibrary() {
  if (SearchSystemFolderOnly()) return LoadLibraryA(kDialogLibrary);
  // The older loaders: XP SP3, and Vista and 7 without that update. The
  // current folder leaves the search; the program's own stays first in
  // it, so each name that would be looked for there is loaded now, from
  // the system folder.
  SetDllDirectoryA("");
  char path[MAX_PATH];
  const UINT folder_length = GetSystemDirectoryA(path, sizeof path);
  for (const char* name : kLoadedByName) {
    LoadFromFolder(path, folder_length, name);
  }
  return LoadFromFolder(path, folder_length, kDialogLibrary);
}
