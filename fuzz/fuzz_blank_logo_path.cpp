// The blank logo's path from any program path, into a buffer of any size:
// the first byte picks the separator, the next two the buffer's size, the
// rest is the program's path.
#include "blank_logo.h"
#include "rco_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "BlankLogoPath: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char separator = (data[0] & 1) != 0 ? '\\' : '/';
  const std::size_t out_size = (data[1] | std::size_t{data[2]} << 8) % 1024;
  const std::string exe_path(reinterpret_cast<const char*>(data + 3),
                             strnlen(reinterpret_cast<const char*>(data + 3), size - 3));
  // Exactly out_size bytes: a byte written past them is a sanitizer report.
  const auto out = std::make_unique<char[]>(out_size);
  const bool made = BlankLogoPath(exe_path.c_str(), separator, out.get(), out_size);

  const std::size_t last = exe_path.rfind(separator);
  if (last == std::string::npos) {
    if (made) Fail("made a path from one without a separator");
    return 0;
  }
  const std::string expected = exe_path.substr(0, last + 1) + layout::kBlankLogoName;
  if (made != (expected.size() < out_size)) {
    Fail(made ? "made a path that does not fit" : "refused a path that fits");
  }
  if (made && std::memcmp(out.get(), expected.c_str(), expected.size() + 1) != 0) {
    Fail("made another path than the folder's followed by blanklogo.bin");
  }
  return 0;
}
