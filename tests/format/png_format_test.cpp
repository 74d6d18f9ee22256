// PNG sheets against Pillow: it must read ours as we drew them, and we must read the sheets it
// writes in every colour type as it drew them.
#include "format/png_format.h"

#include <gtest/gtest.h>

#include <string>

#include "psf_png_support.h"
#include "support/scratch_directory.h"

namespace kestrova {
namespace {

// Prints the sheet's size, then its glyph table in hex as Pillow sees it (ink: darker than
// mid-grey), or "uneven" when a scale x scale square is not all one colour.
constexpr const char* kSheetReader = R"(
import sys
from PIL import Image
path, width, height, scale = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
image = Image.open(path)
print(image.size[0], image.size[1])
pixels = image.convert("L").load()
ink = lambda x, y: pixels[x, y] < 128
table = bytearray()
for code in range(256):
    for row in range(height):
        byte = 0
        for bit in range(width):
            x = (code % 16 * width + bit) * scale
            y = (code // 16 * height + row) * scale
            square = {ink(x + i, y + j) for i in range(scale) for j in range(scale)}
            if len(square) != 1:
                sys.exit("uneven")
            byte |= (0x80 >> bit) if square.pop() else 0
        table.append(byte)
print(table.hex())
)";

// Draws the glyph table of a raw file as a sheet in one of Pillow's modes, with ink and paper
// just either side of mid-grey where the mode allows it. "Adam7" is 8-bit grey, interlaced,
// which Pillow does not write: its passes are laid out here.
constexpr const char* kSheetWriter = R"(
import struct, sys, zlib
from PIL import Image
table, height, scale, mode, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
data = open(table, "rb").read()
ink, paper = {
    "1": (0, 1), "L": (127, 128), "LA": ((0, 255), (0, 0)), "RGB": ((200, 0, 0), (255, 255, 200)),
    "RGBA": ((0, 0, 0, 255), (0, 0, 0, 0)), "P": (1, 0), "I;16": (0x7F00, 0x8000),
    "Adam7": (127, 128),
}[mode]
image = Image.new("L" if mode == "Adam7" else mode, (16 * 8 * scale, 16 * height * scale), paper)
if mode == "P":
    image.putpalette([250, 250, 250, 10, 10, 10])
for code in range(256):
    for row in range(height):
        for bit in range(8):
            if data[code * height + row] & (0x80 >> bit):
                for i in range(scale):
                    for j in range(scale):
                        image.putpixel(((code % 16 * 8 + bit) * scale + i,
                                        (code // 16 * height + row) * scale + j), ink)
if mode != "Adam7":
    image.save(out)
    sys.exit()
width, height = image.size
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]
data = b"".join(b"\0" + bytes(image.getpixel((x, y)) for x in range(x0, width, dx))
                for x0, y0, dx, dy in passes for y in range(y0, height, dy))
chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                            struct.pack(">I", zlib.crc32(kind + body)))
open(out, "wb").write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 1)) +
                      chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))
)";

std::string HexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

TEST(PngFormatTest, PillowReadsOurSheetsAndWeReadThemBackAtEveryHeightAndScale) {
  ScratchDirectory scratch;
  for (int height : {8, 14, 16}) {
    for (int scale : {1, 3}) {
      SCOPED_TRACE("height " + std::to_string(height) + " scale " + std::to_string(scale));
      BitmapFont font = EveryByteFont(height);
      PngResult png = FormatPng(font, scale);
      ASSERT_TRUE(png.Ok()) << png.error;
      WriteWholeFile("sheet.png", png.bytes);
      CommandResult pillow = RunPython(
          kSheetReader, "sheet.png 8 " + std::to_string(height) + " " + std::to_string(scale));
      ASSERT_EQ(pillow.status, 0) << pillow.output;
      EXPECT_EQ(pillow.output, std::to_string(128 * scale) + " " +
                                   std::to_string(16 * height * scale) + "\n" +
                                   HexOf(GlyphTable(font)) + "\n");

      ReadResult read = ParsePng(png.bytes);
      ASSERT_TRUE(read.Ok()) << read.error;
      EXPECT_EQ(read.font.width, 8);
      EXPECT_EQ(read.font.height, height);
      EXPECT_EQ(GlyphTable(read.font), GlyphTable(font));
    }
  }
}

TEST(PngFormatTest, ReadsSheetsOfEveryColourTypeAsPillowDrewThem) {
  ScratchDirectory scratch;
  BitmapFont font = EveryByteFont(14);
  WriteWholeFile("font.raw", GlyphTable(font));
  for (const char* mode : {"1", "L", "LA", "RGB", "RGBA", "P", "I;16", "Adam7"}) {
    SCOPED_TRACE(mode);
    CommandResult pillow =
        RunPython(kSheetWriter, std::string("font.raw 14 2 '") + mode + "' sheet.png");
    ASSERT_EQ(pillow.status, 0) << pillow.output;
    ReadResult read = ParsePng(ReadWholeFile("sheet.png"));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.height, 14);
    EXPECT_EQ(GlyphTable(read.font), GlyphTable(font));
  }
}

TEST(PngFormatTest, RefusesScalesOutOfRange) {
  for (int scale : {0, -1, kMaxPngScale + 1}) {
    PngResult png = FormatPng(EveryByteFont(8), scale);
    EXPECT_NE(png.error.find("out of range"), std::string::npos) << scale;
    EXPECT_TRUE(png.bytes.empty());
  }
}

}  // namespace
}  // namespace kestrova
