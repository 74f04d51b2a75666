#include "logo_files.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Failures then name the outcome rather than dump its bytes.
void PrintTo(Outcome outcome, std::ostream* out) { *out << OutcomeText(outcome); }

namespace {

class FilesTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    blank_ = Path("blanklogo.bin");
    rco_ = Path("theme.rco");
  }

  std::string blank_;
  std::string rco_;
};

constexpr long kMissing = -1;
constexpr long kFolder = -2;

struct FilesCase {
  const char* name;
  long blank_size;
  long rco_size;
  Outcome expected;
};
void PrintTo(const FilesCase& c, std::ostream* out) { *out << c.name; }

// Makes a file of size bytes, or a folder, or nothing.
Bytes Make(const std::string& path, long size, unsigned seed) {
  if (size == kFolder) fs::create_directory(path);
  if (size < 0) return {};
  Bytes bytes = Pattern(static_cast<std::size_t>(size), seed);
  WriteFile(path, bytes);
  return bytes;
}

class RemoveLogoTest : public FilesTest,
                       public testing::WithParamInterface<FilesCase> {};

TEST_P(RemoveLogoTest, PatchesOnlyTheSlotOrLeavesTheFileAlone) {
  const FilesCase& c = GetParam();
  const Bytes blank = Make(blank_, c.blank_size, 3);
  const Bytes rco = Make(rco_, c.rco_size, 11);

  EXPECT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), c.expected);

  if (c.rco_size < 0) return;
  const Bytes expected =
      c.expected == Outcome::kSuccess ? Patched(rco, blank) : rco;
  EXPECT_TRUE(SameBytes(ReadFile(rco_), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RemoveLogoTest,
    testing::Values(
        FilesCase{"EmptyBlankLogo", 0, layout::kRcoFileSize, Outcome::kSuccess},
        FilesCase{"ShortBlankLogo", 100, layout::kRcoFileSize, Outcome::kSuccess},
        FilesCase{"FullSlotBlankLogo", layout::kLogoSlotSize, layout::kRcoFileSize,
                  Outcome::kSuccess},
        FilesCase{"BlankLogoOneByteTooLong", layout::kLogoSlotSize + 1, layout::kRcoFileSize,
                  Outcome::kBlankLogoTooLong},
        FilesCase{"RcoOneByteShort", 100, layout::kRcoFileSize - 1,
                  Outcome::kRcoSizeMismatch},
        FilesCase{"RcoOneByteLong", 100, layout::kRcoFileSize + 1,
                  Outcome::kRcoSizeMismatch},
        FilesCase{"RcoEmpty", 100, 0, Outcome::kRcoSizeMismatch},
        FilesCase{"BothWrongBlankLogoFirst", layout::kLogoSlotSize + 1,
                  layout::kRcoFileSize + 1, Outcome::kBlankLogoTooLong},
        FilesCase{"BlankLogoMissing", kMissing, layout::kRcoFileSize,
                  Outcome::kCannotReadBlankLogo},
        FilesCase{"BlankLogoIsFolder", kFolder, layout::kRcoFileSize,
                  Outcome::kCannotReadBlankLogo},
        FilesCase{"RcoMissing", 100, kMissing, Outcome::kCannotReadRco},
        FilesCase{"RcoIsFolder", 100, kFolder, Outcome::kCannotReadRco}),
    CaseName());

TEST_F(FilesTest, PatchingTwiceLeavesTheBytesOfPatchingOnce) {
  const Bytes blank = Make(blank_, 100, 3);
  const Bytes rco = Make(rco_, layout::kRcoFileSize, 11);
  ASSERT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), Outcome::kSuccess);
  ASSERT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), Outcome::kSuccess);
  EXPECT_TRUE(SameBytes(ReadFile(rco_), Patched(rco, blank)));
}

