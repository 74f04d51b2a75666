// remove-logo run as a process on real files: its lines, its exit status and
// the files' bytes afterwards. On Windows, remove-logo.exe on the real
// Windows API and C runtime.
#include "blank_logo.h"
#include "run_process.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "installed_program.h"
#include "planted_dlls.h"
#include "start_process.h"
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

fs::path g_program;  // remove-logo as built

constexpr long kMissing = -1;
constexpr long kFolder = -2;
#ifdef _WIN32
constexpr char kProgramName[] = "remove-logo.exe";
// Wine's view of the Unix device that refuses every write.
const fs::path kFullDevice = "Z:\\dev\\full";
#else
constexpr long kFifo = -3;    // opening it for reading waits for a writer
constexpr long kDevice = -4;  // a link to a character device
constexpr long kSocket = -5;  // a Unix socket, which open refuses
constexpr char kProgramName[] = "remove-logo";
const fs::path kFullDevice = "/dev/full";
#endif
const std::uintmax_t kFourGiB = std::uintmax_t{4} << 30;

const std::string kSuccess = ": Successfully removed the logo!\n";
const std::string kUsage =
    "usage: remove-logo [--blank-logo FILE] [--check] [--] RCO_FILE...\n";

// Names in UTF-8, whatever the script.
fs::path Named(const std::string& name) { return fs::u8path(name); }

// Makes a special file at path, or nothing; true when it made one.
bool MakeSpecial(const fs::path& path, long kind, const char* device) {
  if (kind == kFolder) fs::create_directory(path);
#ifndef _WIN32
  if (kind == kFifo) {
    EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
  }
  if (kind == kDevice) fs::create_symlink(device, path);
  if (kind == kSocket) {
    // Bound from its folder: a socket's address holds at most 107 bytes.
    const fs::path was = fs::current_path();
    fs::current_path(path.parent_path());
    const int bound = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.filename().c_str(),
                 sizeof address.sun_path - 1);
    EXPECT_EQ(bind(bound, reinterpret_cast<const sockaddr*>(&address),
                   sizeof address),
              0)
        << path;
    close(bound);
    fs::current_path(was);
  }
#else
  static_cast<void>(device);
#endif
  return kind < 0;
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
    program_ = app_ / kProgramName;
    fs::copy_file(g_program, program_);
    blank_ = Pattern(100, 3);
    WriteFile(app_ / layout::kBlankLogoName, blank_);
    WriteFile(work_ / layout::kBlankLogoName, Pattern(50, 99));
  }

  Bytes MakeRco(const std::string& name, long size) {
    const fs::path path = work_ / Named(name);
    if (MakeSpecial(path, size, "/dev/zero")) return {};
    fs::create_directories(path.parent_path());
    Bytes rco = Pattern(static_cast<std::size_t>(size), 11);
    WriteFile(path, rco);
    return rco;
  }

  Result RunIn(std::vector<std::string> args) {
    return RunProcess({program_, std::move(args), work_}, capture_);
  }

  Bytes Contents(const std::string& name) const {
    return ReadFile(work_ / Named(name));
  }

  fs::path app_;
  fs::path work_;
  fs::path capture_;
  fs::path program_;
  Bytes blank_;
};

TEST_F(CliTest, PatchesEachFileWithTheBlankLogoBesideItAndGoesOnAfterAFailure) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  const Bytes b = MakeRco("b.rco", layout::kRcoFileSize + 1);
  const Bytes c = MakeRco("c.rco", layout::kRcoFileSize);

  const Result result = RunIn({"a.rco", "b.rco", "c.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "a.rco" + kSuccess + "c.rco" + kSuccess);
  EXPECT_EQ(result.err,
            "remove-logo: b.rco: Rco file size mismatch (!=256468)\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
  EXPECT_TRUE(SameBytes(Contents("b.rco"), b));
  EXPECT_TRUE(SameBytes(Contents("c.rco"), Patched(c, blank_)));
}

#ifndef _WIN32
TEST_F(CliTest, FindsItsBlankLogoThroughALink) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  fs::create_symlink(program_, work_ / "linked-remove-logo");

  const Result result =
      RunProcess({work_ / "linked-remove-logo", {"a.rco"}, work_}, capture_);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
}
#endif

TEST_F(CliTest, BlankLogoOptionNamesAnotherFile) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  const Bytes other = Pattern(layout::kLogoSlotSize, 42);
  WriteFile(work_ / "other.bin", other);

  const Result result = RunIn({"--blank-logo", "other.bin", "a.rco"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "a.rco" + kSuccess);
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, other)));
}

