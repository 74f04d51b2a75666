// remove-logo: the command-line twin of RemoveLogo.exe, over the same core.
#include "blank_logo.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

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

void ReportFailure(const char* file, Outcome outcome) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, file, OutcomeText(outcome));
}

// As the GNU tools do: lines that never reached standard output are a
// failure, told on standard error.
int Finish(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  if (errno != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", kProgram,
                 std::strerror(errno));
  } else {
    std::fprintf(stderr, "%s: write error\n", kProgram);
  }
  return kExitFailure;
}

// The program's real location, links resolved, or an empty string.
std::string ExecutablePath() {
  char path[PATH_MAX];
#ifdef __APPLE__
  auto size = static_cast<uint32_t>(sizeof path);
  char resolved[PATH_MAX];
  if (_NSGetExecutablePath(path, &size) != 0) return {};
  if (realpath(path, resolved) == nullptr) return {};
  return resolved;
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  return std::string(path, static_cast<std::size_t>(length));
#endif
}

bool PatchFile(const char* file, const LogoSlot& blank) {
  const Outcome outcome = PatchRcoFile(file, blank);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  std::printf("%s: %s\n", file, OutcomeText(outcome));
  return true;
}

bool CheckFile(const char* file, const LogoSlot& blank) {
  LogoSlot current;
  const Outcome outcome = ReadLogoSlot(file, current);
  if (outcome != Outcome::kSuccess) {
    ReportFailure(file, outcome);
    return false;
  }
  const bool patched = std::memcmp(current, blank, sizeof current) == 0;
  std::printf("%s: %s\n", file, patched ? "patched" : "not patched");
  return patched;
}

}  // namespace

int main(int argc, char** argv) {
  const char* blank_path = nullptr;
  bool check = false;
  // getopt names the program after argv[0]; its other messages say
  // remove-logo whatever path it was started by.
  argv[0] = const_cast<char*>(kProgram);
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
        std::printf("%s%s", kUsage, kHelp);
        return Finish(0);
      case 'V':
        std::printf("%s %s\n", kProgram, REMOVE_LOGO_VERSION);
        return Finish(0);
      default:  // getopt has said what was wrong
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
  }
  if (optind == argc) {
    std::fprintf(stderr, "%s: no RCO file given\n%s", kProgram, kUsage);
    return kExitUsage;
  }

  char beside[PATH_MAX] = "";
  if (blank_path == nullptr) {
    const std::string exe = ExecutablePath();
    if (!BlankLogoPath(exe.c_str(), '/', beside, sizeof beside)) {
      ReportFailure(kBlankLogoName, Outcome::kCannotReadBlankLogo);
      return kExitFailure;
    }
    blank_path = beside;
  }
  // Read and checked once, before any RCO file is opened.
  LogoSlot blank;
  const Outcome read = ReadBlankLogo(blank_path, blank);
  if (read != Outcome::kSuccess) {
    ReportFailure(blank_path, read);
    return kExitFailure;
  }

  bool all_done = true;
  for (int i = optind; i < argc; ++i) {
    const bool done =
        check ? CheckFile(argv[i], blank) : PatchFile(argv[i], blank);
    all_done = all_done && done;
  }
  return Finish(all_done ? 0 : kExitFailure);
}
