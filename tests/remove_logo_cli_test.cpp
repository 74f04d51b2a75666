// remove-logo run as a process on real files: its lines, its exit status and
// the files' bytes afterwards.
#include "blank_logo.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long kMissing = -1;
constexpr long kFolder = -2;
constexpr long kFifo = -3;    // opening it for reading waits for a writer
constexpr long kDevice = -4;  // a link to a character device
// A hung program is killed, so that its test fails instead of hanging.
constexpr unsigned kTimeLimitSeconds = 20;
const std::uintmax_t kFourGiB = std::uintmax_t{4} << 30;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

struct Launch {
  std::string program;
  std::vector<std::string> args;
  fs::path directory;
  rlim_t file_size_limit = RLIM_INFINITY;
  bool drop_root = false;  // permissions bind root only through another user
  const char* stdout_path = nullptr;  // instead of the capture
};

// Makes a special file at path, or nothing; true when it made one.
bool MakeSpecial(const fs::path& path, long kind, const char* device) {
  if (kind == kFolder) fs::create_directory(path);
  if (kind == kFifo) {
    EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
  }
  if (kind == kDevice) fs::create_symlink(device, path);
  return kind < 0;
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

Result RunProcess(const Launch& launch, const fs::path& capture) {
  const fs::path out = capture / "stdout";
  const fs::path err = capture / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = launch.program;
    argv.push_back(program.data());
    std::vector<std::string> args = launch.args;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const char* out_path =
        launch.stdout_path != nullptr ? launch.stdout_path : out.c_str();
    const int out_fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
        chdir(launch.directory.c_str()) != 0) {
      _exit(126);
    }
    if (launch.file_size_limit != RLIM_INFINITY) {
      // Ignored, the signal turns into a refused write the program sees.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (launch.drop_root && geteuid() == 0 &&
        (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(126);
    }
    alarm(kTimeLimitSeconds);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = launch.stdout_path != nullptr ? "" : ReadText(out);
  result.err = ReadText(err);
  if (WIFSIGNALED(status)) {
    result.err += "[killed by signal " + std::to_string(WTERMSIG(status)) + "]";
  }
  return result;
}

// The program sits in app/ beside its blanklogo.bin, and runs in work/,
// where the RCO files are and a decoy blanklogo.bin that must never be used.
class CliTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    fs::permissions(dir_, fs::perms::all);
    app_ = dir_ / "app";
    work_ = dir_ / "work";
    capture_ = dir_ / "capture";
    for (const fs::path& folder : {app_, work_, capture_}) {
      fs::create_directory(folder);
      fs::permissions(folder, fs::perms::all);
    }
    program_ = app_ / "remove-logo";
    fs::copy_file(REMOVE_LOGO_CLI, program_);
    blank_ = Pattern(100, 3);
    WriteFile(app_ / kBlankLogoName, blank_);
    WriteFile(work_ / kBlankLogoName, Pattern(50, 99));
  }

  Bytes MakeRco(const char* name, long size) {
    const fs::path path = work_ / name;
    if (MakeSpecial(path, size, "/dev/zero")) return {};
    Bytes rco = Pattern(static_cast<std::size_t>(size), 11);
    WriteFile(path, rco);
    return rco;
  }

  Result RunIn(std::vector<std::string> args) {
    return RunProcess({program_.string(), std::move(args), work_}, capture_);
  }

  Bytes Contents(const char* name) const { return ReadFile(work_ / name); }

  fs::path app_;
  fs::path work_;
  fs::path capture_;
  fs::path program_;
  Bytes blank_;
};

