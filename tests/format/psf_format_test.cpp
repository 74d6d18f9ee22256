// PSF and gzip against the console fonts Debian ships, an independent reading of them, and
// kbd's own tool for the Unicode table.
#include "format/psf_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "format/editor_font.h"
#include "format/gzip_stream.h"
#include "psf_png_support.h"
#include "support/scratch_directory.h"

namespace kestrova {
namespace {

// Reads every console font with gzip and struct only: one line per font of its path, width,
// height, glyph count and the bytes of its first 256 glyphs in hex, the bits past the width of
// each row cleared.
constexpr const char* kConsoleFontOracle = R"(
import glob, gzip, struct
for path in sorted(glob.glob("/usr/share/consolefonts/*.psf*")):
    data = open(path, "rb").read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        width, height, count, start = 8, data[3], 512 if data[2] & 1 else 256, 4
    elif data[:4] == b"\x72\xb5\x4a\x86":
        start, _, count, _, height, width = struct.unpack("<6I", data[8:32])
    else:
        continue
    row = (width + 7) // 8
    glyphs = bytearray(data[start:start + min(count, 256) * height * row])
    for end in range(row, len(glyphs) + 1, row):
        glyphs[end - 1] &= (0xFF << (row * 8 - width)) & 0xFF
    print(path, width, height, count, glyphs.hex())
)";

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Every console font, whatever its cell, reads as the independent reading has it: its first 256
// glyphs, the rest counted; and writes back to the same glyphs.
TEST(PsfFormatTest, ConsoleFontsReadAsTheirOwnBytesAndWriteBackIdentically) {
  CommandResult oracle = RunPython(kConsoleFontOracle);
  ASSERT_EQ(oracle.status, 0);
  std::istringstream lines(oracle.output);
  int fonts = 0;
  int wide = 0;
  std::string path;
  for (int width, height, count; lines >> path >> width >> height >> count;) {
    std::string expected;
    lines >> expected;
    SCOPED_TRACE(path);
    ReadResult read = ParsePsf(ReadWholeFile(path));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, width);
    EXPECT_EQ(read.font.height, height);
    ASSERT_EQ(read.font.glyphs.size(), static_cast<std::size_t>(std::min(count, 256)));
    std::vector<std::string> notices;
    if (count > 256) notices.push_back(CodesLeftOutNotice(count - 256u));
    EXPECT_EQ(read.notices, notices);
    std::string glyphs;
    for (const auto& [code, glyph] : read.font.glyphs) glyphs += Hex(glyph);
    EXPECT_EQ(glyphs, expected);

    ReadResult again = ParsePsf(FormatPsf(read.font, CodePage::Cp437));
    ASSERT_TRUE(again.Ok()) << again.error;
    EXPECT_EQ(again.font.width, width);
    EXPECT_EQ(again.font.height, height);
    EXPECT_EQ(again.font.glyphs, read.font.glyphs);
    ++fonts;
    wide += width > 8;
  }
  // console-setup-linux ships 457 fonts, 512-glyph ones and over two hundred wider than 8 among
  // them.
  EXPECT_GT(fonts, 400);
  EXPECT_GT(wide, 200);
}

TEST(PsfFormatTest, RoundTripsEveryByteAtEveryHeightPlainAndCompressed) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    BitmapFont font = EveryByteFont(height);
    std::string psf = FormatPsf(font, CodePage::Cp437);
    GzipResult compressed = DeflateGzip(psf);
    ASSERT_TRUE(compressed.Ok()) << compressed.error;
    EXPECT_LT(compressed.bytes.size(), psf.size());
    // gzip -d reads members one after another as one stream; so must we.
    std::string members =
        DeflateGzip(psf.substr(0, 1000)).bytes + DeflateGzip(psf.substr(1000)).bytes;
    for (const std::string& bytes : {psf, compressed.bytes, members}) {
      ReadResult read = ParsePsf(bytes);
      ASSERT_TRUE(read.Ok()) << read.error;
      EXPECT_EQ(read.font.width, 8);
      EXPECT_EQ(read.font.height, height);
      EXPECT_EQ(GlyphTable(read.font), GlyphTable(font));
      EXPECT_EQ(read.font.glyphs.size(), 256u);
    }
  }
}

