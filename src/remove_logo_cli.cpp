// remove-logo: the command-line twin of RemoveLogo.exe, over the same core.
#include "blank_logo.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cwchar>

#include "blank_logo_beside_executable.h"

// cmd.exe and PowerShell pass * and ? on as typed, and the C runtime
// expands them only where unquoted, or always under Wine: the program
// expands them itself, the same way wherever they stand.
extern "C" {
int _dowildcard = 0;
}
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr char kProgram[] = "remove-logo";
constexpr char kUsage[] =
    "usage: remove-logo [--blank-logo FILE] [--check] [--] RCO_FILE...\n";
constexpr char kHelp[] =
    "       remove-logo --help | --version\n"
    "\n"
    "Overwrites the logo slot of each RCO file with the blank logo, followed\n"
    "by zeros. The blank logo is blanklogo.bin beside this program unless\n"
    "--blank-logo names another. With --check, writes nothing and tells\n"
    "whether each file's slot already holds the blank logo.\n"
    "\n"
    "  --blank-logo FILE  use FILE as the blank logo\n"
    "  --check            write nothing; tell whether each file is patched\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every file succeeded (with --check: every file is\n"
    "patched), 1 when any did not, 2 for a usage error.\n";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Long only; values beyond any character.
constexpr int kBlankLogoOption = 256;
constexpr int kCheckOption = 257;
constexpr option kOptions[] = {
    {"blank-logo", required_argument, nullptr, kBlankLogoOption},
    {"check", no_argument, nullptr, kCheckOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

#ifdef _WIN32
// A console shows bytes in its own code page, not in the program's: text
// for one goes to it in UTF-16, so that names in every script show as they
// are. Files and pipes get the bytes.
bool WriteText(std::FILE* stream, const char* text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) return std::fputs(text, stream) >= 0;
  std::fflush(stream);
  const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (units <= 0) return false;
  const auto size = static_cast<std::size_t>(units) * sizeof(wchar_t);
  auto* wide = static_cast<wchar_t*>(std::malloc(size));
  if (wide == nullptr) return false;
  DWORD written = 0;
  const bool whole =
      MultiByteToWideChar(CP_ACP, 0, text, -1, wide, units) == units &&
      WriteConsoleW(handle, wide, static_cast<DWORD>(units - 1), &written,
                    nullptr) != 0 &&
      written == static_cast<DWORD>(units - 1);
  std::free(wide);
  return whole;
}
#else
bool WriteText(std::FILE* stream, const char* text) {
  return std::fputs(text, stream) >= 0;
}
#endif

// Every message the program writes, formatted whole and written at once.
bool Say(std::FILE* stream, const char* format, ...) {
  char fits[1024];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(fits, sizeof fits, format, arguments);
  va_end(arguments);
  if (length < 0) return false;
  const auto size = static_cast<std::size_t>(length) + 1;
  if (size <= sizeof fits) return WriteText(stream, fits);
  // A name as long as the command line allows.
  auto* text = static_cast<char*>(std::malloc(size));
  if (text == nullptr) return false;
  va_start(arguments, format);
  std::vsnprintf(text, size, format, arguments);
  va_end(arguments);
  const bool written = WriteText(stream, text);
  std::free(text);
  return written;
}

void ReportFailure(const char* file, Outcome outcome) {
  Say(stderr, "%s: %s: %s\n", kProgram, file, OutcomeText(outcome));
}

// Why the first write to standard output failed, once one has: later calls
// may change errno, and some C runtimes' fflush leaves it unset.
bool g_output_failed = false;
int g_output_errno = 0;

void NoteOutputFailure(int error) {
  if (g_output_failed) return;
  g_output_failed = true;
  g_output_errno = error;
}

// Every line of standard output goes through here.
void Print(const char* format, const char* first, const char* second) {
  errno = 0;
  if (!Say(stdout, format, first, second) || std::ferror(stdout) != 0) {
    NoteOutputFailure(errno);
  }
}

// As the GNU tools do: lines that never reached standard output are a
// failure, told on standard error.
int Finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    NoteOutputFailure(errno);
  }
  if (!g_output_failed) return status;
  if (g_output_errno != 0) {
    Say(stderr, "%s: write error: %s\n", kProgram,
        std::strerror(g_output_errno));
  } else {
    Say(stderr, "%s: write error\n", kProgram);
  }
  return kExitFailure;
}

