// The command line on Windows: a console in UTF-16, the program's own
// wildcards, and its folder from the module path.
#include "remove_logo_cli_platform.h"

#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "blank_logo_beside_executable.h"
#include "wildcard_match.h"

// cmd.exe and PowerShell pass * and ? on as typed, and the C runtime
// expands them only where unquoted, or always under Wine: the program
// expands them itself, the same way wherever they stand.
extern "C" {
int _dowildcard = 0;
}

namespace {

// Neither can be part of a Windows file name.
bool IsPattern(const char* argument) {
  return std::strpbrk(argument, "*?") != nullptr;
}

// The same UTF-16 units, in the type the portable matcher takes; a name
// found in a folder is under MAX_PATH units.
using Units = char16_t[kMaxPathChars];
void CopyUnits(const wchar_t* from, Units& to) {
  std::size_t i = 0;
  for (; from[i] != L'\0' && i + 1 < kMaxPathChars; ++i) {
    to[i] = static_cast<char16_t>(from[i]);
  }
  to[i] = u'\0';
}

// A file's name as the C runtime takes names: in the code page of the
// arguments, which the manifest makes UTF-8.
using FileName = char[kMaxPathBytes];

// A match: its name, and the key that NTFS orders a folder's names by,
// the UTF-16 units in upper case, so that the matches come in the order
// that dir lists them there.
struct Match {
  wchar_t key[kMaxPathChars];
  FileName name;
};

// Names matched in one folder, grown as they are found.
struct Matched {
  Match* matches = nullptr;
  std::size_t count = 0;
  std::size_t room = 0;
};

bool Add(Matched& matched, const wchar_t* name) {
  if (matched.count == matched.room) {
    const std::size_t room = matched.room == 0 ? 16 : 2 * matched.room;
    void* grown = std::realloc(matched.matches, room * sizeof(Match));
    if (grown == nullptr) return false;
    matched.matches = static_cast<Match*>(grown);
    matched.room = room;
  }
  Match& match = matched.matches[matched.count];
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name, -1, match.key,
                   kMaxPathChars) == 0 ||
      WideCharToMultiByte(CP_ACP, 0, name, -1, match.name, kMaxPathBytes,
                          nullptr, nullptr) == 0) {
    return false;
  }
  ++matched.count;
  return true;
}

// Names that differ only in case, which a case-sensitive folder may hold,
// in the order of their bytes.
int CompareMatches(const void* a, const void* b) {
  const auto& first = *static_cast<const Match*>(a);
  const auto& second = *static_cast<const Match*>(b);
  const int by_key = std::wcscmp(first.key, second.key);
  return by_key != 0 ? by_key : std::strcmp(first.name, second.name);
}

// The files, not folders, in folder_wide (under MAX_PATH characters) whose
// long names match pattern, in NTFS's order: Windows' own search also
// matches the short 8.3 name, so that *.rco would take theme.rcox. False
// when the folder cannot be listed.
bool FindMatches(const wchar_t* folder_wide, const Units& pattern,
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
  Units name;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    CopyUnits(found.cFileName, name);
    if (MatchesWildcard(pattern, name)) listed = Add(matched, found.cFileName);
  } while (listed && FindNextFileW(listing, &found) != 0);
  FindClose(listing);
  std::qsort(matched.matches, matched.count, sizeof(Match), CompareMatches);
  return listed;
}

// Each match is named as its folder was typed, followed by its own name.
Named ForEachMatch(const char* argument, FileAction action,
                   const LogoSlot& blank) {
  const char* name = argument;
  for (const char* c = argument; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  }
  const auto folder_length = static_cast<int>(name - argument);
  wchar_t folder_wide[kMaxPathChars] = L"";
  wchar_t pattern_wide[kMaxPathChars];
  Units pattern;
  Matched matched;
  const bool converted =
      (folder_length == 0 ||
       MultiByteToWideChar(CP_ACP, 0, argument, folder_length, folder_wide,
                           kMaxPathChars - 1) != 0) &&
      MultiByteToWideChar(CP_ACP, 0, name, -1, pattern_wide, kMaxPathChars) != 0;
  if (converted) CopyUnits(pattern_wide, pattern);
  const bool found = converted && FindMatches(folder_wide, pattern, matched) &&
                     matched.count != 0;
  Named named = found ? Named::kAllDone : Named::kNoFile;
  for (std::size_t i = 0; found && i < matched.count; ++i) {
    char path[2 * kMaxPathBytes];
    std::snprintf(path, sizeof path, "%.*s%s", folder_length, argument,
                  matched.matches[i].name);
    if (!action(path, blank)) named = Named::kSomeFailed;
  }
  std::free(matched.matches);
  return named;
}

// The text in UTF-16, from the code page of the arguments: for the
// caller to free, with its length in units; nullptr where it cannot be.
wchar_t* Widened(const char* text, int& units) {
  units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (units <= 0) return nullptr;
  auto* wide = static_cast<wchar_t*>(
      std::malloc(static_cast<std::size_t>(units) * sizeof(wchar_t)));
  if (wide != nullptr &&
      MultiByteToWideChar(CP_ACP, 0, text, -1, wide, units) != units) {
    std::free(wide);
    return nullptr;
  }
  return wide;
}

bool WriteUtf8(std::FILE* stream, const wchar_t* wide) {
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  auto* utf8 = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes)));
  const bool whole =
      utf8 != nullptr &&
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, bytes, nullptr,
                          nullptr) == bytes &&
      std::fputs(utf8, stream) >= 0;
  std::free(utf8);
  return whole;
}

}  // namespace

// getopt names the program after MinGW's C runtime's copy of argv[0].
void NameProgram(const char* name, char** argv) {
  argv[0] = const_cast<char*>(name);
  __argv[0] = const_cast<char*>(name);
}

// A console shows bytes in its own code page, not in the program's: text
// for one goes to it in UTF-16, so that names in every script show as they
// are. Files and pipes get UTF-8, which the manifest makes the code page
// of the arguments only from Windows 10 1903 on: before, the text is
// converted.
bool WriteText(std::FILE* stream, const char* text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  const bool console = GetConsoleMode(handle, &mode) != 0;
  if (!console && GetACP() == CP_UTF8) return std::fputs(text, stream) >= 0;
  std::fflush(stream);
  int units = 0;
  wchar_t* wide = Widened(text, units);
  if (wide == nullptr) return false;
  DWORD written = 0;
  const bool whole =
      console ? WriteConsoleW(handle, wide, static_cast<DWORD>(units - 1),
                              &written, nullptr) != 0 &&
                    written == static_cast<DWORD>(units - 1)
              : WriteUtf8(stream, wide);
  std::free(wide);
  return whole;
}

// A shell or another program shares the console it started us in: the
// count is 1 only in a console of our own. Under Wine, started from a Unix
// shell, there is no console at all.
bool AloneInItsOwnConsole() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
      GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
    return false;
  }
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForEnter() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (ReadConsoleInputW(input, &record, 1, &read) == 0 || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN) {
      return;
    }
  }
}

const char* DefaultBlankLogoPath() {
  static char path[kMaxPathBytes];
  return BlankLogoBesideExecutable(path) ? path : nullptr;
}

Named ForEachFile(const char* argument, FileAction action,
                  const LogoSlot& blank) {
  if (!IsPattern(argument)) {
    return action(argument, blank) ? Named::kAllDone : Named::kSomeFailed;
  }
  return ForEachMatch(argument, action, blank);
}
