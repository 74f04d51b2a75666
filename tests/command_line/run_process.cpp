#include "run_process.h"

#include <cstdlib>

#include "test_files.h"

#ifdef _WIN32
#include <windows.h>

#include "start_process.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

// A hung program is stopped, so that its test fails instead of hanging.
constexpr unsigned kTimeLimitSeconds = 20;

std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

#ifdef _WIN32
// Quoted where needed, so that the C runtime splits the command line back
// into the same arguments; a name with a space is quoted, as a user types
// it.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  line += L' ';
  if (!argument.empty() &&
      argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// Windows text ends its lines in CRLF; compared as lines, with "\n", and
// a line that ends otherwise is shown.
std::string AsLines(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      lines += "[LF without CR]";
    }
    lines += text[i];
  }
  return lines;
}

HANDLE OpenForChild(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

#ifdef _WIN32
Result RunProcess(const Launch& launch, const fs::path& capture) {
  const fs::path out = capture / "stdout";
  const fs::path err = capture / "stderr";
  std::wstring line = L"\"" + launch.program.wstring() + L"\"";
  for (const std::string& arg : launch.args) {
    AppendArgument(line, fs::u8path(arg).wstring());
  }
  HANDLE in = OpenForChild(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out_file =
      OpenForChild(launch.stdout_path.empty() ? out : launch.stdout_path,
                   GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err_file = OpenForChild(err, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out_file;
  startup.hStdError = err_file;
  // A console of its own, as in a Command Prompt, without a window; or
  // this process's, with its screen.
  DWORD flags = CREATE_NO_WINDOW;
  if (launch.console_screen != nullptr) {
    startup.hStdOutput = startup.hStdError = launch.console_screen;
    flags = 0;
  }
  PROCESS_INFORMATION process{};
  const DWORD start_error =
      StartProcess(launch.program.wstring(), line, TRUE, flags,
                   launch.directory.wstring(), startup, process);
  for (HANDLE handle : {in, out_file, err_file}) CloseHandle(handle);
  Result result;
  if (start_error != 0) {
    result.err = "[could not start " + launch.program.string() + ": " +
                 StartError(start_error) + "]";
    return result;
  }
  const DWORD limit = kTimeLimitSeconds * 1000 * PatienceFactor();
  const bool ended =
      WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = ended ? static_cast<int>(status) : -1;
  result.out = launch.stdout_path.empty() ? AsLines(ReadText(out)) : "";
  result.err = AsLines(ReadText(err));
  if (!ended) {
    result.err += "[stopped after " + std::to_string(limit / 1000) + " s]";
  }
  return result;
}
#else
namespace {

std::string Emulator() {
  const char* emulator = std::getenv("TEST_EMULATOR");
  return emulator != nullptr ? emulator : "";
}

}  // namespace

Result RunProcess(const Launch& launch, const fs::path& capture) {
  const fs::path out = capture / "stdout";
  const fs::path err = capture / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // A program for another machine runs through its emulator, which the
    // test is given: qemu-aarch64 for an ARM64 program.
    std::string emulator = Emulator();
    if (!emulator.empty()) argv.push_back(emulator.data());
    std::string program = launch.program.string();
    argv.push_back(program.data());
    std::vector<std::string> args = launch.args;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const fs::path& out_path =
        launch.stdout_path.empty() ? out : launch.stdout_path;
    const int out_fd =
        open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || chdir(launch.directory.c_str()) != 0) {
      _exit(126);
    }
    if (launch.file_size_limit != RLIM_INFINITY) {
      // Ignored, the signal turns into a refused write the program sees.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (launch.open_files_limit != RLIM_INFINITY) {
      const rlimit limit{launch.open_files_limit, launch.open_files_limit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    if (launch.drop_root && geteuid() == 0 &&
        (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(126);
    }
    alarm(kTimeLimitSeconds * PatienceFactor());
    execvp(argv[0], argv.data());  // the emulator by its name, on PATH
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = launch.stdout_path.empty() ? ReadText(out) : "";
  result.err = ReadText(err);
  if (WIFSIGNALED(status)) {
    result.err += "[killed by signal " + std::to_string(WTERMSIG(status)) + "]";
  }
  return result;
}
#endif
