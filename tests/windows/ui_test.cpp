// The Windows program used end to end, as a person would, under the real
// Windows API: the Open dialog, the message boxes, the files, the exit status.
#include "blank_logo.h"
#include "installed_program.h"
#include "planted_dlls.h"
#include "test_files.h"
#include "ui_driver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

fs::path g_program;  // RemoveLogo.exe as built

constexpr long kMissing = -1;

const std::vector<std::string> kFilters = {"RCO (*.rco)", "All Files (*.*)"};
const std::vector<std::string> kOkOnly = {"OK"};

// The program sits in app/ with its blank logo, the RCO file in the test's
// folder, and the program starts in work/, which holds a decoy blank logo
// that must never be used.
class UiTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    app_ = dir_ / "app";
    work_ = dir_ / "work";
    fs::create_directories(app_);
    fs::create_directories(work_);
    fs::copy_file(g_program, app_ / "RemoveLogo.exe");
    WriteFile(work_ / layout::kBlankLogoName, Pattern(50, 99));
    rco_ = dir_ / "theme.rco";
  }

  Bytes MakeBlankLogo(long size) {
    if (size == kMissing) return {};
    Bytes blank = Pattern(static_cast<std::size_t>(size), 3);
    WriteFile(app_ / layout::kBlankLogoName, blank);
    return blank;
  }

  Bytes MakeRco(long size) {
    Bytes rco = Pattern(static_cast<std::size_t>(size), 11);
    WriteFile(rco_, rco);
    return rco;
  }

  SessionReport Use(std::vector<std::wstring> typed,
                    std::wstring arguments = L"") {
    return UseProgram({(app_ / "RemoveLogo.exe").wstring(),
                       std::move(arguments), work_.wstring(),
                       std::move(typed)});
  }

  fs::path app_;
  fs::path work_;
  fs::path rco_;
};

// What every run must show: the dialog as designed, an exit of its own with
// status 0, and one box with a single OK and no icon for a chosen file.
void ExpectOrdinaryRun(const SessionReport& report,
                       std::size_t expected_boxes) {
  ASSERT_TRUE(report.started) << report.start_error;
  ASSERT_TRUE(report.dialog_shown);
  for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(report.dialog.filters, kFilters);
  EXPECT_EQ(report.dialog.selected, 0);
  EXPECT_FALSE(report.dialog.read_only_box);
  EXPECT_TRUE(report.ended);
  EXPECT_EQ(report.exit_code, 0u);
  ASSERT_EQ(report.boxes.size(), expected_boxes);
  for (const MessageBoxView& box : report.boxes) {
    EXPECT_EQ(box.buttons, kOkOnly);
    EXPECT_FALSE(box.icon);
  }
}

void ExpectOneBox(const SessionReport& report, Outcome outcome) {
  ExpectOrdinaryRun(report, 1);
  if (report.boxes.size() != 1) return;
  EXPECT_EQ(report.boxes[0].text, OutcomeText(outcome));
  EXPECT_EQ(report.boxes[0].caption, OutcomeCaption(outcome));
}