// The slot on the disk, byte by byte, in the file's own numbers: 34550 to
// 37123 the blank logo and then zeros, and the bytes beside it as they were.
TEST_F(FilesTest, TheSlotIsBytes34550To37123) {
  const Bytes blank = Make(blank_, 100, 3);
  const Bytes rco = Make(rco_, 256468, 11);

  ASSERT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), Outcome::kSuccess);

  const Bytes patched = ReadFile(rco_);
  ASSERT_EQ(patched.size(), 256468u);
  const auto at = [&patched](std::ptrdiff_t offset) {
    return patched.begin() + offset;
  };
  const auto zero = [](unsigned char byte) { return byte == 0; };
  EXPECT_EQ(patched[34549], rco[34549]);
  EXPECT_TRUE(std::equal(at(34550), at(34650), blank.begin()));
  EXPECT_TRUE(std::all_of(at(34650), at(37124), zero));
  EXPECT_EQ(patched[37124], rco[37124]);
}

// Two files' lengths, and what the checks make of them.
struct LengthsCase {
  std::int64_t blank;
  std::int64_t rco;
  Outcome expected;
};

TEST(CheckLengthsTest, TellsTheFirstCheckThatFailsInTheOrderFilesAreMet) {
  const std::int64_t four_gib = std::int64_t{1} << 32;
  const LengthsCase cases[] = {
      {0, layout::kRcoFileSize, Outcome::kSuccess},
      {layout::kLogoSlotSize, layout::kRcoFileSize, Outcome::kSuccess},
      {layout::kLogoSlotSize + 1, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
      {100, layout::kRcoFileSize - 1, Outcome::kRcoSizeMismatch},
      {100, layout::kRcoFileSize + 1, Outcome::kRcoSizeMismatch},
      {100, 0, Outcome::kRcoSizeMismatch},
      // Lengths that a 32-bit count would wrap onto accepted ones.
      {four_gib, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
      {four_gib + 100, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
      {100, four_gib + layout::kRcoFileSize, Outcome::kRcoSizeMismatch},
      {100, INT64_MAX, Outcome::kRcoSizeMismatch},
      {layout::kLogoSlotSize + 1, layout::kRcoFileSize + 1, Outcome::kBlankLogoTooLong},
      {kUnreadable, layout::kRcoFileSize + 1, Outcome::kCannotReadBlankLogo},
      {layout::kLogoSlotSize + 1, kUnreadable, Outcome::kBlankLogoTooLong},
      {100, kUnreadable, Outcome::kCannotReadRco},
      {kUnreadable, kUnreadable, Outcome::kCannotReadBlankLogo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckLengths(c.blank, c.rco), c.expected)
        << "blank logo " << c.blank << ", RCO file " << c.rco;
  }
}

// The rules alone, on bytes in memory, as the page hands them over: the
// slot is the blank logo then zeros, and nothing else changes; a failed
// check changes nothing at all.
TEST(RemoveLogoFromBytesTest, PatchesOnlyTheSlotOrLeavesTheBytesAlone) {
  const LengthsCase cases[] = {
      {0, layout::kRcoFileSize, Outcome::kSuccess},
      {100, layout::kRcoFileSize, Outcome::kSuccess},
      {layout::kLogoSlotSize, layout::kRcoFileSize, Outcome::kSuccess},
      {layout::kLogoSlotSize + 1, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
      {100, layout::kRcoFileSize - 1, Outcome::kRcoSizeMismatch},
      {100, layout::kRcoFileSize + 1, Outcome::kRcoSizeMismatch},
      {kUnreadable, layout::kRcoFileSize, Outcome::kCannotReadBlankLogo},
      {100, kUnreadable, Outcome::kCannotReadRco},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "blank logo " << c.blank << ", RCO "
                                    << c.rco);
    const Bytes blank = Pattern(layout::kLogoSlotSize + 1, 3);
    const Bytes rco = Pattern(layout::kRcoFileSize + 1, 11);
    Bytes patched = rco;
    EXPECT_EQ(RemoveLogoFromBytes(blank.data(), c.blank, patched.data(), c.rco),
              c.expected);
    if (c.expected != Outcome::kSuccess) {
      EXPECT_TRUE(SameBytes(patched, rco));
      continue;
    }
    const Bytes used(blank.begin(), blank.begin() + static_cast<std::ptrdiff_t>(c.blank));
    Bytes expected = Patched(Bytes(rco.begin(), rco.end() - 1), used);
    expected.push_back(rco.back());
    EXPECT_TRUE(SameBytes(patched, expected));
  }
}

TEST(IsPatchedTest, TellsASlotThatHoldsTheBlankLogoFromAnyOther) {
  LogoSlot blank;
  const Bytes logo = Pattern(100, 3);
  MakeLogoSlot(logo.data(), logo.size(), blank);
  LogoSlot current;
  std::memcpy(current, blank, sizeof current);
  EXPECT_TRUE(IsPatched(current, blank));
  current[layout::kLogoSlotSize - 1] = 1;  // past the blank logo, a byte not zeroed
  EXPECT_FALSE(IsPatched(current, blank));
}

// Sparse files past what a 32-bit length holds: each is told by its length
// and keeps it, and none is read.
TEST_F(FilesTest, HugeFilesAreRejectedByTheirLengthAndKeepIt) {
  for (const HugeFilesCase& c : kHugeFilesCases) {
    SCOPED_TRACE(testing::PrintToString(c));
    MakeSparseFile(blank_, c.blank);
    MakeSparseFile(rco_, c.rco);
    EXPECT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), c.expected);
    EXPECT_EQ(FileSize(rco_), c.rco);
  }
}

TEST_F(FilesTest, ReadLogoSlotCopiesOutTheSlot) {
  const Bytes rco = Make(rco_, layout::kRcoFileSize, 11);
  LogoSlot slot;
  ASSERT_EQ(ReadLogoSlot(rco_.c_str(), slot), Outcome::kSuccess);
  EXPECT_TRUE(SameBytes(Bytes(slot, slot + layout::kLogoSlotSize),
                        Bytes(rco.begin() + layout::kLogoSlotOffset,
                              rco.begin() + layout::kLogoSlotOffset + layout::kLogoSlotSize)));
}

#ifndef _WIN32

// Faults that would leak into other tests (a lost right, a file-size limit)
// are set up in a child process, which reports the outcome as its status.
Outcome RemoveLogoInChild(void (*fault)(), const std::string& blank,
                          const std::string& rco) {
  const pid_t pid = fork();
  if (pid == 0) {
    fault();
    _exit(static_cast<int>(RemoveLogo(blank.c_str(), rco.c_str())));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "child status " << status;
  return static_cast<Outcome>(WEXITSTATUS(status));
}

// Permissions bind root only through another user.
void DropRoot() {
  if (geteuid() != 0) return;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
}

// Ignored, the signal becomes a refused write that the code sees.
void LimitFileSize(rlim_t size) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{size, size};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
}

// The system then refuses any write that reaches the slot.
void LimitFileSizeBelowSlot() { LimitFileSize(layout::kLogoSlotOffset); }

// Part of the slot is written, the rest refused.
void LimitFileSizeInsideSlot() { LimitFileSize(layout::kLogoSlotOffset + 1000); }

struct FaultCase {
  const char* name;
  void (*fault)();
  mode_t blank_mode;
  mode_t rco_mode;
  Outcome expected;
  bool slot_may_change;  // a write cut off inside it
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FaultTest : public FilesTest,
                  public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, ReportsTheFaultAndLeavesTheFileAlone) {
  const FaultCase& c = GetParam();
  fs::permissions(dir_, fs::perms::all);
  Make(blank_, 100, 3);
  const Bytes rco = Make(rco_, layout::kRcoFileSize, 11);
  ASSERT_EQ(chmod(blank_.c_str(), c.blank_mode), 0);
  ASSERT_EQ(chmod(rco_.c_str(), c.rco_mode), 0);

  EXPECT_EQ(RemoveLogoInChild(c.fault, blank_, rco_), c.expected);
  // Read back as its owner, who need not be root.
  fs::permissions(rco_, fs::perms::owner_read, fs::perm_options::add);
  EXPECT_TRUE(c.slot_may_change ? SameOutsideSlot(ReadFile(rco_), rco)
                                : SameBytes(ReadFile(rco_), rco));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        FaultCase{"WriteRefused", LimitFileSizeBelowSlot, 0644, 0644,
                  Outcome::kCannotWriteRco, false},
        FaultCase{"WriteCutOffInsideSlot", LimitFileSizeInsideSlot, 0644,
                  0644, Outcome::kCannotWriteRco, true},
        FaultCase{"RcoReadOnly", DropRoot, 0644, 0444,
                  Outcome::kCannotWriteRco, false},
        FaultCase{"RcoUnreadable", DropRoot, 0644, 0200,
                  Outcome::kCannotReadRco, false},
        FaultCase{"BlankLogoUnreadable", DropRoot, 0200, 0644,
                  Outcome::kCannotReadBlankLogo, false}),
    CaseName());

