#include "ui_driver.h"

#include <windows.h>

namespace {

// Generous: the first window of a fresh Wine session takes seconds.
constexpr DWORD kPatienceMs = 30000;
constexpr DWORD kPollMs = 50;
constexpr int kFileTypeList = 0x470;  // cmb1
constexpr int kReadOnlyBox = 0x410;   // chx1
constexpr int kFileName = 0x47c;      // cmb13
constexpr int kIconControl = 0x440;   // stc5 in message boxes

// Wide messages: Wine packs the narrow CB_GETLBTEXT reply short across
// processes.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      text.data(), size, nullptr, nullptr);
  return text;
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = L"";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, kPatienceMs, &ignored);
  return Narrow(text);
}

std::string ClassName(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct Search {
  DWORD process_id;
  HWND skip;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner_process = 0;
  GetWindowThreadProcessId(window, &owner_process);
  if (owner_process != search->process_id || window == search->skip ||
      !IsWindowVisible(window) || ClassName(window) != "#32770") {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// A visible dialog of the process other than skip, or nullptr.
HWND FindDialog(DWORD process_id, HWND skip) {
  Search search{process_id, skip, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits for a dialog of the process; nullptr once the process has ended or
// patience runs out.
HWND WaitForDialog(const PROCESS_INFORMATION& process, HWND skip) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += kPollMs) {
    if (HWND dialog = FindDialog(process.dwProcessId, skip)) return dialog;
    if (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0) {
      return FindDialog(process.dwProcessId, skip);
    }
  }
  return nullptr;
}

void WaitUntilGone(HWND window) {
  for (DWORD waited = 0; IsWindow(window) && waited < kPatienceMs;
       waited += kPollMs) {
    Sleep(kPollMs);
  }
}

// Posted, not sent: the press may open a modal box of its own.
void Press(HWND dialog, int button) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

OpenDialogView ViewOpenDialog(HWND dialog) {
  OpenDialogView view;
  HWND types = GetDlgItem(dialog, kFileTypeList);
  const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text));
    view.filters.push_back(Narrow(text));
  }
  view.selected = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
  HWND read_only = GetDlgItem(dialog, kReadOnlyBox);
  view.read_only_box = read_only != nullptr && IsWindowVisible(read_only);
  return view;
}

BOOL CALLBACK AddControl(HWND control, LPARAM param) {
  auto* view = reinterpret_cast<MessageBoxView*>(param);
  if (!IsWindowVisible(control)) return TRUE;
  const std::string kind = ClassName(control);
  if (kind == "Button") view->buttons.push_back(WindowText(control));
  if (kind == "Static" && GetDlgCtrlID(control) == kIconControl) {
    // The control stays, empty, in boxes without an icon.
    view->icon = SendMessageW(control, STM_GETICON, 0, 0) != 0;
  } else if (kind == "Static") {
    view->text += WindowText(control);
  }
  return TRUE;
}

MessageBoxView ViewMessageBox(HWND box) {
  MessageBoxView view;
  view.caption = WindowText(box);
  EnumChildWindows(box, AddControl, reinterpret_cast<LPARAM>(&view));
  return view;
}

// Reads the box, presses its first button (OK) and waits for it to close.
MessageBoxView Dismiss(HWND box) {
  MessageBoxView view = ViewMessageBox(box);
  Press(box, IDOK);
  WaitUntilGone(box);
  return view;
}

void TypeAndOpen(const PROCESS_INFORMATION& process, HWND dialog,
                 const std::string& name, SessionReport& report) {
  SendMessageA(GetDlgItem(dialog, kFileName), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(name.c_str()));
  Press(dialog, IDOK);
  for (DWORD waited = 0; IsWindow(dialog) && waited < kPatienceMs;
       waited += kPollMs) {
    // A warning belongs to the dialog; the program's own box comes later.
    HWND box = FindDialog(process.dwProcessId, dialog);
    if (box != nullptr && GetWindow(box, GW_OWNER) == dialog) {
      report.warnings.push_back(Dismiss(box));
      return;
    }
    Sleep(kPollMs);
  }
}

}  // namespace

SessionReport UseProgram(const Session& session) {
  SessionReport report;
  std::string command_line = "\"" + session.exe + "\" " + session.arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  report.started =
      CreateProcessA(session.exe.c_str(), command_line.data(), nullptr,
                     nullptr, FALSE, 0, nullptr, session.directory.c_str(),
                     &startup, &process) != 0;
  if (!report.started) return report;

  if (HWND dialog = WaitForDialog(process, nullptr)) {
    report.dialog_shown = true;
    report.dialog = ViewOpenDialog(dialog);
    for (const std::string& name : session.typed) {
      if (!IsWindow(dialog)) break;
      TypeAndOpen(process, dialog, name, report);
    }
    if (IsWindow(dialog)) {
      Press(dialog, IDCANCEL);
      WaitUntilGone(dialog);
    }
    while (HWND box = WaitForDialog(process, nullptr)) {
      report.boxes.push_back(Dismiss(box));
    }
  }

  report.ended = WaitForSingleObject(process.hProcess, kPatienceMs) ==
                 WAIT_OBJECT_0;
  if (!report.ended) TerminateProcess(process.hProcess, 1);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  report.exit_code = exit_code;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return report;
}