struct ChoiceCase {
  const char* name;
  long blank_size;
  long rco_size;
  const wchar_t* arguments;
  Outcome expected;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChoiceTest : public UiTest,
                   public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ShowsTheOutcomeAndPatchesOnlyOnSuccess) {
  const ChoiceCase& c = GetParam();
  const Bytes blank = MakeBlankLogo(c.blank_size);
  const Bytes rco = MakeRco(c.rco_size);

  const SessionReport report = Use({rco_.wstring()}, c.arguments);

  ExpectOneBox(report, c.expected);
  const Bytes expected =
      c.expected == Outcome::kSuccess ? Patched(rco, blank) : rco;
  EXPECT_TRUE(SameBytes(ReadFile(rco_), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ChoiceTest,
    testing::Values(
        ChoiceCase{"ShortBlankLogo", 100, layout::kRcoFileSize, L"", Outcome::kSuccess},
        ChoiceCase{"EmptyBlankLogo", 0, layout::kRcoFileSize, L"", Outcome::kSuccess},
        ChoiceCase{"FullSlotBlankLogo", layout::kLogoSlotSize, layout::kRcoFileSize, L"",
                   Outcome::kSuccess},
        ChoiceCase{"BlankLogoTooLong", layout::kLogoSlotSize + 1, layout::kRcoFileSize, L"",
                   Outcome::kBlankLogoTooLong},
        ChoiceCase{"RcoOneByteShort", 100, layout::kRcoFileSize - 1, L"",
                   Outcome::kRcoSizeMismatch},
        ChoiceCase{"RcoOneByteLong", 100, layout::kRcoFileSize + 1, L"",
                   Outcome::kRcoSizeMismatch},
        ChoiceCase{"BothWrongBlankLogoFirst", layout::kLogoSlotSize + 1,
                   layout::kRcoFileSize + 1, L"", Outcome::kBlankLogoTooLong},
        ChoiceCase{"NoBlankLogoBesideTheProgram", kMissing, layout::kRcoFileSize, L"",
                   Outcome::kCannotReadBlankLogo},
        ChoiceCase{"ArgumentsAreIgnored", 100, layout::kRcoFileSize,
                   L"--blank-logo \"C:\\no such\\x.bin\" *.rco /? theme.rco",
                   Outcome::kSuccess}),
    CaseName());

TEST_F(UiTest, CancelEndsSilentlyAndTouchesNothing) {
  MakeBlankLogo(100);
  const Bytes rco = MakeRco(layout::kRcoFileSize);

  const SessionReport report = Use({});

  ExpectOrdinaryRun(report, 0);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_TRUE(SameBytes(ReadFile(rco_), rco));
}

TEST_F(UiTest, MissingFileNameIsWarnedAboutAndTheDialogStays) {
  MakeBlankLogo(100);
  const Bytes rco = MakeRco(layout::kRcoFileSize);

  const SessionReport report = Use({(dir_ / "no such file.rco").wstring()});

  ExpectOrdinaryRun(report, 0);
  EXPECT_EQ(report.warnings.size(), 1u);
  EXPECT_TRUE(SameBytes(ReadFile(rco_), rco));
}

TEST_F(UiTest, RcoFileHeldByAnotherProgramIsNotWritten) {
  MakeBlankLogo(100);
  const Bytes rco = MakeRco(layout::kRcoFileSize);
  HANDLE held = CreateFileW(rco_.c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const SessionReport report = Use({rco_.wstring()});

  CloseHandle(held);
  ExpectOneBox(report, Outcome::kCannotWriteRco);
  EXPECT_TRUE(SameBytes(ReadFile(rco_), rco));
}

// Windows opens no path longer than its limit, though Wine would: the blank
// logo beside the program is read up to it and refused past it. The program
// itself, as r.exe, fits in either folder.
TEST_F(UiTest, BlankLogoIsReadUpToWindowsPathLimit) {
  const struct {
    std::size_t length;  // of blanklogo.bin's path, the NUL not counted
    Outcome expected;
  } cases[] = {
      {layout::kMaxPathChars - 1, Outcome::kSuccess},
      {layout::kMaxPathChars, Outcome::kCannotReadBlankLogo},
  };
  const std::wstring base = dir_.wstring() + L"\\";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The name's NUL stands for the backslash before it.
    const std::size_t folder_length = c.length - sizeof layout::kBlankLogoName;
    const fs::path deep = base + std::wstring(folder_length - base.size(), L'd');
    ASSERT_EQ((deep / layout::kBlankLogoName).wstring().size(), c.length);
    fs::create_directories(deep);
    fs::copy_file(g_program, deep / "r.exe");
    const Bytes blank = Pattern(100, 3);
    WriteFile(deep / layout::kBlankLogoName, blank);
    const Bytes rco = MakeRco(layout::kRcoFileSize);

    const SessionReport report = UseProgram(
        {(deep / "r.exe").wstring(), L"", work_.wstring(), {rco_.wstring()}});

    ExpectOneBox(report, c.expected);
    const Bytes expected =
        c.expected == Outcome::kSuccess ? Patched(rco, blank) : rco;
    EXPECT_TRUE(SameBytes(ReadFile(rco_), expected));
  }
}

// Sparse files whose lengths a 32-bit count gets wrong: each is told by its
// length.
TEST_F(UiTest, HugeFilesAreToldByTheirLength) {
  for (const HugeFilesCase& c : kHugeFilesCases) {
    SCOPED_TRACE(testing::PrintToString(c));
    MakeSparseFile(app_ / layout::kBlankLogoName, c.blank);
    MakeSparseFile(rco_, c.rco);

    ExpectOneBox(Use({rco_.wstring()}), c.expected);
    EXPECT_EQ(FileSize(rco_), c.rco);
  }
}

// Folders laid under base until the path is length UTF-16 units long, each
// named in a script that takes three bytes a character in UTF-8.
fs::path Deepen(const fs::path& base, std::size_t length) {
  constexpr std::size_t kFolderChars = 40;
  fs::path deep = base;
  while (deep.wstring().size() + 1 < length) {
    const std::size_t room = length - deep.wstring().size() - 1;
    deep /= std::wstring(std::min(room, kFolderChars), L'\u30d5');
  }
  return deep;
}

std::size_t Utf8Bytes(const fs::path& path) {
  return static_cast<std::size_t>(WideCharToMultiByte(
      CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr)) - 1;
}

// Names outside any ANSI code page but UTF-8, and paths under MAX_PATH
// characters that take more than MAX_PATH bytes in UTF-8: the program, as
// its folder names it, and the RCO file, as typed into the dialog.
struct NamesCase {
  const char* name;
  const wchar_t* program_folder;  // under the test's folder
  std::size_t program_depth;      // blanklogo.bin's path this long; 0: not deep
  const wchar_t* rco_name;
  std::size_t rco_depth;          // the RCO file's path this long; 0: not deep
};
void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.name; }

class NamesTest : public UiTest,
                  public testing::WithParamInterface<NamesCase> {};

constexpr std::size_t kDeepPath = 250;  // under MAX_PATH, for Wine's dialog

TEST_P(NamesTest, PatchesTheFile) {
  const NamesCase& c = GetParam();
  fs::path folder = dir_ / c.program_folder;
  if (c.program_depth != 0) {
    folder = Deepen(folder, c.program_depth - sizeof layout::kBlankLogoName);
  }
  fs::path rco = dir_;
  if (c.rco_depth != 0) {
    rco = Deepen(rco, c.rco_depth - std::wcslen(c.rco_name) - 1);
  }
  rco /= c.rco_name;
  for (const fs::path& path : {folder / layout::kBlankLogoName, rco}) {
    ASSERT_LT(path.wstring().size(), layout::kMaxPathChars) << path;
  }
  if (c.program_depth != 0) {
    ASSERT_GT(Utf8Bytes(folder / layout::kBlankLogoName), layout::kMaxPathChars);
  }
  if (c.rco_depth != 0) {
    ASSERT_GT(Utf8Bytes(rco), layout::kMaxPathChars);
  }
  fs::create_directories(folder);
  fs::create_directories(rco.parent_path());
  fs::copy_file(g_program, folder / "RemoveLogo.exe");
  const Bytes blank = Pattern(100, 3);
  WriteFile(folder / layout::kBlankLogoName, blank);
  const Bytes original = Pattern(layout::kRcoFileSize, 11);
  WriteFile(rco, original);

  const SessionReport report =
      UseProgram({(folder / "RemoveLogo.exe").wstring(), L"",
                  work_.wstring(), {rco.wstring()}});

  ExpectOneBox(report, Outcome::kSuccess);
  EXPECT_TRUE(SameBytes(ReadFile(rco), Patched(original, blank)));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, NamesTest,
    testing::Values(
        NamesCase{"RcoFileNamedInAnotherScript", L"tool", 0,
                  L"\u30c6\u30fc\u30de \u2603.rco", 0},
        NamesCase{"ProgramInAFolderNamedInAnotherScript",
                  L"\u30c4\u30fc\u30eb \u2603", 0, L"theme.rco", 0},
        NamesCase{"RcoFileDeepInAnotherScript", L"tool", 0,
                  L"\u30c6\u30fc\u30de.rco", kDeepPath},
        NamesCase{"ProgramDeepInAnotherScript", L"tool", kDeepPath,
                  L"theme.rco", 0}),
    CaseName());

class PlantedDllTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(Plant(app_, "RemoveLogo.exe", MoreNames()));
  }

  void TearDown() override {
    Unplant("RemoveLogo.exe");
    UiTest::TearDown();
  }

  virtual std::vector<std::string> MoreNames() const { return {}; }

  // The dialog's own DLL comes from the system folder of the program's
  // kind: under WoW64 the 32-bit one, never the one beside it nor the
  // 64-bit one. Nor does any other module come from beside the program,
  // as Wine tells where it found each.
  void ExpectNoneLoaded() {
    const Bytes blank = MakeBlankLogo(100);
    const Bytes rco = MakeRco(layout::kRcoFileSize);
    testing::AssertionResult dialog_library =
        testing::AssertionFailure() << "the dialog never showed";
    const LoaderTrace trace;

    const SessionReport report = UseProgram(
        {(app_ / "RemoveLogo.exe").wstring(), L"", work_.wstring(),
         {rco_.wstring()}, [&](HWND window, const std::string& name) {
           if (name == "dialog") {
             dialog_library = FromTheSystemFolder(window, L"comdlg32.dll");
           }
         }});

    ExpectOneBox(report, Outcome::kSuccess);
    EXPECT_TRUE(SameBytes(ReadFile(rco_), Patched(rco, blank)));
    EXPECT_TRUE(NoneLoaded(app_));
    EXPECT_TRUE(trace.NothingElseFrom(app_ / "RemoveLogo.exe"));
    EXPECT_TRUE(dialog_library);
  }
};

