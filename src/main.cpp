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

void SelectFile(HWND owner) {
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
  if (GetOpenFileNameA(&dialog) == 0) return;
  InsertBlankLogo(owner, path);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SelectFile(GetDesktopWindow());
  return 0;
}
