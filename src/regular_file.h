#ifndef REMOVE_LOGO_REGULAR_FILE_H
#define REMOVE_LOGO_REGULAR_FILE_H

#include <cstddef>
#include <cstdint>

// What the job needs of a system's files, one file a system: windows/ and
// unix/. Only regular files are opened: a folder or a device (NUL, CON, a
// FIFO) would read as empty, wait for typing or a writer, or never end.

enum class Access { kRead, kPatch };

// handle is the system's own, kNotOpen when the file could not be opened.
struct RegularFile {
  std::intptr_t handle;
  std::int64_t length;  // as the system tells it, 64-bit everywhere
};
constexpr std::intptr_t kNotOpen = -1;

// Never waits: not on a FIFO's writer, not on a device.
RegularFile OpenRegularFile(const char* path, Access access);

// Reads up to size bytes on from where the last read ended: how many, 0 at
// the file's end, negative when the read failed.
std::int64_t ReadOn(const RegularFile& file, unsigned char* buffer,
                    std::size_t size);

// Writes size bytes at offset, then flushes them to the device. True only
// once the device has them, or the file system has no flush to offer.
bool WriteAndFlush(const RegularFile& file, std::int64_t offset,
                   const unsigned char* bytes, std::size_t size);

// False when the system reports the close failed, as NFS may for a write.
bool CloseRegularFile(const RegularFile& file);

#endif
