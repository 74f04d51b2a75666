#include "test_files.h"

#include "blank_logo.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<unsigned char>(1 + (i * 7 + seed) % 255);
  }
  return bytes;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

#ifdef _WIN32
void MakeSparseFile(const fs::path& path, std::uintmax_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != 0 &&
                     SetEndOfFile(file) != 0;
  CloseHandle(file);
  ASSERT_TRUE(sized) << path;
}

std::uintmax_t FileSize(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) == 0) {
    ADD_FAILURE() << "no size for " << path;
    return 0;
  }
  return (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}
#else
void MakeSparseFile(const fs::path& path, std::uintmax_t size) {
  { std::ofstream create(path, std::ios::binary); }
  fs::resize_file(path, size);
}

std::uintmax_t FileSize(const fs::path& path) { return fs::file_size(path); }
#endif

namespace {
constexpr std::uintmax_t kFourGiB = std::uintmax_t{1} << 32;
}  // namespace

const HugeFilesCase kHugeFilesCases[5] = {
    {100, 3 * (kFourGiB / 4), Outcome::kRcoSizeMismatch},
    {100, kFourGiB, Outcome::kRcoSizeMismatch},
    {100, kFourGiB + layout::kRcoFileSize, Outcome::kRcoSizeMismatch},
    {kFourGiB, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
    {kFourGiB + 100, layout::kRcoFileSize, Outcome::kBlankLogoTooLong},
};

void PrintTo(const HugeFilesCase& c, std::ostream* out) {
  *out << "blank logo of " << c.blank << " bytes, RCO file of " << c.rco;
}

Bytes Patched(Bytes rco, const Bytes& blank) {
  std::fill_n(rco.begin() + layout::kLogoSlotOffset, layout::kLogoSlotSize, 0);
  std::copy(blank.begin(), blank.end(), rco.begin() + layout::kLogoSlotOffset);
  return rco;
}

testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure() << "length " << actual.size()
                                       << ", expected " << expected.size();
  }
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (diff.first == actual.end()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "first difference at offset " << (diff.first - actual.begin())
         << ": " << int{*diff.first} << ", expected " << int{*diff.second};
}

testing::AssertionResult SameOutsideSlot(const Bytes& actual,
                                         const Bytes& original) {
  if (actual.size() != original.size()) return SameBytes(actual, original);
  // The original's slot laid over the actual bytes leaves only what lies
  // outside it to differ.
  Bytes masked = actual;
  const auto slot = original.begin() + layout::kLogoSlotOffset;
  std::copy(slot, slot + layout::kLogoSlotSize, masked.begin() + layout::kLogoSlotOffset);
  return SameBytes(masked, original);
}

namespace {

// Wide on Windows: the narrow environment holds only the system's code
// page, and a build folder may be named in any script.
fs::path PathFromEnvironment(const char* name) {
#ifdef _WIN32
  const std::string narrow = name;
  const wchar_t* path = _wgetenv(std::wstring(narrow.begin(), narrow.end()).c_str());
#else
  const char* path = std::getenv(name);
#endif
  return path != nullptr ? fs::path(path).make_preferred() : fs::path();
}

}  // namespace

fs::path FaultFolder() { return PathFromEnvironment("FAULT_FOLDER"); }

int FlushesOnDevice() {
  std::ifstream log(PathFromEnvironment("DEVICE_LOG"));
  EXPECT_TRUE(log.is_open()) << "runs on with-faulty-files' device";
  int flushes = 0;
  for (std::string line; std::getline(log, line);) ++flushes;
  return flushes;
}

void FolderTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" +
                     info->name() + "-" + std::to_string(std::random_device{}());
  std::replace(name.begin(), name.end(), '/', '-');
  dir_ = fs::temp_directory_path() / name;
  fs::create_directories(dir_);
}

void FolderTest::TearDown() {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all,
                    fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ignored);
}
