#!/usr/bin/env python3
"""Prints how many colours the PNG file named holds (8-bit RGB or RGBA),
or fails with what is wrong with it."""
import struct
import sys
import zlib


def paeth(left, up, up_left):
    estimate = left + up - up_left
    nearest = min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up),
                  (abs(estimate - up_left), 2, up_left))
    return nearest[2]


def rows(width, height, channels, data):
    stride = width * channels
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind, row = data[at], bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up_left = previous[i - channels] if i >= channels else 0
            guess = (0, left, previous[i], (left + previous[i]) // 2,
                     paeth(left, previous[i], up_left))[kind]
            row[i] = (row[i] + guess) & 0xFF
        yield row
        previous = row


def main(path):
    with open(path, "rb") as file:
        png = file.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type = header[:4]
    channels = {2: 3, 6: 4}.get(colour_type)
    if depth != 8 or channels is None:
        sys.exit(f"{path}: not 8-bit RGB or RGBA")
    data = zlib.decompress(idat)
    colours = set()
    for row in rows(width, height, channels, data):
        colours.update(bytes(row[i:i + 3]) for i in range(0, len(row), channels))
    print(len(colours))


main(sys.argv[1])