// A PSF2 of 65,536 glyphs, each numbered in its first bytes, plain and compressed: the first 256
// are read and the rest counted; the compressed one is inflated only as far as it is kept.
TEST(PsfFormatTest, AFontOfManyGlyphsGivesItsFirst256) {
  BitmapFont numbered = EveryByteFont(16);
  std::string psf = FormatPsf(numbered, CodePage::Cp437).substr(0, 32 + 256 * 16);
  for (std::uint32_t code = 256; code < 65536; ++code) {
    std::string glyph(16, '\0');
    glyph[0] = static_cast<char>(code >> 8);
    glyph[1] = static_cast<char>(code);
    psf += glyph;
  }
  psf.replace(16, 4, std::string("\x00\x00\x01\x00", 4));  // the glyph count, 65,536
  const std::string compressed = DeflateGzip(psf).bytes;
  for (const std::string& bytes : {psf, compressed}) {
    ReadResult read = ParsePsf(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.glyphs, numbered.glyphs);
    EXPECT_EQ(read.notices, std::vector<std::string>{CodesLeftOutNotice(65280)});
  }
  GzipResult head = InflateGzip(compressed, psf.size(), 4096);
  ASSERT_TRUE(head.Ok()) << head.error;
  EXPECT_EQ(head.bytes, psf.substr(0, 4096));
  EXPECT_EQ(head.inflatedSize, psf.size());
}

// PSF1 is 8 pixels wide at any height, 256 or 512 glyphs.
TEST(PsfFormatTest, Psf1OfEveryHeightReads) {
  for (int height : {1, 7, 13, 32}) {
    for (bool glyphs512 : {false, true}) {
      SCOPED_TRACE(std::to_string(height) + (glyphs512 ? " 512" : " 256"));
      BitmapFont font = EveryByteFont(height);
      std::string psf = {'\x36', '\x04', glyphs512 ? '\x01' : '\x00', static_cast<char>(height)};
      psf += GlyphTable(font);
      if (glyphs512) psf += std::string(256u * static_cast<std::size_t>(height), '\x5A');
      ReadResult read = ParsePsf(psf);
      ASSERT_TRUE(read.Ok()) << read.error;
      EXPECT_EQ(read.font.width, 8);
      EXPECT_EQ(read.font.glyphs, font.glyphs);
      EXPECT_EQ(read.notices.size(), glyphs512 ? 1u : 0u);
    }
  }
}

TEST(PsfFormatTest, MissingCodesAreWrittenBlank) {
  BitmapFont font{8, 8, {{65, std::vector<std::uint8_t>(8, 0xFF)}}};
  ReadResult read = ParsePsf(FormatPsf(font, CodePage::Cp437));
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(GlyphTable(read.font), GlyphTable(font));
}

TEST(PsfFormatTest, WiderCellsKeepTheirRowBytesAndLoseTheBitsPastTheWidth) {
  BitmapFont font{12, 3, {{7, std::vector<std::uint8_t>(6, 0xFF)}}};
  ReadResult read = ParsePsf(FormatPsf(font, CodePage::Cp437));
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(read.font.width, 12);
  EXPECT_EQ(read.font.glyphs.at(7),
            (std::vector<std::uint8_t>{0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0}));
  EXPECT_EQ(read.font.glyphs.at(8), std::vector<std::uint8_t>(6, 0));
}

// kbd's psfxtable reads our file and lists the Unicode table: code n maps to its character.
std::string ExpectedTable(CodePage codePage) {
  std::string table;
  char line[32];
  for (int code = 0; code < 256; ++code) {
    char32_t character = CharacterOfCode(codePage, static_cast<std::uint8_t>(code));
    if (character == 0) continue;
    std::snprintf(line, sizeof line, "0x%03x\tU+%04x\n", code, static_cast<unsigned>(character));
    table += line;
  }
  return table;
}

TEST(PsfFormatTest, ConsoleToolsInflateOurGzipAndReadTheUnicodeTable) {
  ScratchDirectory scratch;
  for (CodePage codePage : {CodePage::Cp437, CodePage::Latin1}) {
    std::string psf = FormatPsf(EveryByteFont(16), codePage);
    // What we compress, gzip itself inflates to the same bytes.
    WriteWholeFile("out.psf.gz", DeflateGzip(psf).bytes);
    ASSERT_EQ(RunCommand("gzip -dc out.psf.gz > out.psf").status, 0);
    EXPECT_EQ(ReadWholeFile("out.psf"), psf);
    ASSERT_EQ(RunCommand("psfxtable -i out.psf -ot table.txt").status, 0);
    std::string listed;
    std::istringstream lines(ReadWholeFile("table.txt"));
    for (std::string line; std::getline(lines, line);)
      if (line.find("U+") != std::string::npos) listed += line + "\n";
    EXPECT_EQ(listed, ExpectedTable(codePage));
    if (codePage == CodePage::Cp437) {
      EXPECT_NE(listed.find("0x001\tU+263a\n"), std::string::npos);  // the smiling face
      EXPECT_NE(listed.find("0x0e1\tU+00df\n"), std::string::npos);  // sharp s
    }
  }
}

}  // namespace
}  // namespace kestrova