#ifdef _WIN32
using BlankLogoPathBuffer = char[kMaxPathBytes];

bool DefaultBlankLogoPath(BlankLogoPathBuffer& path) {
  return BlankLogoBesideExecutable(path);
}
#else
using BlankLogoPathBuffer = char[PATH_MAX];

// The program's real location, links resolved, or an empty string.
std::string ExecutablePath() {
  char path[PATH_MAX];
#ifdef __APPLE__
  auto size = static_cast<uint32_t>(sizeof path);
  char resolved[PATH_MAX];
  if (_NSGetExecutablePath(path, &size) != 0) return {};
  if (realpath(path, resolved) == nullptr) return {};
  return resolved;
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  return std::string(path, static_cast<std::size_t>(length));
#endif
}

// blanklogo.bin beside the program, whatever the current folder is.
bool DefaultBlankLogoPath(BlankLogoPathBuffer& path) {
  return BlankLogoPath(ExecutablePath().c_str(), '/', path, sizeof path);
}
#endif

bool PatchFile(const char* file, const LogoSlot& blank) {
  const Outcome outcome = PatchRcoFile(file, blank);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  Print("%s: %s\n", file, OutcomeText(outcome));
  return true;
}

bool CheckFile(const char* file, const LogoSlot& blank) {
  LogoSlot current;
  const Outcome outcome = ReadLogoSlot(file, current);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  const bool patched = std::memcmp(current, blank, sizeof current) == 0;
  Print("%s: %s\n", file, patched ? "patched" : "not patched");
  return patched;
}

using FileAction = bool (*)(const char* file, const LogoSlot& blank);

#ifdef _WIN32
// Neither can be part of a Windows file name.
bool IsPattern(const char* argument) {
  return std::strpbrk(argument, "*?") != nullptr;
}

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Letters of ASCII match either case, as Windows matches names.
bool SameLetter(wchar_t a, wchar_t b) {
  const auto lower = [](wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  };
  return lower(a) == lower(b);
}

// One character on from name: both halves of a surrogate pair.
const wchar_t* NextCharacter(const wchar_t* name) {
  ++name;
  return IsLowSurrogate(*name) ? name + 1 : name;
}

// * matches any run of characters, ? any one. On the long name alone:
// Windows' own search also matches the short 8.3 name, so that *.rco would
// take theme.rcox.
bool Matches(const wchar_t* pattern, const wchar_t* name) {
  if (*pattern == L'\0') return *name == L'\0';
  if (*pattern == L'*') {
    for (;; name = NextCharacter(name)) {
      if (Matches(pattern + 1, name)) return true;
      if (*name == L'\0') return false;
    }
  }
  if (*name == L'\0') return false;
  if (*pattern == L'?') return Matches(pattern + 1, NextCharacter(name));
  return SameLetter(*pattern, *name) && Matches(pattern + 1, name + 1);
}

// A file's name as the C runtime takes names: in the code page of the
// arguments, which the manifest makes UTF-8.
using FileName = char[kMaxPathBytes];

// Names matched in one folder, grown as they are found.
struct Matched {
  FileName* names = nullptr;
  std::size_t count = 0;
  std::size_t room = 0;
};

bool Add(Matched& matched, const wchar_t* name) {
  if (matched.count == matched.room) {
    const std::size_t room = matched.room == 0 ? 16 : 2 * matched.room;
    void* grown = std::realloc(matched.names, room * sizeof(FileName));
    if (grown == nullptr) return false;
    matched.names = static_cast<FileName*>(grown);
    matched.room = room;
  }
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, matched.names[matched.count],
                          kMaxPathBytes, nullptr, nullptr) == 0) {
    return false;
  }
  ++matched.count;
  return true;
}