#else

// Another program holding the file open, sharing less than the patch needs.
struct SharingCase {
  const char* name;
  DWORD share;
  Outcome expected;
};
void PrintTo(const SharingCase& c, std::ostream* out) { *out << c.name; }

class SharingTest : public FilesTest,
                    public testing::WithParamInterface<SharingCase> {};

TEST_P(SharingTest, ReportsTheFaultAndLeavesTheFileAlone) {
  const SharingCase& c = GetParam();
  Make(blank_, 100, 3);
  const Bytes rco = Make(rco_, layout::kRcoFileSize, 11);
  HANDLE held = CreateFileA(rco_.c_str(), GENERIC_READ, c.share, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  EXPECT_EQ(RemoveLogo(blank_.c_str(), rco_.c_str()), c.expected);

  CloseHandle(held);
  EXPECT_TRUE(SameBytes(ReadFile(rco_), rco));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SharingTest,
    testing::Values(SharingCase{"RcoOpenElsewhereForReading", FILE_SHARE_READ,
                                Outcome::kCannotWriteRco},
                    SharingCase{"RcoLockedElsewhere", 0,
                                Outcome::kCannotReadRco}),
    CaseName());

// Devices open as files on Windows: NUL reads as an empty file, CON waits
// for typing.
TEST_F(FilesTest, DevicesCannotBeRead) {
  const Bytes rco = Make(rco_, layout::kRcoFileSize, 11);
  Make(blank_, 100, 3);
  for (const char* device : {"NUL", "CON", "\\\\.\\NUL"}) {
    EXPECT_EQ(RemoveLogo(device, rco_.c_str()), Outcome::kCannotReadBlankLogo)
        << device;
    EXPECT_EQ(RemoveLogo(blank_.c_str(), device), Outcome::kCannotReadRco)
        << device;
    LogoSlot slot;
    EXPECT_EQ(ReadLogoSlot(device, slot), Outcome::kCannotReadRco) << device;
  }
  EXPECT_TRUE(SameBytes(ReadFile(rco_), rco));
}

// Run by with-faulty-files, which made the folder before it started this
// process with every write past some offset refused.
TEST(WriteCutOffFault, ReportsTheFailedWriteAndKeepsTheRestOfTheFile) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const fs::path rco = dir / "theme.rco";
  // The core's paths are in the code page of the manifest, UTF-8.
  const std::string blank = (dir / "app" / layout::kBlankLogoName).u8string();

  EXPECT_EQ(RemoveLogo(blank.c_str(), rco.u8string().c_str()),
            Outcome::kCannotWriteRco);
  EXPECT_TRUE(SameOutsideSlot(ReadFile(rco), ReadFile(dir / "original.rco")));
}