// Names outside any ANSI code page: the program in a folder so named finds
// its blank logo, opens the files, and writes their names in UTF-8.
TEST_F(CliTest, NamesInAnotherScriptAreOpenedAndWrittenInUtf8) {
  const fs::path folder = dir_ / Named("ツール ☃");
  fs::create_directory(folder);
  fs::copy_file(g_program, folder / kProgramName);
  WriteFile(folder / layout::kBlankLogoName, blank_);
  const std::string name = "テーマ ☃.rco";
  const Bytes rco = MakeRco(name, layout::kRcoFileSize);

  const Result result = RunProcess(
      {folder / kProgramName, {name, "ない.rco"}, work_}, capture_);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, name + kSuccess);
  EXPECT_EQ(result.err, "remove-logo: ない.rco: Cannot read the rco file\n");
  EXPECT_TRUE(SameBytes(Contents(name), Patched(rco, blank_)));
}

#ifdef _WIN32
// Names of the ANSI code page, given and matched, reach a file in UTF-8
// whichever code page is in force; the manifest makes it UTF-8 only from
// Windows 10 1903 on, and its copy that names none runs this case too.
TEST_F(CliTest, NamesInTheCodePageAreWrittenInUtf8) {
  const std::string name = "café.rco";
  MakeRco(name, layout::kRcoFileSize);

  const Result result = RunIn({"--check", name, "caf*.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, name + ": not patched\n" + name + ": not patched\n");
  EXPECT_EQ(result.err, "");
}
#endif

struct RcoErrorCase {
  const char* name;
  long rco_size;
  const char* argument;  // the name given for it
  unsigned mode;         // on POSIX, with drop_root
  const char* message;
};
void PrintTo(const RcoErrorCase& c, std::ostream* out) { *out << c.name; }

class RcoErrorTest : public CliTest,
                     public testing::WithParamInterface<RcoErrorCase> {};

TEST_P(RcoErrorTest, SaysWhyWritesNothingAndGoesOnWithTheNextFile) {
  const RcoErrorCase& c = GetParam();
  const Bytes rco = MakeRco("a.rco", c.rco_size);
  const Bytes next = MakeRco("next.rco", layout::kRcoFileSize);
  Launch launch{program_, {c.argument, "next.rco"}, work_};
#ifndef _WIN32
  if (c.rco_size >= 0) {
    ASSERT_EQ(chmod((work_ / "a.rco").c_str(), c.mode), 0);
  }
  ASSERT_EQ(chmod((work_ / "next.rco").c_str(), 0666), 0);
  launch.drop_root = true;
#endif

  const Result result = RunProcess(launch, capture_);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "next.rco" + kSuccess);
  EXPECT_EQ(result.err, std::string("remove-logo: ") + c.argument + ": " +
                            c.message + "\n");
  EXPECT_TRUE(SameBytes(Contents("next.rco"), Patched(next, blank_)));
  if (c.rco_size >= 0) {
    fs::permissions(work_ / "a.rco", fs::perms::owner_all,
                    fs::perm_options::add);
    EXPECT_TRUE(SameBytes(Contents("a.rco"), rco));
  }
}

// A name longer than the program's first buffer for a message, which Linux
// allows in folders of up to 255 bytes a name, must still be told whole.
std::string LongName() {
  std::string name;
  for (int i = 0; i < 5; ++i) name += std::string(250, 'n') + "/";
  return name + "a.rco";
}
const std::string kLongName = LongName();

const RcoErrorCase kRcoErrorCases[] = {
    RcoErrorCase{"OneByteShort", layout::kRcoFileSize - 1, "a.rco", 0644,
                 "Rco file size mismatch (!=256468)"},
    RcoErrorCase{"OneByteLong", layout::kRcoFileSize + 1, "a.rco", 0644,
                 "Rco file size mismatch (!=256468)"},
    RcoErrorCase{"Missing", kMissing, "a.rco", 0,
                 "Cannot read the rco file"},
    RcoErrorCase{"Folder", kFolder, "a.rco", 0, "Cannot read the rco file"},
    RcoErrorCase{"NameLongerThanAKibibyte", kMissing, kLongName.c_str(), 0,
                 "Cannot read the rco file"},
#ifdef _WIN32
    // Devices open as files on Windows: NUL as an empty one, and CON,
    // with a console, waits for typing.
    RcoErrorCase{"Nul", kMissing, "NUL", 0, "Cannot read the rco file"},
    RcoErrorCase{"Console", kMissing, "CON", 0, "Cannot read the rco file"}
#else
    RcoErrorCase{"Fifo", kFifo, "a.rco", 0, "Cannot read the rco file"},
    RcoErrorCase{"Device", kDevice, "a.rco", 0, "Cannot read the rco file"},
    RcoErrorCase{"Socket", kSocket, "a.rco", 0, "Cannot read the rco file"},
    RcoErrorCase{"Unreadable", layout::kRcoFileSize, "a.rco", 0200,
                 "Cannot read the rco file"},
    RcoErrorCase{"Unwritable", layout::kRcoFileSize, "a.rco", 0444,
                 "Cannot write the rco file"},
    RcoErrorCase{"UnwritableOneByteShort", layout::kRcoFileSize - 1, "a.rco", 0444,
                 "Rco file size mismatch (!=256468)"}
#endif
};
INSTANTIATE_TEST_SUITE_P(Cli, RcoErrorTest, testing::ValuesIn(kRcoErrorCases),
                         CaseName());

// Sparse files past what a 32-bit length holds.
TEST_F(CliTest, RejectsHugeFilesByTheirLength) {
  for (const std::uintmax_t size :
       {3 * (kFourGiB / 4), kFourGiB, kFourGiB + layout::kRcoFileSize}) {
    MakeSparseFile(work_ / "huge.rco", size);

    const Result result = RunIn({"huge.rco"});

    EXPECT_EQ(result.status, 1) << size;
    EXPECT_EQ(result.err,
              "remove-logo: huge.rco: Rco file size mismatch (!=256468)\n")
        << size;
    EXPECT_EQ(FileSize(work_ / "huge.rco"), size);
  }
}

#ifndef _WIN32
TEST_F(CliTest, WriteCutOffBySystemLeavesTheFileWhole) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  Launch launch{program_, {"a.rco"}, work_};
  launch.file_size_limit = layout::kLogoSlotOffset + 100;

  const Result result = RunProcess(launch, capture_);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "remove-logo: a.rco: Cannot write the rco file\n");
  EXPECT_TRUE(SameOutsideSlot(Contents("a.rco"), a));
}

