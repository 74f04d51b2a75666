#!/usr/bin/env python3
"""Tells whether a published Windows program, its signature removed
(osslsigncode remove-signature), holds the bytes of the one rebuilt from
the source: it must, but for the PE header's checksum and the zero bytes
of padding that a signature needs at the end of the file, where it is
aligned to 8 bytes.

  unsigned_same.py PUBLISHED_UNSIGNED REBUILT
"""
import struct
import sys

ALIGNMENT = 8


def without_checksum(data):
    # The checksum field of the optional header, after the PE signature
    # and the file header.
    header = struct.unpack_from("<I", data, 0x3C)[0]
    checksum = header + 4 + 20 + 64
    return data[:checksum] + b"\0\0\0\0" + data[checksum + 4:]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as file:
        published = without_checksum(file.read())
    with open(sys.argv[2], "rb") as file:
        rebuilt = without_checksum(file.read())
    shorter = min(len(published), len(rebuilt))
    longer = published if len(published) > len(rebuilt) else rebuilt
    for offset in range(shorter):
        if published[offset] != rebuilt[offset]:
            sys.exit(f"they differ at byte {offset}")
    if len(longer) - shorter >= ALIGNMENT or longer[shorter:].strip(b"\0"):
        sys.exit(f"they differ past byte {shorter}, beyond any padding")
    print("the same, but for the header's checksum and the padding")


if __name__ == "__main__":
    main()