#endif

TEST(BlankLogoPathTest, ReplacesTheExecutableNameWhenTheResultFits) {
  struct Case {
    std::string exe;
    char separator;
    const char* expected;  // nullptr: refused
  };
  const std::string deep_folder(layout::kMaxPathChars - sizeof layout::kBlankLogoName, 'd');
  const Case cases[] = {
      {"C:\\Tools\\RemoveLogo.exe", '\\', "C:\\Tools\\blanklogo.bin"},
      {"C:\\a\\b.c\\RemoveLogo.exe", '\\', "C:\\a\\b.c\\blanklogo.bin"},
      {"/usr/local/bin/remove-logo", '/', "/usr/local/bin/blanklogo.bin"},
      {"RemoveLogo.exe", '\\', nullptr},
      {"C:/Tools/RemoveLogo.exe", '\\', nullptr},
      // The folder leaves room for exactly blanklogo.bin and its NUL.
      {deep_folder.substr(1) + "\\r.exe", '\\', ""},
      {deep_folder + "\\r.exe", '\\', nullptr},
  };
  for (const Case& c : cases) {
    char out[layout::kMaxPathChars];
    const bool fits = BlankLogoPath(c.exe.c_str(), c.separator, out, sizeof out);
    if (c.expected == nullptr) {
      EXPECT_FALSE(fits) << c.exe;
    } else if (*c.expected == '\0') {
      EXPECT_TRUE(fits) << c.exe;
      EXPECT_EQ(std::string(out).size(), layout::kMaxPathChars - 1);
    } else {
      EXPECT_TRUE(fits) << c.exe;
      EXPECT_STREQ(out, c.expected);
    }
  }
}