// Each file is let go of once it is done with, whatever its outcome: a batch
// of more files than the process may hold open tells each its own.
TEST_F(CliTest, EachFileOfALongBatchIsToldItsOwnOutcome) {
  constexpr int kFiles = 100;
  std::vector<std::string> checked = {"--check"};
  std::string not_patched;
  std::vector<std::string> folders;
  std::string cannot_read;
  for (int i = 0; i < kFiles; ++i) {
    const std::string file = "f" + std::to_string(i) + ".rco";
    MakeRco(file, layout::kRcoFileSize);
    checked.push_back(file);
    not_patched += file + ": not patched\n";
    const std::string folder = "d" + std::to_string(i) + ".rco";
    MakeRco(folder, kFolder);
    folders.push_back(folder);
    cannot_read += "remove-logo: " + folder + ": Cannot read the rco file\n";
  }
  folders.push_back("f0.rco");
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {checked, not_patched, ""},
      {folders, "f0.rco" + kSuccess, cannot_read},
  };
  for (const auto& c : cases) {
    Launch launch{program_, c.args, work_};
    launch.open_files_limit = 32;

    const Result result = RunProcess(launch, capture_);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}
#endif

struct BlankErrorCase {
  const char* name;
  long beside_size;    // blanklogo.bin beside the program
  bool named;          // given as --blank-logo named.bin instead
  const char* device;  // given as --blank-logo DEVICE instead
  const char* message;
};
void PrintTo(const BlankErrorCase& c, std::ostream* out) { *out << c.name; }

class BlankErrorTest : public CliTest,
                       public testing::WithParamInterface<BlankErrorCase> {};

TEST_P(BlankErrorTest, OpensNoRcoFile) {
  const BlankErrorCase& c = GetParam();
  const fs::path blank = c.named ? app_ / "named.bin" : app_ / layout::kBlankLogoName;
  fs::remove(app_ / layout::kBlankLogoName);
  if (!MakeSpecial(blank, c.beside_size, "/dev/null")) {
    WriteFile(blank, Pattern(static_cast<std::size_t>(c.beside_size), 3));
  }
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  std::vector<std::string> args = {"a.rco"};
  const std::string given = c.device != nullptr ? c.device : blank.string();
  if (c.named || c.device != nullptr) {
    args.insert(args.begin(), {"--blank-logo", given});
  }

  const Result result = RunIn(args);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "remove-logo: " + given + ": " + c.message + "\n");
  EXPECT_TRUE(SameBytes(Contents("a.rco"), a));
}

