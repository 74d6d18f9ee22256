#!/usr/bin/env python3
"""Prints the glyphs of an X11 PCF font as Pillow's PCF reader gives them, each placed in a
WIDTH x HEIGHT cell the way X11 draws it: the font's ascent above the baseline, the left bearing
from the first column. One line per code the font numbers 0 to 255: the code, then the cell's
rows in hex, one byte per row, leftmost pixel in bit 7.

Usage: pcf_glyphs.py FONT.pcf[.gz] WIDTH HEIGHT
"""
import gzip
import io
import sys

from PIL import PcfFontFile


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    # The ISO 8859-1 decoding is the identity on 0 to 255, so codes are the font's own numbers.
    font = PcfFontFile.PcfFontFile(io.BytesIO(data), "iso8859-1")
    glyphs = [(code, g) for code, g in enumerate(font.glyph) if g is not None]
    # Pillow keeps no font ascent; every glyph's box is relative to the baseline (y down), and
    # the font's ascent is the tallest of them, as in the font's own accelerator table.
    ascent = max(-box[1] for _, (_, box, _, _) in glyphs)
    for code, (_, box, _, image) in glyphs:
        left, top = box[0], ascent + box[1]
        rows = [0] * height
        for y in range(image.size[1]):
            for x in range(image.size[0]):
                if image.getpixel((x, y)):
                    column, row = left + x, top + y
                    if not (0 <= column < width and 0 <= row < height):
                        sys.exit(f"{path}: glyph {code} does not fit {width} x {height}")
                    rows[row] |= 0x80 >> column
        print(code, bytes(rows).hex())


main()