// As GetSystemDirectory leaves its buffer: the folder's length, or 0 when it
// failed, or the size it needs when the buffer was too small.
TEST(AppendToFolderTest, JoinsWhatFitsWithItsNul) {
  const struct {
    std::size_t folder_length;
    std::size_t size;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {19, 32, "C:\\Windows\\system32\\uxtheme.dll"},  // exactly full
      {19, 31, nullptr},
      {1, 14, "C\\uxtheme.dll"},
      {0, 32, nullptr},
      {33, 32, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.folder_length << " in " << c.size);
    std::vector<char> path(c.size, '#');
    const std::string folder = "C:\\Windows\\system32";
    std::copy_n(folder.begin(), std::min(c.folder_length, folder.size()),
                path.begin());
    const bool fits =
        AppendToFolder(path.data(), c.folder_length, c.size, "uxtheme.dll");
    if (c.expected == nullptr) {
      EXPECT_FALSE(fits);
      EXPECT_EQ(std::string(path.begin(), path.end()).find('\0'), std::string::npos);
    } else {
      EXPECT_TRUE(fits);
      EXPECT_EQ(std::string(path.data(), c.size), std::string(c.expected) + '\0');
    }
  }
}

TEST(OutcomeTextTest, EachOutcomeHasItsMessageAndCaption) {
  const struct {
    Outcome outcome;
    const char* text;
    const char* caption;
  } cases[] = {
      {Outcome::kSuccess, "Successfully removed the logo!", "Success"},
      {Outcome::kBlankLogoTooLong, "Blank file size mismatch (>2574)", "Error"},
      {Outcome::kRcoSizeMismatch, "Rco file size mismatch (!=256468)", "Error"},
      {Outcome::kCannotReadBlankLogo, "Cannot read blanklogo.bin", "Error"},
      {Outcome::kCannotReadRco, "Cannot read the rco file", "Error"},
      {Outcome::kCannotWriteRco, "Cannot write the rco file", "Error"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(OutcomeText(c.outcome), c.text);
    EXPECT_STREQ(OutcomeCaption(c.outcome), c.caption);
  }
}

}  // namespace
