// Files on POSIX systems, through their own calls: the reads the job asks
// for, one write for the slot, one flush.
#include "regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) >= sizeof(std::int64_t),
              "file lengths need a 64-bit off_t");

namespace {

constexpr RegularFile kNoFile = {kNotOpen, -1};

int Descriptor(const RegularFile& file) {
  return static_cast<int>(file.handle);
}

// The device's own confirmation: the system's cache is not the card.
int FlushToDevice(int fd) {
#ifdef __APPLE__
  // fsync leaves the bytes in the drive's cache there; some file systems
  // refuse the full flush.
  if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
  return fsync(fd);
#elif defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
  return fdatasync(fd);
#else
  return fsync(fd);
#endif
}

}  // namespace

RegularFile OpenRegularFile(const char* path, Access access) {
  const int mode = access == Access::kPatch ? O_RDWR : O_RDONLY;
  // Without waiting, so that a FIFO can be turned down.
  const int fd = open(path, mode | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return kNoFile;
  }
  return {fd, status.st_size};
}

std::int64_t ReadOn(const RegularFile& file, unsigned char* buffer,
                    std::size_t size) {
  for (;;) {
    const ssize_t read_now = read(Descriptor(file), buffer, size);
    if (read_now >= 0 || errno != EINTR) return read_now;
  }
}

bool WriteAndFlush(const RegularFile& file, std::int64_t offset,
                   const unsigned char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t written_now =
        pwrite(Descriptor(file), bytes + written, size - written,
               static_cast<off_t>(offset) + static_cast<off_t>(written));
    if (written_now < 0 && errno == EINTR) continue;
    if (written_now <= 0) return false;
    written += static_cast<std::size_t>(written_now);
  }
  for (;;) {
    if (FlushToDevice(Descriptor(file)) == 0) return true;
    if (errno == EINTR) continue;
    // A file system with no flush at all: the write stands as the system
    // took it, and there is nothing more to wait for.
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
  }
}

bool CloseRegularFile(const RegularFile& file) {
  return close(Descriptor(file)) == 0;
}
