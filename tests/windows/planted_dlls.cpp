#include "planted_dlls.h"

#include "installed_program.h"

#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <vector>

// As the DLLs planted beside installers were on XP to 7, which the shell
// and COM load by name there.
const std::vector<std::string> kNamedByTheRecord = {
    "dwmapi.dll",  "propsys.dll",  "oleacc.dll",  "clbcatq.dll",
    "userenv.dll", "setupapi.dll", "apphelp.dll", "cryptbase.dll"};

namespace {

// Left out: what Wine's user32 imports as every program starts, which
// Windows takes from its list of known DLLs (imm32, version); and what Wine
// resolves its own DLLs' delayed imports to by the search of a loader
// without SetDefaultDllDirectories, whatever the program set, which Windows
// too takes from that list (ole32, rpcrt4, combase).
constexpr const char* kPlantedNames[] = {
    // The dialog's library, and what it brings in with its imports or, as
    // Wine's trace tells it, loads by name (uxtheme).
    "comdlg32.dll", "shcore.dll", "compstui.dll", "uxtheme.dll"};

std::vector<std::string> PlantedNames() {
  std::vector<std::string> names(std::begin(kPlantedNames),
                                 std::end(kPlantedNames));
  names.insert(names.end(), kNamedByTheRecord.begin(), kNamedByTheRecord.end());
  return names;
}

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
                               const std::string& program_name,
                               const std::vector<std::string>& more_names) {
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
  std::vector<std::string> names = PlantedNames();
  names.insert(names.end(), more_names.begin(), more_names.end());
  for (const std::string& name : names) {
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
  for (const std::string& name : PlantedNames()) {
    if (fs::exists(folder / (name + ".loaded"))) {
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

namespace {

constexpr wchar_t kTraceSetting[] = L"WINEDEBUG";

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return length != 0 && length < MAX_PATH ? std::wstring(value, length)
                                          : std::wstring();
}

// The path that a line of Wine's +loaddll trace tells a module was loaded
// from, as Wine writes a string there: L"...", with \\, \", \n, \r, \t and
// \xHHHH for what is not printable ASCII. False for any other line.
bool LoadedFrom(const std::string& line, std::wstring& path) {
  constexpr char kLoaded[] = ":trace:loaddll:";
  constexpr char kPath[] = " Loaded L\"";
  const std::size_t at = line.find(kPath);
  if (line.find(kLoaded) == std::string::npos || at == std::string::npos) {
    return false;
  }
  path.clear();
  for (std::size_t i = at + sizeof kPath - 1; i < line.size(); ++i) {
    if (line[i] == '"') return true;
    if (line[i] != '\\' || i + 1 == line.size()) {
      path += static_cast<wchar_t>(line[i]);
      continue;
    }
    const char escaped = line[++i];
    if (escaped == 'x' && i + 4 < line.size()) {
      path += static_cast<wchar_t>(std::stoul(line.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      path += escaped == 'n' ? L'\n' : escaped == 'r' ? L'\r'
            : escaped == 't' ? L'\t' : static_cast<wchar_t>(escaped);
    }
  }
  return false;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

LoaderTrace::LoaderTrace()
    : file_(Environment(L"TEST_WINE_STDERR")),
      winedebug_(Environment(kTraceSetting)) {
  std::error_code error;
  if (!file_.empty()) start_ = fs::file_size(file_, error);
  SetEnvironmentVariableW(kTraceSetting, L"+loaddll");
}

LoaderTrace::~LoaderTrace() {
  SetEnvironmentVariableW(kTraceSetting,
                          winedebug_.empty() ? nullptr : winedebug_.c_str());
}

std::vector<std::wstring> LoaderTrace::Loaded() const {
  std::vector<std::wstring> loaded;
  std::ifstream trace(file_, std::ios::binary);
  trace.seekg(static_cast<std::streamoff>(start_));
  std::string line;
  std::wstring path;
  while (std::getline(trace, line)) {
    if (LoadedFrom(line, path)) loaded.push_back(path);
  }
  return loaded;
}

testing::AssertionResult LoaderTrace::NothingElseFrom(
    const fs::path& program) const {
  if (file_.empty()) {
    return testing::AssertionFailure()
           << "no TEST_WINE_STDERR: run through windows-run, which keeps "
              "Wine's trace there";
  }
  bool started = false;
  std::vector<std::wstring> beside;
  for (const std::wstring& path : Loaded()) {
    if (SameText(path, program.wstring())) {
      started = true;
    } else if (SameText(fs::path(path).parent_path().wstring(),
                        program.parent_path().wstring())) {
      beside.push_back(path);
    }
  }
  if (!started) {
    return testing::AssertionFailure()
           << file_ << " tells nothing of the start of " << program
           << ": it is not where Wine traced the program's loads";
  }
  if (beside.empty()) return testing::AssertionSuccess();
  testing::AssertionResult result = testing::AssertionFailure();
  for (const std::wstring& dll : beside) {
    result << fs::path(dll).filename() << " was loaded from beside the program; ";
  }
  return result;
}

testing::AssertionResult LoaderTrace::NoneOf(
    const std::vector<std::string>& names) const {
  testing::AssertionResult result = testing::AssertionSuccess();
  for (const std::wstring& path : Loaded()) {
    const std::wstring name = fs::path(path).filename().wstring();
    for (const std::string& planted : names) {
      if (SameText(name, fs::path(planted).wstring())) {
        result = testing::AssertionFailure()
                 << result.message() << fs::path(path) << " was loaded; ";
      }
    }
  }
  return result;
}