const BlankErrorCase kBlankErrorCases[] = {
    BlankErrorCase{"BesideTooLong", layout::kLogoSlotSize + 1, false, nullptr,
                   "Blank file size mismatch (>2574)"},
    BlankErrorCase{"BesideMissing", kMissing, false, nullptr,
                   "Cannot read blanklogo.bin"},
    BlankErrorCase{"BesideFolder", kFolder, false, nullptr,
                   "Cannot read blanklogo.bin"},
    BlankErrorCase{"NamedTooLong", layout::kLogoSlotSize + 1, true, nullptr,
                   "Blank file size mismatch (>2574)"},
    BlankErrorCase{"NamedMissing", kMissing, true, nullptr,
                   "Cannot read blanklogo.bin"},
#ifdef _WIN32
    // NUL would read as an empty blank logo and zero the slot.
    BlankErrorCase{"NamedNul", kMissing, false, "NUL",
                   "Cannot read blanklogo.bin"},
    BlankErrorCase{"NamedConsole", kMissing, false, "CON",
                   "Cannot read blanklogo.bin"}
#else
    BlankErrorCase{"NamedFifo", kFifo, true, nullptr,
                   "Cannot read blanklogo.bin"},
    BlankErrorCase{"NamedDevice", kDevice, true, nullptr,
                   "Cannot read blanklogo.bin"},
    BlankErrorCase{"NamedSocket", kSocket, true, nullptr,
                   "Cannot read blanklogo.bin"}
#endif
};
INSTANTIATE_TEST_SUITE_P(Cli, BlankErrorTest,
                         testing::ValuesIn(kBlankErrorCases), CaseName());

TEST_F(CliTest, CheckTellsPatchedFilesAndWritesNothing) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  MakeRco("short.rco", layout::kRcoFileSize - 1);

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

#ifndef _WIN32
  // It only reads, so a file that cannot be written is still told.
  ASSERT_EQ(chmod((work_ / "a.rco").c_str(), 0444), 0);
  Launch read_only{program_, {"--check", "a.rco"}, work_};
  read_only.drop_root = true;
  const Result told = RunProcess(read_only, capture_);
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.out, "a.rco: patched\n");
#endif
}

// getopt's own messages differ between C libraries; each names the program
// as remove-logo and the option, and the usage follows.
TEST_F(CliTest, UsageErrorsHelpAndVersion) {
  const std::string version = "remove-logo " REMOVE_LOGO_VERSION "\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_starts;
    std::string err_names;  // besides the program, in a getopt message
  } cases[] = {
      {{}, 2, "", ""},
      {{"--check"}, 2, "", ""},
      {{"--bogus", "a.rco"}, 2, "", "bogus"},
      {{"-x", "a.rco"}, 2, "", "x"},
      {{"a.rco", "--blank-logo"}, 2, "", "blank-logo"},
      {{"--check=yes", "a.rco"}, 2, "", "check"},
      {{"--help"}, 0, kUsage, ""},
      {{"-h"}, 0, kUsage, ""},
      {{"--he", "a.rco"}, 0, kUsage, ""},
      {{"a.rco", "--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
  };
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  for (const auto& c : cases) {
    const Result result = RunIn(c.args);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts) << shown;
    if (c.out_starts.empty()) {
      EXPECT_EQ(result.out, "") << shown;
    }
    if (c.status == 0) {
      EXPECT_EQ(result.err, "") << shown;
    } else if (c.err_names.empty()) {
      EXPECT_EQ(result.err, "remove-logo: no RCO file given\n" + kUsage)
          << shown;
    } else {
      const std::size_t line_end = result.err.find('\n');
      const std::string message = result.err.substr(0, line_end);
      EXPECT_EQ(message.rfind("remove-logo: ", 0), 0u) << result.err;
      EXPECT_NE(message.find(c.err_names), std::string::npos) << result.err;
      EXPECT_EQ(result.err.substr(line_end + 1), kUsage) << result.err;
    }
  }
  EXPECT_TRUE(SameBytes(Contents("a.rco"), a));
}

TEST_F(CliTest, OptionsFollowTheGetoptConventions) {
  const Bytes other = Pattern(layout::kLogoSlotSize, 42);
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
    const Bytes rco = MakeRco(c.file, layout::kRcoFileSize);

    const Result result = RunIn(c.args);

    EXPECT_EQ(result.status, 0) << shown << result.err;
    EXPECT_EQ(result.out, c.file + kSuccess) << shown;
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
    const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
    Launch launch{program_, c.args, work_};
    launch.stdout_path = kFullDevice;

    const Result result = RunProcess(launch, capture_);

    EXPECT_EQ(result.status, 1) << shown;
    EXPECT_EQ(result.err, "remove-logo: write error: No space left on device\n")
        << shown;
    const Bytes expected = c.patches ? Patched(a, blank_) : a;
    EXPECT_TRUE(SameBytes(Contents("a.rco"), expected)) << shown;
  }
}

// Run by with-faulty-files, which made the folder before it started this
// process: theme.rco, its copy original.rco, and app/ with the program and
// its blank logo.
Result RunInFaultFolder(const fs::path& folder, std::vector<std::string> args) {
  const fs::path capture = folder / "capture";
  fs::create_directory(capture);
  return RunProcess({folder / "app" / kProgramName, std::move(args), folder},
                    capture);
}

