#include "blank_logo_beside_executable.h"

#include <windows.h>

namespace {

// Counted as Windows counts a path: in UTF-16 units, the NUL included.
bool FitsMaxPath(const char* path) {
  const int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  return units > 0 && static_cast<std::size_t>(units) <= kMaxPathChars;
}

}  // namespace

bool BlankLogoBesideExecutable(char (&path)[kMaxPathBytes]) {
  char module_path[kMaxPathBytes];
  const DWORD length =
      GetModuleFileNameA(GetModuleHandleA(nullptr), module_path, kMaxPathBytes);
  // A full buffer means the path was cut short.
  if (length == 0 || length >= kMaxPathBytes) return false;
  return BlankLogoPath(module_path, '\\', path, kMaxPathBytes) &&
         FitsMaxPath(path);
}
