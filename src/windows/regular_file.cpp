// Files on Windows, through its own calls: the reads the job asks for, one
// write for the slot, one flush. Paths are in the ANSI code page, UTF-8
// under the programs' manifest.
#include "regular_file.h"

#include <windows.h>

namespace {

constexpr RegularFile kNoFile = {kNotOpen, -1};
// What the C runtime's fopen shares: others may go on reading and writing.
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The most that one ReadFile or WriteFile moves.
constexpr std::size_t kMaxMove = 0x7fffffff;

HANDLE Handle(const RegularFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

DWORD Move(std::size_t size) {
  return static_cast<DWORD>(size < kMaxMove ? size : kMaxMove);
}

}  // namespace

RegularFile OpenRegularFile(const char* path, Access access) {
  const DWORD wanted =
      access == Access::kPatch ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE handle = CreateFileA(path, wanted, kShared, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  // A folder does not open without backup semantics; NUL and CON open as
  // character devices, and a pipe as a pipe.
  LARGE_INTEGER length;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileSizeEx(handle, &length) == 0) {
    CloseHandle(handle);
    return kNoFile;
  }
  return {reinterpret_cast<std::intptr_t>(handle), length.QuadPart};
}

std::int64_t ReadOn(const RegularFile& file, unsigned char* buffer,
                    std::size_t size) {
  DWORD read_now = 0;
  if (ReadFile(Handle(file), buffer, Move(size), &read_now, nullptr) == 0) {
    return -1;
  }
  return read_now;
}

bool WriteAndFlush(const RegularFile& file, std::int64_t offset,
                   const unsigned char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    // The offset goes with the write itself: no seek to keep track of.
    const auto at = static_cast<ULONGLONG>(offset) + written;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD written_now = 0;
    if (WriteFile(Handle(file), bytes + written, Move(size - written),
                  &written_now, &position) == 0 ||
        written_now == 0) {
      return false;
    }
    written += written_now;
  }
  // The system's cache is not the card: the device must confirm.
  return FlushFileBuffers(Handle(file)) != 0;
}

bool CloseRegularFile(const RegularFile& file) {
  return CloseHandle(Handle(file)) != 0;
}
