#!/usr/bin/python3
"""A removable device that forgets: a FUSE file system over a folder that
keeps each file's written bytes apart until that file is flushed (fsync or
fdatasync). Closing a file flushes nothing, so unmounting it, as pulling
a card out, leaves only what was flushed. Each flush is logged.

  forgetful_device.py MODE FOLDER MOUNT_POINT LOG

MODE is forgets: a flush puts the file's bytes on the device; flush-fails:
every flush fails with EIO and drops what was held, as a card whose
write-back failed; cannot-flush: writes go straight through and every
flush is refused with EINVAL, as on a file system with nothing to flush.
Runs until it is unmounted.
"""
import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations

MODES = ("forgets", "flush-fails", "cannot-flush")


class ForgetfulDevice(Operations):
    def __init__(self, mode, folder, log):
        self.mode = mode
        self.folder = folder
        self.log = log
        # path -> the file's whole bytes as written, not yet on the device
        self.held = {}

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
        return self.mode == "cannot-flush"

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

    def open(self, path, flags):
        if not os.path.exists(self._real(path)):
            raise FuseOSError(errno.ENOENT)
        return 0

    def create(self, path, mode, fi=None):
        os.close(os.open(self._real(path), os.O_WRONLY | os.O_CREAT, mode))
        return 0

    def read(self, path, size, offset, fh):
        if path in self.held:
            return bytes(self.held[path][offset:offset + size])
        with open(self._real(path), "rb") as file:
            file.seek(offset)
            return file.read(size)

    def write(self, path, data, offset, fh):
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
        held = self.held.pop(path, None)
        if self.mode == "flush-fails":
            raise FuseOSError(errno.EIO)
        if held is not None:
            with open(self._real(path), "r+b") as file:
                file.write(held)
                file.truncate()
        return 0

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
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
    if len(sys.argv) != 5 or sys.argv[1] not in MODES:
        sys.exit(__doc__)
    mode, folder, mount_point, log_path = sys.argv[1:]
    with open(log_path, "a") as log:
        # Every read and write reaches this process, so that nothing the
        # system caches hides what the device holds. Mounted by root, it
        # serves the user that a program under test runs as too; a user's
        # mount may serve only that user.
        FUSE(ForgetfulDevice(mode, os.path.abspath(folder), log), mount_point,
             foreground=True, nothreads=True, direct_io=True,
             attr_timeout=0, entry_timeout=0, negative_timeout=0,
             allow_other=os.geteuid() == 0)


if __name__ == "__main__":
    main()
