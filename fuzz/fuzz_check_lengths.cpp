// The length checks on any two 64-bit lengths, and the patch behind them:
// it writes only the slot of an RCO file whose lengths passed, and nothing
// at all otherwise. The first 16 bytes are the lengths, the rest the blank
// logo's bytes.
#include "blank_logo.h"
#include "rco_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::int64_t Length(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return static_cast<std::int64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  const std::int64_t blank_length = Length(data);
  const std::int64_t rco_length = Length(data + 8);
  const Outcome blank = CheckBlankLogoLength(blank_length);
  const Outcome rco = CheckRcoLength(rco_length);
  const Outcome both = CheckLengths(blank_length, rco_length);
  if (both != (blank != Outcome::kSuccess ? blank : rco)) {
    Fail("CheckLengths disagrees with the checks of each file, blank logo first");
  }
  if ((blank == Outcome::kSuccess) != (blank_length >= 0 && blank_length <= layout::kLogoSlotSize)) {
    Fail("the blank logo's check passes another length than 0 to the slot's");
  }
  if ((rco == Outcome::kSuccess) != (rco_length == layout::kRcoFileSize)) {
    Fail("the RCO file's check passes another length than the layout's");
  }

  // Buffers exactly as long as the lengths that passed, else of one byte:
  // a byte touched past them is a sanitizer report.
  const bool passed = both == Outcome::kSuccess;
  std::vector<unsigned char> blank_logo(passed ? static_cast<std::size_t>(blank_length) : 1);
  for (std::size_t i = 0; i < blank_logo.size(); ++i) {
    blank_logo[i] = 16 + i < size ? data[16 + i] : 0xFF;
  }
  std::vector<unsigned char> file(passed ? layout::kRcoFileSize : 1, 0xA5);
  const std::vector<unsigned char> before = file;
  if (RemoveLogoFromBytes(blank_logo.data(), blank_length, file.data(), rco_length) != both) {
    Fail("RemoveLogoFromBytes tells another outcome than CheckLengths");
  }
  if (!passed) {
    if (file != before) Fail("a failed check changed the file");
    return 0;
  }
  const auto slot = file.begin() + layout::kLogoSlotOffset;
  const auto slot_end = slot + layout::kLogoSlotSize;
  const auto blank_end = slot + blank_length;
  if (!std::equal(file.begin(), slot, before.begin()) ||
      !std::equal(slot_end, file.end(), before.begin() + (slot_end - file.begin())) ||
      !std::equal(slot, blank_end, blank_logo.begin()) ||
      !std::all_of(blank_end, slot_end, [](unsigned char byte) { return byte == 0; })) {
    Fail("the patch is not the blank logo, then zeros, in the slot alone");
  }
  return 0;
}
