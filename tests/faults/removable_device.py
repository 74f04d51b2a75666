#!/usr/bin/python3
"""A removable device of the tests' own: a FUSE file system over a folder
that keeps each file's written bytes apart until that file is flushed
(fsync or fdatasync), and shows the faults a file on a card or a network
share can show while it is read or closed. Closing a file flushes nothing,
so unmounting it, as pulling a card out, leaves only what was flushed.
Each flush is logged.

  removable_device.py MODE FOLDER MOUNT_POINT LOG [FILE [OFFSET]]

MODE is
  forgets       a flush puts the file's bytes on the device;
  flush-fails   every flush fails with EIO and drops what was held, as a
                card whose write-back failed;
  cannot-flush  writes go straight through and every flush is refused with
                EINVAL, as on a file system with nothing to flush;
  flush-unsupported
                the same, refused with ENOTSUP, as another such system
                refuses it;
  close-fails   as forgets, but closing a file that was written fails with
                EIO, as a network file system tells a write it could not
                make only then;
  read-fails    a read of FILE that reaches OFFSET fails with EIO, as over
                a bad block;
  grows, shrinks
                FILE is told at its length but reads longer or shorter, as
                a file that another program changed once it was opened.
FILE is named from the device's top, such as app/blanklogo.bin. In the
last three, writes go straight through: whatever a program writes stays.
Runs until it is unmounted.
"""
import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations

MODES = ("forgets", "flush-fails", "cannot-flush", "flush-unsupported", "close-fails",
         "read-fails", "grows", "shrinks")
# The modes that fault one file's reads, and need it named.
READ_FAULTS = ("read-fails", "grows", "shrinks")
# How much longer or shorter a file reads than it is told.
CHANGED_BY = 100


class RemovableDevice(Operations):
    def __init__(self, mode, folder, log, faulty=None, offset=0):
        self.mode = mode
        self.folder = folder
        self.log = log
        self.faulty = faulty
        self.offset = offset
        # path -> the file's whole bytes as written, not yet on the device
        self.held = {}
        self.handles = 0
        # Handles written through since they were opened.
        self.written = set()

    def init(self, path):
        # Mounted: whoever plugged it in waits for this line, and reads
        # no other.
        print("plugged in", flush=True)
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())

    def _real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def _note(self, line):
        self.log.write(line + "\n")
        self.log.flush()

    def _on_device(self, path):
        with open(self._real(path), "rb") as file:
            return bytearray(file.read())

    def _held(self, path):
        if path not in self.held:
            self.held[path] = self._on_device(path)
        return self.held[path]

    def _passes_through(self):
        return self.mode in ("cannot-flush", "flush-unsupported") or self.mode in READ_FAULTS

    def getattr(self, path, fh=None):
        try:
            status = os.lstat(self._real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        attributes = {key: getattr(status, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size",
            "st_atime", "st_mtime", "st_ctime")}
        if path in self.held:
            attributes["st_size"] = len(self.held[path])
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def statfs(self, path):
        status = os.statvfs(self._real(path))
        return {key: getattr(status, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
            "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}

    def access(self, path, amode):
        if not os.access(self._real(path), amode):
            raise FuseOSError(errno.EACCES)

    def _new_handle(self):
        self.handles += 1
        return self.handles

    def open(self, path, flags):
        if not os.path.exists(self._real(path)):
            raise FuseOSError(errno.ENOENT)
        return self._new_handle()

    def create(self, path, mode, fi=None):
        os.close(os.open(self._real(path), os.O_WRONLY | os.O_CREAT, mode))
        return self._new_handle()

    def read(self, path, size, offset, fh):
        if path in self.held:
            return bytes(self.held[path][offset:offset + size])
        with open(self._real(path), "rb") as file:
            contents = file.read()
        if path == self.faulty:
            if self.mode == "read-fails" and offset <= self.offset < offset + size:
                raise FuseOSError(errno.EIO)
            if self.mode == "grows":
                contents += bytes(CHANGED_BY)
            if self.mode == "shrinks":
                contents = contents[:-CHANGED_BY]
        return contents[offset:offset + size]

    def write(self, path, data, offset, fh):
        self.written.add(fh)
        if self._passes_through():
            with open(self._real(path), "r+b") as file:
                file.seek(offset)
                file.write(data)
            return len(data)
        held = self._held(path)
        if offset > len(held):
            held.extend(bytes(offset - len(held)))
        held[offset:offset + len(data)] = data
        return len(data)

    def truncate(self, path, length, fh=None):
        if self._passes_through():
            os.truncate(self._real(path), length)
            return
        held = self._held(path)
        del held[length:]
        held.extend(bytes(length - len(held)))

    def fsync(self, path, datasync, fh):
        self._note("flush " + path)
        if self.mode == "cannot-flush":
            raise FuseOSError(errno.EINVAL)
        if self.mode == "flush-unsupported":
            raise FuseOSError(errno.ENOTSUP)
        held = self.held.pop(path, None)
        if self.mode == "flush-fails":
            raise FuseOSError(errno.EIO)
        if held is not None:
            with open(self._real(path), "r+b") as file:
                file.write(held)
                file.truncate()
        return 0

    def flush(self, path, fh):
        if self.mode == "close-fails" and fh in self.written:
            self.written.discard(fh)
            raise FuseOSError(errno.EIO)
        return 0

    def release(self, path, fh):
        self.written.discard(fh)
        return 0

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        self.held.pop(path, None)
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))
        if old in self.held:
            self.held[new] = self.held.pop(old)


def main():
    arguments = sys.argv[1:]
    mode = arguments[0] if arguments else None
    wanted = 4 + (mode == "read-fails") + (mode in READ_FAULTS)
    if mode not in MODES or len(arguments) != wanted:
        sys.exit(__doc__)
    folder, mount_point, log_path = arguments[1:4]
    faulty = "/" + arguments[4] if mode in READ_FAULTS else None
    offset = int(arguments[5]) if mode == "read-fails" else 0
    with open(log_path, "a") as log:
        # Every read and write reaches this process, so that nothing the
        # system caches hides what the device holds. Mounted by root, it
        # serves the user that a program under test runs as too; a user's
        # mount may serve only that user.
        device = RemovableDevice(mode, os.path.abspath(folder), log, faulty,
                                 offset)
        FUSE(device, mount_point,
             foreground=True, nothreads=True, direct_io=True,
             attr_timeout=0, entry_timeout=0, negative_timeout=0,
             allow_other=os.geteuid() == 0)


if __name__ == "__main__":
    main()
