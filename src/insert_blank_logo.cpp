#include "insert_blank_logo.h"

#include "blank_logo_beside_executable.h"

namespace {

Outcome RemoveLogoBesideExecutable(const char* rco_path) {
  char blank_logo_path[kMaxPathBytes];
  if (!BlankLogoBesideExecutable(blank_logo_path)) {
    return Outcome::kCannotReadBlankLogo;
  }
  return RemoveLogo(blank_logo_path, rco_path);
}

}  // namespace

void InsertBlankLogo(HWND owner, const char* path) {
  ShowOutcome(owner, RemoveLogoBesideExecutable(path));
}

void ShowOutcome(HWND owner, Outcome outcome) {
  MessageBoxA(owner, OutcomeText(outcome), OutcomeCaption(outcome), MB_OK);
}