// Whichever way the program's loader searches.
TEST_F(PlantedDllTest, NoneIsLoadedAndTheRunSucceeds) { ExpectNoneLoaded(); }

// Run only on the program as it is: on a loader with SetDefaultDllDirectories,
// as every Wine is, the search itself keeps to the system folder, and the
// program loads nothing ahead of need. Wine's dialog needs none of the DLLs
// that the record names.
using NewerLoaderTest = UiTest;

TEST_F(NewerLoaderTest, NothingIsLoadedAhead) {
  const Bytes rco = MakeRco(layout::kRcoFileSize);
  MakeBlankLogo(100);
  const LoaderTrace trace;

  ExpectOneBox(Use({rco_.wstring()}), Outcome::kSuccess);
  EXPECT_TRUE(trace.NoneOf(kNamedByTheRecord));
}

// Run only on the copy that runs as a loader without SetDefaultDllDirectories
// runs it. Wine resolves its own DLLs' delayed imports, as its uxtheme's of
// msimg32, by the search of such a loader, whatever the program set, where
// Windows keeps to what it set: beside a program that sets it, Wine alone
// would take msimg32 from there. On such a loader the program must have it
// in the process before the dialog.
class OlderLoaderTest : public PlantedDllTest {
 protected:
  std::vector<std::string> MoreNames() const override { return {"msimg32.dll"}; }
};

