#ifndef REMOVE_LOGO_TEST_FILES_H
#define REMOVE_LOGO_TEST_FILES_H

#include <gtest/gtest.h>

#include "blank_logo.h"
#include "patience.h"
#include "selected_tests.h"
#include "rco_layout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Never zero, so a zero byte in the slot can only come from the patch.
Bytes Pattern(std::size_t size, unsigned seed);

void WriteFile(const fs::path& path, const Bytes& bytes);
Bytes ReadFile(const fs::path& path);

// A file of size bytes, all zero, that takes no room on disk, and a file's
// size: both past what the 32-bit C runtime's own calls hold.
void MakeSparseFile(const fs::path& path, std::uintmax_t size);
std::uintmax_t FileSize(const fs::path& path);

// Lengths past what 32 bits hold, made as sparse files, and what each pair
// must give: a 32-bit count would call some unreadable and wrap others onto
// accepted lengths.
struct HugeFilesCase {
  std::uintmax_t blank;
  std::uintmax_t rco;
  Outcome expected;
};
extern const HugeFilesCase kHugeFilesCases[5];
void PrintTo(const HugeFilesCase& c, std::ostream* out);

// What a patch must leave: the input with its slot zeroed, then the blank
// logo copied to the slot's start.
Bytes Patched(Bytes rco, const Bytes& blank);

// Names the first difference instead of printing both files.
testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected);

// For a write cut off inside the slot: the length and every byte outside the
// slot are the original's.
testing::AssertionResult SameOutsideSlot(const Bytes& actual,
                                         const Bytes& original);

// The folder that with-faulty-files made before it started this process,
// as Windows names it; empty when the process runs without it.
fs::path FaultFolder();

// How many flushes the device of with-faulty-files has been asked for.
int FlushesOnDevice();

// A fresh folder for each test, removed afterwards.
class FolderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Names each parameterised test after its case.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

#endif
