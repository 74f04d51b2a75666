#include "insert_blank_logo.h"

#include "blank_logo.h"

namespace {

Outcome RemoveLogoBesideExecutable(const char* rco_path) {
  char module_path[kMaxPathChars];
  const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr),
                                          module_path, kMaxPathChars);
  // A full buffer means the path was cut short.
  if (length == 0 || length >= kMaxPathChars) {
    return Outcome::kCannotReadBlankLogo;
  }
  char blank_logo_path[kMaxPathChars];
  if (!BlankLogoPath(module_path, '\\', blank_logo_path,
                     sizeof blank_logo_path)) {
    return Outcome::kCannotReadBlankLogo;
  }
  return RemoveLogo(blank_logo_path, rco_path);
}

}  // namespace

void InsertBlankLogo(HWND owner, const char* path) {
  const Outcome outcome = RemoveLogoBesideExecutable(path);
  MessageBoxA(owner, OutcomeText(outcome), OutcomeCaption(outcome), MB_OK);
}