#ifdef _WIN32
// cmd.exe and PowerShell pass patterns on as typed: the program expands
// each, in the order dir lists them on NTFS, under the folder as typed.
struct PatternCase {
  const char* name;
  std::vector<std::string> matching;  // RCO files the pattern must take
  std::vector<std::string> others;    // files of the same length it must not
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class PatternTest : public CliTest,
                    public testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTest, PatchesEachMatchAndNoOtherFile) {
  const PatternCase& c = GetParam();
  fs::create_directory(work_ / "folder.rco");
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto* names : {&c.matching, &c.others}) {
    for (const std::string& name : *names) {
      files.emplace_back(name, MakeRco(name, layout::kRcoFileSize));
    }
  }
  const bool patches = c.args.front() != "--check";

  const Result result = RunIn(c.args);

  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [name, bytes] = files[i];
    const bool matched = patches && i < c.matching.size();
    const Bytes expected = matched ? Patched(bytes, blank_) : bytes;
    EXPECT_TRUE(SameBytes(Contents(name), expected)) << name;
  }
}

// More matches than the program's first room for names: each is patched
// and told, in name order.
PatternCase HundredMatches() {
  PatternCase c{"AHundredMatchesEachToldItsOwnOutcome", {}, {"t.rcox"},
                {"t*.rco"}, 0, "", ""};
  for (int i = 0; i < 100; ++i) {
    const std::string name =
        "t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".rco";
    c.matching.push_back(name);
    c.out += name + kSuccess;
  }
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, PatternTest,
    testing::Values(
        // Nor the folder, nor theme.rcox, whose short name THEME~1.RCO
        // Windows' own search would match.
        PatternCase{"StarTakesTheRcoFilesInNameOrder",
                    {"b.rco", "Upper.RCO", "a.rco"},
                    {"theme.rcox", "notes.txt"},
                    {"*.rco"},
                    0,
                    "a.rco" + kSuccess + "b.rco" + kSuccess + "Upper.RCO" +
                        kSuccess,
                    ""},
        // As dir lists them on NTFS: each name in upper case, unit by
        // unit, so that _ comes after the letters and 10 before 2.
        PatternCase{"InTheOrderOfNtfs",
                    {"item2.rco", "Beta.rco", "a_b.rco", "item10.rco",
                     "alpha.rco", "Charlie.rco", "AAB.rco"},
                    {},
                    {"*.rco"},
                    0,
                    "AAB.rco" + kSuccess + "alpha.rco" + kSuccess +
                        "a_b.rco" + kSuccess + "Beta.rco" + kSuccess +
                        "Charlie.rco" + kSuccess + "item10.rco" + kSuccess +
                        "item2.rco" + kSuccess,
                    ""},
        PatternCase{"QuestionMarkTakesOneCharacter",
                    {"theme2.rco", "theme1.rco"},
                    {"theme.rco", "theme10.rco"},
                    {"theme?.rco"},
                    0,
                    "theme1.rco" + kSuccess + "theme2.rco" + kSuccess,
                    ""},
        PatternCase{"InAFolder",
                    {"sub\\x.rco", "sub\\y.rco"},
                    {"z.rco"},
                    {"sub\\*.rco"},
                    0,
                    "sub\\x.rco" + kSuccess + "sub\\y.rco" + kSuccess,
                    ""},
        PatternCase{"QuotedInAFolderWithASpace",
                    {"My Themes\\t.rco"},
                    {"t.rco"},
                    {"My Themes\\*.rco"},
                    0,
                    "My Themes\\t.rco" + kSuccess,
                    ""},
        PatternCase{"InAnotherScript",
                    {"テーマ1.rco", "テーマ2.rco"},
                    {"テーブル.rco"},
                    {"?ーマ*.rco"},
                    0,
                    "テーマ1.rco" + kSuccess + "テーマ2.rco" + kSuccess,
                    ""},
        PatternCase{"MatchingNothingIsAnErrorAndTheRestIsDone",
                    {"a.rco"},
                    {"b.rco"},
                    {"none*.rco", "a.rco"},
                    1,
                    "a.rco" + kSuccess,
                    "remove-logo: none*.rco: Cannot read the rco file\n"},
        PatternCase{"InTheFolderPartMatchesNothing",
                    {},
                    {"sub\\x.rco"},
                    {"s*\\x.rco"},
                    1,
                    "",
                    "remove-logo: s*\\x.rco: Cannot read the rco file\n"},
        // Each star of these once tried every rest of the name: no answer
        // in hours. The name is as long as the test's folder leaves room.
        PatternCase{"ManyStarsOnALongNameMatchingNothing",
                    {},
                    {std::string(120, 'a') + ".rco"},
                    {"*a*a*a*a*a*a*b"},
                    1,
                    "",
                    "remove-logo: *a*a*a*a*a*a*b: Cannot read the rco file\n"},
        PatternCase{"ManyStarsOnALongNameMatching",
                    {std::string(120, 'a') + ".rco"},
                    {},
                    {"*a*a*a*a*a*a*a*a*.rco"},
                    0,
                    std::string(120, 'a') + ".rco" + kSuccess,
                    ""},
        PatternCase{"WithCheck",
                    {"a.rco"},
                    {},
                    {"--check", "*.rco"},
                    1,
                    "a.rco: not patched\n",
                    ""},
        HundredMatches()),
    CaseName());

