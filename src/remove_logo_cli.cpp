// remove-logo: the command-line twin of RemoveLogo.exe, over the same core.
#include "blank_logo.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr char kUsage[] =
    "usage: remove-logo [--blank-logo FILE] [--check] RCO_FILE...\n";
constexpr char kHelp[] =
    "       remove-logo --help | --version\n"
    "\n"
    "Overwrites the logo slot of each RCO file with the blank logo, followed\n"
    "by zeros. The blank logo is blanklogo.bin beside this program unless\n"
    "--blank-logo names another. With --check, writes nothing and tells\n"
    "whether each file's slot already holds the blank logo.\n"
    "\n"
    "Exit status: 0 when every file succeeded (with --check: every file is\n"
    "patched), 1 when any did not, 2 for a usage error.\n";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
  const char* blank_logo = nullptr;
  bool check = false;
  std::vector<const char*> files;
};

int UsageError(const char* problem) {
  std::fprintf(stderr, "remove-logo: %s\n%s", problem, kUsage);
  return kExitUsage;
}

void ReportFailure(const char* file, Outcome outcome) {
  std::fprintf(stderr, "remove-logo: %s: %s\n", file, OutcomeText(outcome));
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
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    if (arg == "--version") {
      std::printf("remove-logo %s\n", REMOVE_LOGO_VERSION);
      return 0;
    }
    if (arg == "--check") {
      options.check = true;
    } else if (arg == "--blank-logo") {
      if (i + 1 == argc) return UsageError("--blank-logo needs a FILE");
      options.blank_logo = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(("unknown option " + arg).c_str());
    } else {
      options.files.push_back(argv[i]);
    }
  }
  if (options.files.empty()) return UsageError("no RCO file given");

  char beside[PATH_MAX] = "";
  const char* blank_path = options.blank_logo;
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
  for (const char* file : options.files) {
    const bool done =
        options.check ? CheckFile(file, blank) : PatchFile(file, blank);
    all_done = all_done && done;
  }
  return all_done ? 0 : kExitFailure;
}
