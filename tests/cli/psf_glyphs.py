#!/usr/bin/python3
"""Prints the first 256 glyphs of each font named, read with gzip and struct only: one line per
argument of its width, height and glyph bytes in hex, the bits past the width of each row
cleared. An argument is a PSF1 or PSF2 file (gzip-compressed too), or WIDTHxHEIGHT:PATH for a raw
font of that cell. An oracle for the converter's tests."""
import gzip
import struct
import sys


def psf(path):
    data = open(path, "rb").read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        return 8, data[3], 4, data
    if data[:4] == b"\x72\xb5\x4a\x86":
        start, _, _, _, height, width = struct.unpack("<6I", data[8:32])
        return width, height, start, data
    raise SystemExit(path + ": not a PSF font")


def raw(argument):
    shape, path = argument.split(":", 1)
    width, height = (int(side) for side in shape.split("x"))
    return width, height, 0, open(path, "rb").read()


for argument in sys.argv[1:]:
    width, height, start, data = raw(argument) if ":" in argument else psf(argument)
    row = (width + 7) // 8
    glyphs = bytearray(data[start:start + 256 * height * row])
    for end in range(row, len(glyphs) + 1, row):
        glyphs[end - 1] &= (0xFF << (row * 8 - width)) & 0xFF
    print(width, height, glyphs.hex())
