#!/usr/bin/python3
"""Prints the glyphs of a BDF or PCF font (.gz too) as Pillow reads them, each placed in the font's
cell by Pillow's own metrics (as wide as the widest advance): one line per code 0 to 255, its rows
in hex from the top, each row's bytes leftmost pixel first, or "-" for a code the font lacks. An
oracle for the converter's tests."""
import gzip
import sys

from PIL import BdfFontFile, PcfFontFile

path = sys.argv[1]
opener = gzip.open if path.endswith(".gz") else open
with opener(path, "rb") as fp:
    reader = PcfFontFile.PcfFontFile if ".pcf" in path else BdfFontFile.BdfFontFile
    font = reader(fp)

glyphs = [glyph for glyph in font.glyph if glyph]
ascent = max(-glyph[1][1] for glyph in glyphs)
height = ascent + max(glyph[1][3] for glyph in glyphs)
width = max(glyph[0][0] for glyph in glyphs)
row_bytes = (width + 7) // 8
for code in range(256):
    glyph = font.glyph[code]
    if not glyph:
        print("-")
        continue
    _, (left, top, _, _), _, image = glyph
    rows = [0] * height
    for y in range(image.size[1]):
        for x in range(image.size[0]):
            if image.getpixel((x, y)):
                rows[ascent + top + y] |= 1 << (row_bytes * 8 - 1 - (left + x))
    print("".join("%0*X" % (row_bytes * 2, row) for row in rows))
