// remove-logo: the command-line twin of RemoveLogo.exe, over the same core.
#include <getopt.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "logo_files.h"
#include "remove_logo_cli_platform.h"

namespace {

constexpr char kProgram[] = "remove-logo";
constexpr char kUsage[] =
    "usage: remove-logo [--blank-logo FILE] [--check] [--] RCO_FILE...\n";
constexpr char kHelp[] =
    "       remove-logo --help | --version\n"
    "\n"
    "Overwrites the logo slot of each RCO file with the blank logo, followed\n"
    "by zeros. The blank logo is blanklogo.bin beside this program unless\n"
    "--blank-logo names another. With --check, writes nothing and tells\n"
    "whether each file's slot already holds the blank logo.\n"
    "\n"
    "  --blank-logo FILE  use FILE as the blank logo\n"
    "  --check            write nothing; tell whether each file is patched\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every file succeeded (with --check: every file is\n"
    "patched), 1 when any did not, 2 for a usage error.\n";
// For a console that closes when the program ends: Explorer's, for a
// program dropped on or double-clicked.
constexpr char kIntroduction[] =
    "remove-logo is a command-line program: drop RCO files on its icon.\n"
    "Or run it from cmd.exe: remove-logo FILE.rco (--help tells more).\n";
constexpr char kPressEnter[] = "Press Enter to close this window.\n";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Long only; values beyond any character.
constexpr int kBlankLogoOption = 256;
constexpr int kCheckOption = 257;
constexpr option kOptions[] = {
    {"blank-logo", required_argument, nullptr, kBlankLogoOption},
    {"check", no_argument, nullptr, kCheckOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Every message the program writes, formatted whole and written at once.
bool Say(std::FILE* stream, const char* format, ...) {
  char fits[1024];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(fits, sizeof fits, format, arguments);
  va_end(arguments);
  if (length < 0) return false;
  const auto size = static_cast<std::size_t>(length) + 1;
  if (size <= sizeof fits) return WriteText(stream, fits);
  // A name as long as the command line allows.
  auto* text = static_cast<char*>(std::malloc(size));
  if (text == nullptr) return false;
  va_start(arguments, format);
  std::vsnprintf(text, size, format, arguments);
  va_end(arguments);
  const bool written = WriteText(stream, text);
  std::free(text);
  return written;
}

void ReportFailure(const char* file, Outcome outcome) {
  Say(stderr, "%s: %s: %s\n", kProgram, file, OutcomeText(outcome));
}

// Why the first write to standard output failed, once one has: later calls
// may change errno, and some C runtimes' fflush leaves it unset.
bool g_output_failed = false;
int g_output_errno = 0;

void NoteOutputFailure(int error) {
  if (g_output_failed) return;
  g_output_failed = true;
  g_output_errno = error;
}

// Every line of standard output goes through here.
void Print(const char* format, const char* first, const char* second) {
  errno = 0;
  if (!Say(stdout, format, first, second) || std::ferror(stdout) != 0) {
    NoteOutputFailure(errno);
  }
}

// As the GNU tools do: lines that never reached standard output are a
// failure, told on standard error.
int Finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    NoteOutputFailure(errno);
  }
  if (!g_output_failed) return status;
  if (g_output_errno != 0) {
    Say(stderr, "%s: write error: %s\n", kProgram,
        std::strerror(g_output_errno));
  } else {
    Say(stderr, "%s: write error\n", kProgram);
  }
  return kExitFailure;
}

bool PatchFile(const char* file, const LogoSlot& blank) {
  const Outcome outcome = PatchRcoFile(file, blank);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  Print("%s: %s\n", file, OutcomeText(outcome));
  return true;
}

bool CheckFile(const char* file, const LogoSlot& blank) {
  LogoSlot current;
  const Outcome outcome = ReadLogoSlot(file, current);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  const bool patched = IsPatched(current, blank);
  Print("%s: %s\n", file, patched ? "patched" : "not patched");
  return patched;
}

int RemoveLogos(int argc, char** argv) {
  const char* blank_path = nullptr;
  bool check = false;
  for (;;) {
    const int option = getopt_long(argc, argv, "hV", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case kBlankLogoOption:
        blank_path = optarg;
        break;
      case kCheckOption:
        check = true;
        break;
      case 'h':
        Print("%s%s", kUsage, kHelp);
        return Finish(0);
      case 'V':
        Print("%s %s\n", kProgram, REMOVE_LOGO_VERSION);
        return Finish(0);
      default:  // getopt has said what was wrong
        Say(stderr, "%s", kUsage);
        return kExitUsage;
    }
  }
  if (optind == argc) {
    Say(stderr, "%s: no RCO file given\n%s", kProgram, kUsage);
    return kExitUsage;
  }

  if (blank_path == nullptr) {
    blank_path = DefaultBlankLogoPath();
    if (blank_path == nullptr) {
      ReportFailure(kBlankLogoName, Outcome::kCannotReadBlankLogo);
      return kExitFailure;
    }
  }
  // Read and checked once, before any RCO file is opened.
  LogoSlot blank;
  const Outcome read = ReadBlankLogo(blank_path, blank);
  if (read != Outcome::kSuccess) {
    ReportFailure(blank_path, read);
    return kExitFailure;
  }

  const FileAction action = check ? CheckFile : PatchFile;
  bool all_done = true;
  for (int i = optind; i < argc; ++i) {
    const Named named = ForEachFile(argv[i], action, blank);
    // A pattern that matches nothing names no file that can be read.
    if (named == Named::kNoFile) ReportFailure(argv[i], Outcome::kCannotReadRco);
    if (named != Named::kAllDone) all_done = false;
  }
  return Finish(all_done ? 0 : kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
  // Every message says remove-logo, whatever path it was started by.
  NameProgram(kProgram, argv);
  if (!AloneInItsOwnConsole()) return RemoveLogos(argc, argv);
  // Started with no file, it was double-clicked.
  int status = kExitUsage;
  if (argc > 1) {
    status = RemoveLogos(argc, argv);
  } else {
    Say(stdout, "%s", kIntroduction);
  }
  // Its console closes as it ends: the outcome stays until it is read.
  Say(stdout, "%s", kPressEnter);
  WaitForEnter();
  return status;
}