// A program started in a console of its own, as Explorer starts it for a
// drop or a double-click: what its console showed, and how it ended.
struct OwnConsoleRun {
  std::wstring screen;  // its lines, each ended by a newline
  bool waited = false;  // read a key typed once it had shown everything
  DWORD status = 0;
};

// The lines of a console's screen, up to its cursor.
std::wstring ScreenOf(HANDLE screen) {
  std::wstring shown;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) return shown;
  for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), info.dwSize.X,
                                COORD{0, row}, &read);
    shown += line.substr(0, line.find_last_not_of(L' ') + 1) + L"\n";
  }
  return shown;
}

// One key pressed and let go.
bool Press(HANDLE input, WORD key, wchar_t character) {
  INPUT_RECORD keys[2] = {};
  for (INPUT_RECORD& record : keys) {
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
  }
  keys[0].Event.KeyEvent.bKeyDown = TRUE;
  DWORD written = 0;
  return WriteConsoleInputW(input, keys, 2, &written) != 0 && written == 2;
}

// Polls until done() holds; false once the patience has run out.
template <typename Done>
bool Within(ULONGLONG patience, Done done) {
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start >= patience) return false;
    Sleep(50);
  }
  return true;
}

// The program's quoted path and each argument quoted, as a command line.
std::wstring QuotedLine(const fs::path& program,
                        const std::vector<std::string>& args) {
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::string& arg : args) {
    line += L" \"" + fs::u8path(arg).wstring() + L"\"";
  }
  return line;
}

OwnConsoleRun RunInConsoleOfItsOwn(const fs::path& program,
                                   std::wstring line,
                                   const fs::path& directory) {
  const ULONGLONG patience = 20000ULL * PatienceFactor();
  OwnConsoleRun run;
  // The program starts in a console that this test made and then left,
  // holding it only by handles: by the time the program counts who shares
  // its console, it is alone there, as when Explorer starts it, and the
  // test reads and types into it without being counted.
  FreeConsole();
  if (AllocConsole() == 0) {
    ADD_FAILURE() << "cannot make a console: error " << GetLastError();
    return run;
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = startup.hStdError = screen;
  PROCESS_INFORMATION process{};
  const DWORD start_error =
      StartProcess(program.wstring(), line, TRUE, CREATE_SUSPENDED,
                   directory.wstring(), startup, process);
  FreeConsole();
  if (start_error != 0) {
    ADD_FAILURE() << "cannot start " << program << ": "
                  << StartError(start_error);
    CloseHandle(input);
    CloseHandle(screen);
    return run;
  }
  ResumeThread(process.hThread);
  const auto ended = [&] {
    return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
  };
  const std::wstring last_line = L"Press Enter to close this window.\n";
  const auto shown = [&] {
    run.screen = ScreenOf(screen);
    return run.screen.size() >= last_line.size() &&
           run.screen.compare(run.screen.size() - last_line.size(),
                              last_line.size(), last_line) == 0;
  };
  const auto read_all_typed = [&] {
    DWORD pending = 0;
    return ended() || (GetNumberOfConsoleInputEvents(input, &pending) != 0 &&
                       pending == 0);
  };
  // It waits for Enter: once it has shown everything, it reads another key
  // and still runs.
  run.waited = Within(patience, [&] { return shown() || ended(); }) &&
               !ended() && Press(input, 'X', L'x') &&
               Within(patience, read_all_typed) && !ended();
  if (run.waited) Press(input, VK_RETURN, L'\r');
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(patience)) !=
      WAIT_OBJECT_0) {
    ADD_FAILURE() << "still running after Enter";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  GetExitCodeProcess(process.hProcess, &run.status);
  // All it showed, once it has ended: a last line may have come after the
  // last look.
  run.screen = ScreenOf(screen);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(input);
  CloseHandle(screen);
  return run;
}

// Explorer gives a program dropped on or double-clicked a console of its
// own and closes it the moment the program ends: the outcome stays until
// Enter is pressed.
TEST_F(CliTest, InAConsoleOfItsOwnItWaitsForEnter) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  const struct {
    std::vector<std::string> args;
    std::wstring screen;
    DWORD status;
  } cases[] = {
      {{"a.rco"}, L"a.rco: Successfully removed the logo!\n", 0},
      {{"gone.rco"}, L"remove-logo: gone.rco: Cannot read the rco file\n", 1},
      // A double-click.
      {{},
       L"remove-logo is a command-line program: drop RCO files on its icon.\n"
       L"Or run it from cmd.exe: remove-logo FILE.rco (--help tells more).\n",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no file" : c.args[0]);
    const OwnConsoleRun run =
        RunInConsoleOfItsOwn(program_, QuotedLine(program_, c.args), work_);
    EXPECT_TRUE(run.waited);
    EXPECT_EQ(run.screen, c.screen + L"Press Enter to close this window.\n");
    EXPECT_EQ(run.status, c.status);
  }
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
}

