#include "planted_dlls.h"

#include "installed_program.h"

#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

constexpr const char* kPlantedNames[] = {"comdlg32.dll", "shcore.dll",
                                         "compstui.dll", "uxtheme.dll"};

std::string AppDefaults(const std::string& program_name) {
  return "Software\\Wine\\AppDefaults\\" + program_name;
}

// Beside the running test program; empty if its path will not fit.
fs::path PlantedDll() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return fs::path(self).replace_filename("planted.dll");
}

}  // namespace

testing::AssertionResult Plant(const fs::path& folder,
                               const std::string& program_name) {
  const fs::path planted_dll = PlantedDll();
  const std::string overrides = AppDefaults(program_name) + "\\DllOverrides";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return testing::AssertionFailure() << "cannot create " << overrides;
  }
  constexpr char kNativeFirst[] = "native,builtin";
  const LSTATUS set = RegSetValueExA(
      key, "uxtheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst),
      sizeof kNativeFirst);
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) {
    return testing::AssertionFailure() << "cannot set " << overrides;
  }
  for (const char* name : kPlantedNames) {
    std::error_code error;
    if (!fs::copy_file(planted_dll, folder / name, error)) {
      return testing::AssertionFailure()
             << "cannot plant " << name << ": " << error.message();
    }
  }
  return testing::AssertionSuccess();
}

void Unplant(const std::string& program_name) {
  const std::string defaults = AppDefaults(program_name);
  RegDeleteKeyA(HKEY_CURRENT_USER, (defaults + "\\DllOverrides").c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, defaults.c_str());
}

testing::AssertionResult NoneLoaded(const fs::path& folder) {
  testing::AssertionResult result = testing::AssertionSuccess();
  for (const char* name : kPlantedNames) {
    if (fs::exists(folder / (std::string(name) + ".loaded"))) {
      result = testing::AssertionFailure()
               << result.message() << "the " << name
               << " beside the program was loaded into it; ";
    }
  }
  return result;
}

namespace {

// Where Windows keeps the system DLLs for programs of this process's kind.
fs::path SystemDllFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = UnderWow64() ? GetSystemWow64DirectoryW(path, MAX_PATH)
                                   : GetSystemDirectoryW(path, MAX_PATH);
  return length != 0 && length < MAX_PATH ? fs::path(path) : fs::path();
}

// The file's volume and index, which name it on disk whatever the path;
// false when it cannot be opened.
bool Identify(const fs::path& path, BY_HANDLE_FILE_INFORMATION& identity) {
  HANDLE file = CreateFileW(path.c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &identity) != 0;
  CloseHandle(file);
  return known;
}

bool Same(const BY_HANDLE_FILE_INFORMATION& a,
          const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The file that the process which shows window loaded the DLL named from,
// as Windows tells it, or why it cannot be told.
testing::AssertionResult DllLoadedBy(HWND window, const std::wstring& name,
                                     fs::path& dll) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ,
                               FALSE, process_id);
  if (process == nullptr) {
    return testing::AssertionFailure()
           << "cannot open the program's process: error " << GetLastError();
  }
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  if (EnumProcessModules(process, modules.data(),
                         static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                         &bytes) == 0) {
    const DWORD error = GetLastError();
    CloseHandle(process);
    return testing::AssertionFailure()
           << "cannot list the program's DLLs: error " << error;
  }
  modules.resize(std::min<std::size_t>(bytes / sizeof(HMODULE), modules.size()));
  for (HMODULE module : modules) {
    wchar_t path[MAX_PATH];
    if (GetModuleFileNameExW(process, module, path, MAX_PATH) == 0) continue;
    if (_wcsicmp(fs::path(path).filename().c_str(), name.c_str()) == 0) {
      dll = path;
      break;
    }
  }
  CloseHandle(process);
  if (dll.empty()) {
    return testing::AssertionFailure()
           << "none of the program's " << modules.size() << " DLLs is "
           << fs::path(name);
  }
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult FromTheSystemFolder(HWND window,
                                             const std::wstring& name) {
  // 32-bit Windows has one system folder: the DLL planted beside the
  // program tells whether it came from there. Nor can every emulator let
  // one process read another's list of DLLs there.
  if (sizeof(void*) == 4 && !UnderWow64()) return testing::AssertionSuccess();
  fs::path dll;
  const testing::AssertionResult told = DllLoadedBy(window, name, dll);
  if (!told) return told;
  BY_HANDLE_FILE_INFORMATION loaded, own;
  const fs::path own_path = SystemDllFolder() / dll.filename();
  if (!Identify(dll, loaded)) {
    return testing::AssertionFailure() << "no file for the DLL at " << dll;
  }
  if (!Identify(own_path, own) || !Same(loaded, own)) {
    return testing::AssertionFailure()
           << dll << " is not " << own_path << " on disk";
  }
  if (!UnderWow64()) return testing::AssertionSuccess();
  // A 32-bit process names the 64-bit system folder sysnative.
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  const fs::path native_path =
      fs::path(std::wstring(windows, length)) / "sysnative" / dll.filename();
  BY_HANDLE_FILE_INFORMATION native;
  if (length == 0 || !Identify(native_path, native)) {
    return testing::AssertionFailure()
           << "the 64-bit " << native_path << " to tell it from cannot be opened";
  }
  if (Same(loaded, native)) {
    return testing::AssertionFailure()
           << dll << " is the 64-bit " << native_path << " on disk";
  }
  return testing::AssertionSuccess();
}