int CompareNames(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The files, not folders, in folder_wide (under MAX_PATH characters) whose
// names match pattern, in name order. False when the folder cannot be
// listed.
bool FindMatches(const wchar_t* folder_wide, const wchar_t* pattern,
                 Matched& matched) {
  // Every name in the folder; the pattern is ours to apply.
  wchar_t search[kMaxPathChars + 1];
  const std::size_t length = std::wcslen(folder_wide);
  std::wmemcpy(search, folder_wide, length);
  std::wmemcpy(search + length, L"*", 2);
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(search, &found);
  if (listing == INVALID_HANDLE_VALUE) return false;
  bool listed = true;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        Matches(pattern, found.cFileName)) {
      listed = Add(matched, found.cFileName);
    }
  } while (listed && FindNextFileW(listing, &found) != 0);
  FindClose(listing);
  std::qsort(matched.names, matched.count, sizeof(FileName), CompareNames);
  return listed;
}

// Each match is named as its folder was typed, followed by its own name.
bool ForEachMatch(const char* argument, FileAction action,
                  const LogoSlot& blank) {
  const char* name = argument;
  for (const char* c = argument; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  }
  const auto folder_length = static_cast<int>(name - argument);
  wchar_t folder_wide[kMaxPathChars] = L"";
  wchar_t pattern[kMaxPathChars];
  Matched matched;
  const bool found =
      (folder_length == 0 ||
       MultiByteToWideChar(CP_ACP, 0, argument, folder_length, folder_wide,
                           kMaxPathChars - 1) != 0) &&
      MultiByteToWideChar(CP_ACP, 0, name, -1, pattern, kMaxPathChars) != 0 &&
      FindMatches(folder_wide, pattern, matched) && matched.count != 0;
  bool all_done = found;
  if (!found) ReportFailure(argument, Outcome::kCannotReadRco);
  for (std::size_t i = 0; found && i < matched.count; ++i) {
    char path[2 * kMaxPathBytes];
    std::snprintf(path, sizeof path, "%.*s%s", folder_length, argument,
                  matched.names[i]);
    all_done = action(path, blank) && all_done;
  }
  std::free(matched.names);
  return all_done;
}

// A pattern that matches nothing names no file that can be read.
bool ForEachFile(const char* argument, FileAction action,
                 const LogoSlot& blank) {
  if (!IsPattern(argument)) return action(argument, blank);
  return ForEachMatch(argument, action, blank);
}
#else
// The shell has expanded any pattern already.
bool ForEachFile(const char* argument, FileAction action,
                 const LogoSlot& blank) {
  return action(argument, blank);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const char* blank_path = nullptr;
  bool check = false;
  // getopt names the program after argv[0], MinGW's after the C runtime's
  // copy of it; every message says remove-logo, whatever path it was
  // started by.
  argv[0] = const_cast<char*>(kProgram);
#ifdef _WIN32
  __argv[0] = const_cast<char*>(kProgram);
#endif
  for (;;) {
    const int option = getopt_long(argc, argv, "hV", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case kBlankLogoOption:
        blank_path = optarg;
        break;
      case kCheckOption:
        check = true;
        break;
      case 'h':
        Print("%s%s", kUsage, kHelp);
        return Finish(0);
      case 'V':
        Print("%s %s\n", kProgram, REMOVE_LOGO_VERSION);
        return Finish(0);
      default:  // getopt has said what was wrong
        Say(stderr, "%s", kUsage);
        return kExitUsage;
    }
  }
  if (optind == argc) {
    Say(stderr, "%s: no RCO file given\n%s", kProgram, kUsage);
    return kExitUsage;
  }

  BlankLogoPathBuffer beside = "";
  if (blank_path == nullptr) {
    if (!DefaultBlankLogoPath(beside)) {
      ReportFailure(kBlankLogoName, Outcome::kCannotReadBlankLogo);
      return kExitFailure;
    }
    blank_path = beside;
  }
  // Read and checked once, before any RCO file is opened.
  LogoSlot blank;
  const Outcome read = ReadBlankLogo(blank_path, blank);
  if (read != Outcome::kSuccess) {
    ReportFailure(blank_path, read);
    return kExitFailure;
  }

  const FileAction action = check ? CheckFile : PatchFile;
  bool all_done = true;
  for (int i = optind; i < argc; ++i) {
    all_done = ForEachFile(argv[i], action, blank) && all_done;
  }
  return Finish(all_done ? 0 : kExitFailure);
}
