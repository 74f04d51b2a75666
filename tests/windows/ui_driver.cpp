#include "ui_driver.h"

#include "patience.h"
#include "start_process.h"

#include <windows.h>

#include <cstdio>

namespace {

// Generous: the first window of a fresh Wine session takes seconds. An
// emulated machine multiplies it by TEST_PATIENCE_FACTOR.
constexpr ULONGLONG kPatienceMs = 30000;
constexpr DWORD kPollMs = 50;
// One reply to a read; a busy box is asked again until patience runs out.
constexpr UINT kReplyMs = 5000;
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

ULONGLONG Patience() { return kPatienceMs * PatienceFactor(); }

// Polls every kPollMs until done() holds or patience runs out; false then.
template <typename Done>
bool WaitFor(Done done) {
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start >= Patience()) return false;
    Sleep(kPollMs);
  }
  return true;
}

// Wine's Open dialog warns in boxes without a caption.
enum class Text { kNonEmpty, kMayBeEmpty };

// A busy machine can leave a fresh box unanswered or not yet filled in, so a
// text counts once it is non-empty and reads the same twice in a row.
// Failures are told in problems, with what was read and for how long.
std::string SettledText(HWND window, const std::string& what,
                        std::vector<std::string>& problems,
                        Text kind = Text::kNonEmpty) {
  const ULONGLONG start = GetTickCount64();
  std::wstring last;
  bool read_before = false;
  const bool settled = WaitFor([&] {
    wchar_t text[1024] = L"";
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, 1024,
                            reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            kReplyMs, &ignored) == 0) {
      return false;
    }
    const bool same = read_before && last == text;
    last = text;
    read_before = true;
    return same && (kind == Text::kMayBeEmpty || !last.empty());
  });
  if (!settled) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f s",
                  static_cast<double>(GetTickCount64() - start) / 1000);
    problems.push_back(what + ": no settled text after " + elapsed +
                       (read_before ? " (last read: \"" + Narrow(last) + "\")"
                                    : " (no reply)"));
  }
  return Narrow(last);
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
  HWND dialog = nullptr;
  WaitFor([&] {
    dialog = FindDialog(process.dwProcessId, skip);
    return dialog != nullptr ||
           WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
  });
  return dialog != nullptr ? dialog : FindDialog(process.dwProcessId, skip);
}

void WaitUntilGone(HWND window) {
  WaitFor([&] { return !IsWindow(window); });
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

struct BoxReading {
  MessageBoxView view;
  std::string name;  // of the box, in problems
  std::vector<std::string>* problems;
};

BOOL CALLBACK AddControl(HWND control, LPARAM param) {
  auto* reading = reinterpret_cast<BoxReading*>(param);
  MessageBoxView& view = reading->view;
  if (!IsWindowVisible(control)) return TRUE;
  const std::string kind = ClassName(control);
  if (kind == "Button") {
    view.buttons.push_back(SettledText(
        control, reading->name + " button " +
                     std::to_string(view.buttons.size() + 1),
        *reading->problems));
  }
  if (kind == "Static" && GetDlgCtrlID(control) == kIconControl) {
    // The control stays, empty, in boxes without an icon.
    view.icon = SendMessageW(control, STM_GETICON, 0, 0) != 0;
  } else if (kind == "Static") {
    view.text +=
        SettledText(control, reading->name + " text", *reading->problems);
  }
  return TRUE;
}

// Reads the box, presses its first button (OK) and waits for it to close.
MessageBoxView Dismiss(const Session& session, HWND box,
                       const std::string& name,
                       std::vector<std::string>& problems, Text caption) {
  BoxReading reading{{}, name, &problems};
  reading.view.caption =
      SettledText(box, name + " caption", problems, caption);
  EnumChildWindows(box, AddControl, reinterpret_cast<LPARAM>(&reading));
  if (session.shown) session.shown(box, name);
  Press(box, IDOK);
  WaitUntilGone(box);
  return reading.view;
}

void TypeAndOpen(const Session& session, const PROCESS_INFORMATION& process,
                 HWND dialog, const std::wstring& name,
                 SessionReport& report) {
  SendMessageW(GetDlgItem(dialog, kFileName), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(name.c_str()));
  Press(dialog, IDOK);
  HWND warning = nullptr;
  WaitFor([&] {
    // A warning belongs to the dialog; the program's own box comes later.
    HWND box = FindDialog(process.dwProcessId, dialog);
    if (box != nullptr && GetWindow(box, GW_OWNER) == dialog) warning = box;
    return warning != nullptr || !IsWindow(dialog);
  });
  if (warning == nullptr) return;
  const std::string box_name =
      "warning " + std::to_string(report.warnings.size() + 1);
  report.warnings.push_back(
      Dismiss(session, warning, box_name, report.problems, Text::kMayBeEmpty));
}

}  // namespace

SessionReport UseProgram(const Session& session) {
  SessionReport report;
  std::wstring command_line = L"\"" + session.exe + L"\" " + session.arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const DWORD error = StartProcess(session.exe, command_line, FALSE, 0,
                                   session.directory, startup, process);
  report.started = error == 0;
  if (!report.started) {
    report.start_error = StartError(error);
    return report;
  }

  if (HWND dialog = WaitForDialog(process, nullptr)) {
    report.dialog_shown = true;
    report.dialog = ViewOpenDialog(dialog);
    if (session.shown) session.shown(dialog, "dialog");
    for (const std::wstring& name : session.typed) {
      if (!IsWindow(dialog)) break;
      TypeAndOpen(session, process, dialog, name, report);
    }
    if (IsWindow(dialog)) {
      Press(dialog, IDCANCEL);
      WaitUntilGone(dialog);
    }
    while (HWND box = WaitForDialog(process, nullptr)) {
      const std::string name = "box " + std::to_string(report.boxes.size() + 1);
      report.boxes.push_back(
          Dismiss(session, box, name, report.problems, Text::kNonEmpty));
    }
  }

  report.ended =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(Patience())) ==
      WAIT_OBJECT_0;
  if (!report.ended) TerminateProcess(process.hProcess, 1);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  report.exit_code = exit_code;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return report;
}