// A batch file runs it in cmd.exe's console, which the two share: it waits
// for nothing, and the batch goes on.
TEST_F(CliTest, FromABatchFileInCmdsConsoleNothingWaits) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  const std::string batch = "@\"%~dp0..\\app\\" + std::string(kProgramName) +
                            "\" a.rco\r\n@echo the batch went on\r\n";
  WriteFile(work_ / "run.bat", Bytes(batch.begin(), batch.end()));
  wchar_t system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const fs::path cmd = fs::path(system) / "cmd.exe";

  const OwnConsoleRun run = RunInConsoleOfItsOwn(
      cmd, QuotedLine(cmd, {}) + L" /d /c run.bat", work_);

  EXPECT_FALSE(run.waited);
  EXPECT_EQ(run.screen,
            L"a.rco: Successfully removed the logo!\nthe batch went on\n");
  EXPECT_EQ(run.status, 0u);
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
}

// A console shows the bytes it gets in its own code page, here that of a
// Western Command Prompt: names in other scripts must still show as they
// are, and the lines stay in order.
TEST_F(CliTest, NamesShowInAConsoleOfAnotherCodePage) {
  const std::string name = "テーマ ☃.rco";
  const Bytes rco = MakeRco(name, layout::kRcoFileSize);
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  ASSERT_TRUE(SetConsoleOutputCP(437));
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE screen = CreateConsoleScreenBuffer(
      GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  Launch launch{program_, {name, "ない.rco"}, work_};
  launch.console_screen = screen;

  const Result result = RunProcess(launch, capture_);

  const std::wstring shown = ScreenOf(screen);
  CloseHandle(screen);
  FreeConsole();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(shown,
            L"\u30c6\u30fc\u30de \u2603.rco: Successfully removed the logo!\n"
            L"remove-logo: \u306a\u3044.rco: Cannot read the rco file\n");
  EXPECT_TRUE(SameBytes(Contents(name), Patched(rco, blank_)));
}

class PlantedDllTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_TRUE(Plant(app_, kProgramName));
  }

  void TearDown() override {
    Unplant(kProgramName);
    CliTest::TearDown();
  }
};

// It looks nothing up and loads nothing once started: what Explorer starts
// when files are dropped on it in a Downloads folder.
TEST_F(PlantedDllTest, NoneIsLoadedAndTheRunSucceeds) {
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);
  const LoaderTrace trace;

  const Result result = RunIn({"a.rco"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
  EXPECT_TRUE(NoneLoaded(app_));
  EXPECT_TRUE(trace.NothingElseFrom(program_));
}

// As an installer leaves it: in Program Files, which on 64-bit Windows is
// "Program Files (x86)" for a 32-bit program, with its blank logo there
// alone.
TEST_F(CliTest, RunsFromProgramFiles) {
  ASSERT_TRUE(OnTheWindowsOfTheLane());
  const InstalledProgram installed(program_, app_ / layout::kBlankLogoName);
  fs::remove(app_ / layout::kBlankLogoName);
  const Bytes a = MakeRco("a.rco", layout::kRcoFileSize);

  const Result result =
      RunProcess({installed.path(), {"a.rco"}, work_}, capture_);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "a.rco" + kSuccess);
  EXPECT_TRUE(SameBytes(Contents("a.rco"), Patched(a, blank_)));
}