TEST_F(OlderLoaderTest, WhatWineLoadsByNameIsInTheProcessBefore) {
  ExpectNoneLoaded();
}

// As an installer leaves it: in Program Files, which on 64-bit Windows is
// "Program Files (x86)" for a 32-bit program, with its blank logo there
// alone.
TEST_F(UiTest, RunsFromProgramFiles) {
  ASSERT_TRUE(OnTheWindowsOfTheLane());
  const Bytes blank = MakeBlankLogo(100);
  const InstalledProgram installed(app_ / "RemoveLogo.exe",
                                   app_ / layout::kBlankLogoName);
  fs::remove(app_ / layout::kBlankLogoName);
  const Bytes rco = MakeRco(layout::kRcoFileSize);

  const SessionReport report = UseProgram(
      {installed.path().wstring(), L"", work_.wstring(), {rco_.wstring()}});

  ExpectOneBox(report, Outcome::kSuccess);
  EXPECT_TRUE(SameBytes(ReadFile(rco_), Patched(rco, blank)));
}

// Run by with-faulty-files, which made the folder before it started this
// process: theme.rco, its copy original.rco, and app/ with the program and
// its blank logo. The program picks theme.rco.
SessionReport UseInFaultFolder(const fs::path& dir) {
  return UseProgram({(dir / "app" / "RemoveLogo.exe").wstring(), L"",
                     dir.wstring(), {(dir / "theme.rco").wstring()}});
}

// Every write past some offset refused, as on a full disk.
TEST(WriteCutOffFault, ShowsTheFailedWriteAndKeepsTheRestOfTheFile) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  const SessionReport report = UseInFaultFolder(dir);

  ExpectOneBox(report, Outcome::kCannotWriteRco);
  EXPECT_TRUE(SameOutsideSlot(ReadFile(dir / "theme.rco"),
                              ReadFile(dir / "original.rco")));
}

// On a removable device that keeps what is written apart until it is
// flushed; with-faulty-files pulls it out once this process has ended and
// checks that theme.rco kept what the test saw in it.
TEST(ForgetfulDeviceFault, ASuccessIsFlushed) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";
  const Bytes blank = ReadFile(dir / "app" / layout::kBlankLogoName);

  const SessionReport report = UseInFaultFolder(dir);

  ExpectOneBox(report, Outcome::kSuccess);
  EXPECT_GE(FlushesOnDevice(), 1);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "theme.rco"),
                        Patched(ReadFile(dir / "original.rco"), blank)));
}

// Every flush fails, as on a card whose write-back failed.
TEST(FailingFlushFault, ShowsTheFailedWriteAndKeepsTheFile) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  const SessionReport report = UseInFaultFolder(dir);

  ExpectOneBox(report, Outcome::kCannotWriteRco);
  EXPECT_GE(FlushesOnDevice(), 1);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "theme.rco"),
                        ReadFile(dir / "original.rco")));
}

// On a device on which one file cannot be read whole: a read of it fails,
// or theme.rco reads longer or shorter than its length. with-faulty-files
// checks, once the device is pulled out, that theme.rco was not written.
TEST(UnreadableBlankLogoFault, IsToldAndTheFileIsNotWritten) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  ExpectOneBox(UseInFaultFolder(dir), Outcome::kCannotReadBlankLogo);
}

TEST(UnreadableRcoFault, IsToldAndTheFileIsNotWritten) {
  const fs::path dir = FaultFolder();
  if (dir.empty()) GTEST_SKIP() << "runs under with-faulty-files";

  ExpectOneBox(UseInFaultFolder(dir), Outcome::kCannotReadRco);
}

}  // namespace

// Wide, so that the program's path reaches the tests whatever its script.
int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_test PATH-TO-RemoveLogo.exe\n");
    return 2;
  }
  g_program = argv[1];
  return RunSelectedTests();
}
