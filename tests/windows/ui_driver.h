#ifndef REMOVE_LOGO_UI_DRIVER_H
#define REMOVE_LOGO_UI_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Uses a Windows program as a person would: answers its Open dialog, reads
// and dismisses its message boxes, and reports what it showed.

struct MessageBoxView {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
  bool icon = false;
};

struct OpenDialogView {
  std::vector<std::string> filters;
  int selected = -1;
  bool read_only_box = false;
};

// Paths and names in UTF-16, as Windows holds them, so that a name in any
// script reaches the program as it is.
struct Session {
  std::wstring exe;
  std::wstring arguments;  // after the quoted program path
  std::wstring directory;  // the program's current directory
  // Each name is typed into the Open dialog and confirmed with Open; if the
  // dialog is still open afterwards, it is cancelled.
  std::vector<std::wstring> typed;
  // Called with each window as it is found and read, before it is
  // answered: the Open dialog ("dialog") and each box ("box 1", ...).
  std::function<void(HWND window, const std::string& name)> shown = nullptr;
};

struct SessionReport {
  bool started = false;
  std::string start_error;  // why it did not start
  bool dialog_shown = false;
  OpenDialogView dialog;
  std::vector<MessageBoxView> warnings;  // shown over the Open dialog
  std::vector<MessageBoxView> boxes;     // shown after the dialog closed
  bool ended = false;                    // by itself, in time
  // Reads that never settled, each with what it read and for how long.
  std::vector<std::string> problems;
  unsigned long exit_code = 0;
};

SessionReport UseProgram(const Session& session);

#endif