TEST(WriteCutOffFault, IsToldAndLeavesTheRestOfTheFile) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  const Result result = RunInFaultFolder(folder, {"theme.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "remove-logo: theme.rco: Cannot write the rco file\n");
  EXPECT_TRUE(SameOutsideSlot(ReadFile(folder / "theme.rco"),
                              ReadFile(folder / "original.rco")));
}

// Read-only, and immutable too: Wine run as root writes a file that only
// lacks write permission.
TEST(ReadOnlyFault, IsToldUnchangedAndTheNextFileIsDone) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const Bytes next = Pattern(layout::kRcoFileSize, 11);
  WriteFile(folder / "next.rco", next);
  const Bytes blank = ReadFile(folder / "app" / layout::kBlankLogoName);

  const Result result = RunInFaultFolder(folder, {"theme.rco", "next.rco"});
  const Result checked = RunInFaultFolder(folder, {"--check", "theme.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "next.rco" + kSuccess);
  EXPECT_EQ(result.err, "remove-logo: theme.rco: Cannot write the rco file\n");
  EXPECT_TRUE(SameBytes(ReadFile(folder / "theme.rco"),
                        ReadFile(folder / "original.rco")));
  EXPECT_TRUE(SameBytes(ReadFile(folder / "next.rco"), Patched(next, blank)));
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out, "theme.rco: not patched\n");
}
#endif

// Run by with-faulty-files on a removable device that keeps what is written
// apart until it is flushed; it pulls the device out once this process has
// ended and checks that theme.rco kept what the test saw in it.
TEST(ForgetfulDeviceFault, CheckFlushesNothingAndASuccessIsFlushed) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const Bytes blank = ReadFile(folder / "app" / layout::kBlankLogoName);

  const Result checked = RunInFaultFolder(folder, {"--check", "theme.rco"});
  const int flushes_by_check = FlushesOnDevice();
  const Result result = RunInFaultFolder(folder, {"theme.rco"});

  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out, "theme.rco: not patched\n");
  EXPECT_EQ(flushes_by_check, 0);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "theme.rco" + kSuccess);
  EXPECT_GE(FlushesOnDevice(), 1);
  EXPECT_TRUE(SameBytes(ReadFile(folder / "theme.rco"),
                        Patched(ReadFile(folder / "original.rco"), blank)));
}

// A patch of theme.rco that the device did not confirm: told as a failed
// write, once the program asked for the flush.
void ExpectUnconfirmedWrite(const Result& result) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "remove-logo: theme.rco: Cannot write the rco file\n");
  EXPECT_GE(FlushesOnDevice(), 1);
}

// Every flush fails, as on a card whose write-back failed.
TEST(FailingFlushFault, IsAFailedWriteAndTheFileStaysAsItWas) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  ExpectUnconfirmedWrite(RunInFaultFolder(folder, {"theme.rco"}));
  EXPECT_TRUE(SameBytes(ReadFile(folder / "theme.rco"),
                        ReadFile(folder / "original.rco")));
}

// On a device on which the blank logo cannot be read whole: a read of it
// fails. with-faulty-files checks, once the device is pulled out, that
// theme.rco was not written.
TEST(UnreadableBlankLogoFault, IsToldAndNoFileIsWritten) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  const Result result = RunInFaultFolder(
      folder, {"--blank-logo", "app/blanklogo.bin", "theme.rco"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "remove-logo: app/blanklogo.bin: Cannot read blanklogo.bin\n");
}

// On a device on which theme.rco cannot be read whole: a read of it fails,
// or it reads longer or shorter than its length. with-faulty-files checks,
// once the device is pulled out, that it was not written.
TEST(UnreadableRcoFault, IsToldByThePatchAndTheCheckAndNotWritten) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const std::string told = "remove-logo: theme.rco: Cannot read the rco file\n";

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"theme.rco"}, {"--check", "theme.rco"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result result = RunInFaultFolder(folder, args);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, told);
  }
}

#ifndef _WIN32
// Closing the file fails once the write and its flush have succeeded, as
// on network file systems that tell a failed write only then. Windows'
// close tells nothing; its programs go by their flush.
TEST(FailingCloseFault, IsAFailedWriteThatLeavesTheFileAsWritten) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const Bytes blank = ReadFile(folder / "app" / layout::kBlankLogoName);

  ExpectUnconfirmedWrite(RunInFaultFolder(folder, {"theme.rco"}));
  EXPECT_TRUE(SameBytes(ReadFile(folder / "theme.rco"),
                        Patched(ReadFile(folder / "original.rco"), blank)));
}

// A file system with no flush to offer has the bytes as soon as it takes
// them: a refused flush is no failed write there.
TEST(DeviceWithoutFlushFault, IsASuccess) {
  const fs::path folder = FaultFolder();
  if (folder.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const Bytes blank = ReadFile(folder / "app" / layout::kBlankLogoName);

  const Result result = RunInFaultFolder(folder, {"theme.rco"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "theme.rco" + kSuccess);
  EXPECT_GE(FlushesOnDevice(), 1);
  EXPECT_TRUE(SameBytes(ReadFile(folder / "theme.rco"),
                        Patched(ReadFile(folder / "original.rco"), blank)));
}
#endif

}  // namespace

#ifdef _WIN32
// Wide, so that the program's path reaches the tests whatever its script.
int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: remove_logo_cli_test PATH-TO-remove-logo.exe\n");
    return 2;
  }
  g_program = argv[1];
  return RunSelectedTests();
}
#else
// The program as built, or another build of it: a download as unpacked.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: remove_logo_cli_test [PATH-TO-remove-logo]\n");
    return 2;
  }
  g_program = argc == 2 ? argv[1] : REMOVE_LOGO_CLI;
  return RunSelectedTests();
}
#endif