TEST_F(CliTest, PatchesEachFileWithTheBlankLogoBesideItAndGoesOnAfterAFailure) {
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  const Bytes b = MakeRco("b.rco", kRcoFileSize + 1);
  const Bytes c = MakeRco("c.rco", kRcoFileSize);

  const Result result = RunIn({"a.rco", "b.rco", "c.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "a.rco: Successfully removed the logo!\n"
            "c.rco: Successfully removed the logo!\n");
  EXPECT_EQ(result.err,
            "remove-logo: b.rco: Rco file size mismatch (!=256468)\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
  EXPECT_TRUE(SameBytes(Contents("b.rco"), b));
  EXPECT_TRUE(SameBytes(Contents("c.rco"), Patched(c, blank_)));
}

TEST_F(CliTest, FindsItsBlankLogoThroughALink) {
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  fs::create_symlink(program_, work_ / "linked-remove-logo");

  const Result result =
      RunProcess({(work_ / "linked-remove-logo").string(), {"a.rco"}, work_},
          capture_);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
}

TEST_F(CliTest, BlankLogoOptionNamesAnotherFile) {
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  const Bytes other = Pattern(kLogoSlotSize, 42);
  WriteFile(work_ / "other.bin", other);

  const Result result = RunIn({"--blank-logo", "other.bin", "a.rco"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "a.rco: Successfully removed the logo!\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, other)));
}

struct RcoErrorCase {
  const char* name;
  long rco_size;
  mode_t mode;  // with drop_root
  const char* message;
};
void PrintTo(const RcoErrorCase& c, std::ostream* out) { *out << c.name; }

class RcoErrorTest : public CliTest,
                     public testing::WithParamInterface<RcoErrorCase> {};

TEST_P(RcoErrorTest, SaysWhyWritesNothingAndGoesOnWithTheNextFile) {
  const RcoErrorCase& c = GetParam();
  const Bytes rco = MakeRco("a.rco", c.rco_size);
  const fs::path path = work_ / "a.rco";
  if (c.rco_size >= 0) {
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  }
  const Bytes next = MakeRco("next.rco", kRcoFileSize);
  ASSERT_EQ(chmod((work_ / "next.rco").c_str(), 0666), 0);

  const Result result = RunProcess(
      {program_.string(), {"a.rco", "next.rco"}, work_, RLIM_INFINITY, true},
      capture_);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "next.rco: Successfully removed the logo!\n");
  EXPECT_EQ(result.err, std::string("remove-logo: a.rco: ") + c.message + "\n");
  EXPECT_TRUE(SameBytes(Contents("next.rco"), Patched(next, blank_)));
  if (c.rco_size >= 0) {
    chmod(path.c_str(), 0644);
    EXPECT_TRUE(SameBytes(Contents("a.rco"), rco));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RcoErrorTest,
    testing::Values(
        RcoErrorCase{"OneByteShort", kRcoFileSize - 1, 0644,
                     "Rco file size mismatch (!=256468)"},
        RcoErrorCase{"OneByteLong", kRcoFileSize + 1, 0644,
                     "Rco file size mismatch (!=256468)"},
        RcoErrorCase{"Missing", kMissing, 0, "Cannot read the rco file"},
        RcoErrorCase{"Folder", kFolder, 0, "Cannot read the rco file"},
        RcoErrorCase{"Fifo", kFifo, 0, "Cannot read the rco file"},
        RcoErrorCase{"Device", kDevice, 0, "Cannot read the rco file"},
        RcoErrorCase{"Unreadable", kRcoFileSize, 0200,
                     "Cannot read the rco file"},
        RcoErrorCase{"Unwritable", kRcoFileSize, 0444,
                     "Cannot write the rco file"},
        RcoErrorCase{"UnwritableOneByteShort", kRcoFileSize - 1, 0444,
                     "Rco file size mismatch (!=256468)"}),
    CaseName());

TEST_F(CliTest, RejectsAHugeFileByItsLength) {
  { std::ofstream create(work_ / "huge.rco"); }
  fs::resize_file(work_ / "huge.rco", kFourGiB);

  const Result result = RunIn({"huge.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "remove-logo: huge.rco: Rco file size mismatch (!=256468)\n");
  EXPECT_EQ(fs::file_size(work_ / "huge.rco"), kFourGiB);
}

TEST_F(CliTest, WriteCutOffBySystemLeavesTheFileWhole) {
  const Bytes a = MakeRco("a.rco", kRcoFileSize);

  const Result result = RunProcess(
      {program_.string(), {"a.rco"}, work_, kLogoSlotOffset + 100}, capture_);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "remove-logo: a.rco: Cannot write the rco file\n");
  EXPECT_TRUE(SameOutsideSlot(Contents("a.rco"), a));
}

struct BlankErrorCase {
  const char* name;
  long beside_size;  // blanklogo.bin beside the program
  bool named;        // given as --blank-logo beside.bin instead
  const char* message;
};
void PrintTo(const BlankErrorCase& c, std::ostream* out) { *out << c.name; }

class BlankErrorTest : public CliTest,
                       public testing::WithParamInterface<BlankErrorCase> {};

TEST_P(BlankErrorTest, OpensNoRcoFile) {
  const BlankErrorCase& c = GetParam();
  const fs::path blank = c.named ? app_ / "named.bin" : app_ / kBlankLogoName;
  fs::remove(app_ / kBlankLogoName);
  if (!MakeSpecial(blank, c.beside_size, "/dev/null")) {
    WriteFile(blank, Pattern(static_cast<std::size_t>(c.beside_size), 3));
  }
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  std::vector<std::string> args = {"a.rco"};
  if (c.named) args.insert(args.begin(), {"--blank-logo", blank.string()});

  const Result result = RunIn(args);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "remove-logo: " + blank.string() + ": " + c.message + "\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), a));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, BlankErrorTest,
    testing::Values(
        BlankErrorCase{"BesideTooLong", kLogoSlotSize + 1, false,
                       "Blank file size mismatch (>2574)"},
        BlankErrorCase{"BesideMissing", kMissing, false,
                       "Cannot read blanklogo.bin"},
        BlankErrorCase{"BesideFolder", kFolder, false,
                       "Cannot read blanklogo.bin"},
        BlankErrorCase{"NamedTooLong", kLogoSlotSize + 1, true,
                       "Blank file size mismatch (>2574)"},
        BlankErrorCase{"NamedMissing", kMissing, true,
                       "Cannot read blanklogo.bin"},
        BlankErrorCase{"NamedFifo", kFifo, true, "Cannot read blanklogo.bin"},
        BlankErrorCase{"NamedDevice", kDevice, true,
                       "Cannot read blanklogo.bin"}),
    CaseName());

TEST_F(CliTest, CheckTellsPatchedFilesAndWritesNothing) {
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  MakeRco("short.rco", kRcoFileSize - 1);

  const Result before = RunIn({"--check", "a.rco"});
  EXPECT_EQ(before.status, 1);
  EXPECT_EQ(before.out, "a.rco: not patched\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), a));

  ASSERT_EQ(RunIn({"a.rco"}).status, 0);
  const Result after = RunIn({"a.rco", "--check"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "a.rco: patched\n");

  const Result mixed = RunIn({"--check", "a.rco", "short.rco"});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.out, "a.rco: patched\n");
  EXPECT_EQ(mixed.err,
            "remove-logo: short.rco: Rco file size mismatch (!=256468)\n");

  // It only reads, so a file that cannot be written is still told.
  ASSERT_EQ(chmod((work_ / "a.rco").c_str(), 0444), 0);
  const Result read_only = RunProcess(
      {program_.string(), {"--check", "a.rco"}, work_, RLIM_INFINITY, true},
      capture_);
  EXPECT_EQ(read_only.status, 0) << read_only.err;
  EXPECT_EQ(read_only.out, "a.rco: patched\n");
}

TEST_F(CliTest, UsageErrorsHelpAndVersion) {
  const std::string usage =
      "usage: remove-logo [--blank-logo FILE] [--check] [--] RCO_FILE...\n";
  const std::string version = "remove-logo " REMOVE_LOGO_VERSION "\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_starts;
    std::string err;
  } cases[] = {
      {{}, 2, "", "remove-logo: no RCO file given\n" + usage},
      {{"--check"}, 2, "", "remove-logo: no RCO file given\n" + usage},
      {{"--bogus", "a.rco"}, 2, "",
       "remove-logo: unrecognized option '--bogus'\n" + usage},
      {{"-x", "a.rco"}, 2, "", "remove-logo: invalid option -- 'x'\n" + usage},
      {{"a.rco", "--blank-logo"}, 2, "",
       "remove-logo: option '--blank-logo' requires an argument\n" + usage},
      {{"--check=yes", "a.rco"}, 2, "",
       "remove-logo: option '--check' doesn't allow an argument\n" + usage},
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--he", "a.rco"}, 0, usage, ""},
      {{"a.rco", "--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
  };
  const Bytes a = MakeRco("a.rco", kRcoFileSize);
  for (const auto& c : cases) {
    const Result result = RunIn(c.args);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts) << shown;
    if (c.out_starts.empty()) {
      EXPECT_EQ(result.out, "") << shown;
    }
    EXPECT_EQ(result.err, c.err) << shown;
  }
  EXPECT_TRUE(SameBytes(Contents("a.rco"), a));
}

TEST_F(CliTest, OptionsFollowTheGetoptConventions) {
  const Bytes other = Pattern(kLogoSlotSize, 42);
  WriteFile(work_ / "other.bin", other);
  const struct {
    std::vector<std::string> args;
    const char* file;  // the one file given, which must be patched
    const Bytes& blank;
  } cases[] = {
      {{"--blank-logo=other.bin", "a.rco"}, "a.rco", other},
      {{"--blank", "other.bin", "a.rco"}, "a.rco", other},
      {{"a.rco", "--blank-l=other.bin"}, "a.rco", other},
      {{"--", "-x.rco"}, "-x.rco", blank_},
      {{"--blank-logo", "other.bin", "--", "--check"}, "--check", other},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    const Bytes rco = MakeRco(c.file, kRcoFileSize);

    const Result result = RunIn(c.args);

    EXPECT_EQ(result.status, 0) << shown << result.err;
    EXPECT_EQ(result.out, std::string(c.file) + ": Successfully removed the logo!\n")
        << shown;
    EXPECT_TRUE(SameBytes(Contents(c.file), Patched(rco, c.blank))) << shown;
  }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
  const struct {
    std::vector<std::string> args;
    bool patches;
  } cases[] = {{{"a.rco"}, true}, {{"--help"}, false}, {{"--version"}, false}};
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    const Bytes a = MakeRco("a.rco", kRcoFileSize);
    Launch launch{program_.string(), c.args, work_};
    launch.stdout_path = "/dev/full";

    const Result result = RunProcess(launch, capture_);

    EXPECT_EQ(result.status, 1) << shown;
    EXPECT_EQ(result.err, "remove-logo: write error: No space left on device\n")
        << shown;
    EXPECT_TRUE(SameBytes(Contents("a.rco"), c.patches ? Patched(a, blank_) : a))
        << shown;
  }
}

}  // namespace
