// The command line on POSIX systems: the shell expands patterns, and the
// program's folder comes from its real location, links resolved.
#include "remove_logo_cli_platform.h"

#include <climits>
#include <cstdlib>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

namespace {

// The program's real location, links resolved, in path; false when it
// cannot be told.
bool ExecutablePath(char (&path)[PATH_MAX]) {
#ifdef __APPLE__
  char unresolved[PATH_MAX];
  auto size = static_cast<uint32_t>(sizeof unresolved);
  if (_NSGetExecutablePath(unresolved, &size) != 0) return false;
  return realpath(unresolved, path) != nullptr;
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
    return false;
  }
  path[length] = '\0';
  return true;
#endif
}

}  // namespace

void NameProgram(const char* name, char** argv) {
  argv[0] = const_cast<char*>(name);
}

bool WriteText(std::FILE* stream, const char* text) {
  return std::fputs(text, stream) >= 0;
}

// A terminal outlives the program; nothing here closes with it.
bool AloneInItsOwnConsole() { return false; }

void WaitForEnter() {}

const char* DefaultBlankLogoPath() {
  static char path[PATH_MAX];
  char executable[PATH_MAX];
  if (!ExecutablePath(executable)) return nullptr;
  return BlankLogoPath(executable, '/', path, sizeof path) ? path : nullptr;
}

// The shell has expanded any pattern already.
Named ForEachFile(const char* argument, FileAction action,
                  const LogoSlot& blank) {
  return action(argument, blank) ? Named::kAllDone : Named::kSomeFailed;
}
