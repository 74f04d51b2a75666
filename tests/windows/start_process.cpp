#include "start_process.h"

#include "patience.h"

namespace {

constexpr DWORD kMomentMs = 1000;

bool RefusedForAMoment(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_INTERNAL_ERROR;
}

bool Start(const std::wstring& program, std::wstring& command_line,
           BOOL inherit_handles, DWORD flags, const std::wstring& directory,
           STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  return CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                        inherit_handles, flags, nullptr, directory.c_str(),
                        &startup, &process) != 0;
}

}  // namespace

DWORD StartProcess(const std::wstring& program, std::wstring& command_line,
                   BOOL inherit_handles, DWORD flags,
                   const std::wstring& directory, STARTUPINFOW& startup,
                   PROCESS_INFORMATION& process) {
  if (Start(program, command_line, inherit_handles, flags, directory, startup,
            process)) {
    return 0;
  }
  const DWORD error = GetLastError();
  if (!RefusedForAMoment(error)) return error;
  Sleep(kMomentMs * PatienceFactor());
  if (Start(program, command_line, inherit_handles, flags, directory, startup,
            process)) {
    return 0;
  }
  return GetLastError();
}

std::string StartError(DWORD error) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, text, sizeof text, nullptr);
  std::string said(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
    said.pop_back();
  }
  return "error " + std::to_string(error) + (said.empty() ? "" : ": " + said);
}
