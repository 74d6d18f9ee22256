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
  // Its Unicode table starts past the first megabyte of the inflated data: code n is the letter
  // 'A' + n % 26.
  const std::size_t tableStart = psf.size();
  for (std::uint32_t code = 0; code < 65536; ++code)
    psf += std::string(1, static_cast<char>('A' + code % 26)) + "\xFF";
  std::vector<UnicodeEntry> letters(256);
  for (std::uint32_t code = 0; code < 256; ++code)
    letters[code].characters = std::u32string(1, U'A' + code % 26);
  const std::string compressed = DeflateGzip(psf).bytes;
  for (const std::string& bytes : {psf, compressed}) {
    ReadResult read = ParsePsf(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.glyphs, numbered.glyphs);
    EXPECT_EQ(read.notices, std::vector<std::string>{CodesLeftOutNotice(65280)});
    EXPECT_EQ(read.font.unicode, letters);
  }
  GzipResult head = InflateGzip(compressed, psf.size(), 4096);
  ASSERT_TRUE(head.Ok()) << head.error;
  EXPECT_EQ(head.bytes, psf.substr(0, 4096));
  EXPECT_EQ(head.inflatedSize, psf.size());
  // Kept from further in, up to the end of the stream.
  for (std::size_t from : {tableStart - 1, psf.size() - 10, psf.size() + 5}) {
    GzipResult middle = InflateGzip(compressed, psf.size(), 4096, from);
    ASSERT_TRUE(middle.Ok()) << middle.error;
    EXPECT_EQ(middle.bytes, from < psf.size() ? psf.substr(from, 4096) : "");
    EXPECT_EQ(middle.inflatedSize, psf.size());
  }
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

// kbd's psfgettable listing of a font's table, code and characters on each line, of the codes
// below 256 only.
std::string KbdTable(const std::string& path) {
  CommandResult listed = RunCommand("psfgettable " + path);
  EXPECT_EQ(listed.status, 0) << path;
  std::string table;
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("0x") && std::stoul(line, nullptr, 16) < 256) table += line + "\n";
  return table;
}

// The font read, fitted and written as PSF, as the converter does.
std::string ConvertedPsf(const std::string& bytes) {
  ReadResult read = ParsePsf(bytes);
  EXPECT_TRUE(read.Ok()) << read.error;
  ReadResult fitted = FitToEditorFont(read.font, false);
  EXPECT_TRUE(fitted.Ok()) << fitted.error;
  return FormatPsf(fitted.font, CodePage::Cp437);
}

// Every console font, PSF1 and PSF2, keeps the table kbd reads from it for its first 256 glyphs:
// Lat2-Terminus16's code 1 stays the registered sign.
TEST(PsfFormatTest, ConsoleFontsKeepTheirOwnUnicodeTables) {
  ScratchDirectory scratch;
  CommandResult paths = RunCommand("ls /usr/share/consolefonts/*.psf*");
  std::istringstream lines(paths.output);
  int fonts = 0;
  for (std::string path; std::getline(lines, path); ++fonts) {
    SCOPED_TRACE(path);
    GzipResult inflated = InflateGzip(ReadWholeFile(path));
    ASSERT_TRUE(inflated.Ok()) << inflated.error;
    WriteWholeFile("in.psf", inflated.bytes);
    WriteWholeFile("out.psf", ConvertedPsf(inflated.bytes));
    std::string expected = KbdTable("in.psf");
    EXPECT_EQ(KbdTable("out.psf"), expected);
    if (path.ends_with("/Lat2-Terminus16.psf.gz")) {
      EXPECT_NE(expected.find("0x001\tU+00ae\n"), std::string::npos);
    }
  }
  EXPECT_GT(fonts, 400);
}

// kbd's tools make the tables no Debian font has: sequences (a PSF1 table's 0xFFFE, a PSF2
// table's 0xFE), and none at all, which gets the code page's.
TEST(PsfFormatTest, SequencesAreKeptAndAFontWithoutATableGetsTheCodePages) {
  ScratchDirectory scratch;
  WriteWholeFile("sequences.txt",
                 "0x41 U+0041 U+00c5,U+0301 U+0041,U+030a\n0x42 U+0042\n0x1 U+263a\n");
  const UnicodeEntry letterA{U"A", {U"\u00C5\u0301", U"A\u030A"}};
  for (const char* name : {"Lat15-VGA16", "Lat2-Terminus16"}) {
    SCOPED_TRACE(name);
    std::string path = std::string("/usr/share/consolefonts/") + name + ".psf.gz";
    WriteWholeFile("font.psf", InflateGzip(ReadWholeFile(path)).bytes);
    ASSERT_EQ(RunCommand("psfstriptable font.psf none.psf").status, 0);
    ASSERT_EQ(RunCommand("psfaddtable none.psf sequences.txt seq.psf").status, 0);
    std::string withSequences = ReadWholeFile("seq.psf");
    ReadResult read = ParsePsf(withSequences);
    ASSERT_TRUE(read.Ok()) << read.error;
    ASSERT_TRUE(read.font.unicode.has_value());
    EXPECT_EQ(read.font.unicode->at(0x41), letterA);
    WriteWholeFile("out.psf", ConvertedPsf(withSequences));
    std::string expected = KbdTable("seq.psf");
    EXPECT_NE(expected.find("U+0301"), std::string::npos);
    EXPECT_EQ(KbdTable("out.psf"), expected);

    ReadResult none = ParsePsf(ReadWholeFile("none.psf"));
    ASSERT_TRUE(none.Ok()) << none.error;
    EXPECT_FALSE(none.font.unicode.has_value());
    WriteWholeFile("out.psf", FormatPsf(FitToEditorFont(none.font, false).font, CodePage::Latin1));
    ASSERT_EQ(RunCommand("psfxtable -i out.psf -ot table.txt").status, 0);
    std::string listed;
    std::istringstream lines(ReadWholeFile("table.txt"));
    for (std::string line; std::getline(lines, line);)
      if (line.find("U+") != std::string::npos) listed += line + "\n";
    EXPECT_EQ(listed, ExpectedTable(CodePage::Latin1));
  }
}

// A PSF2 of EveryByteFont(16) whose code n is U+0100 + n, two bytes of UTF-8: its table starts
// at byte 4128 and the entry of code n at 4128 + 3n. The PSF1 of the same has each entry in
// four bytes from byte 4100.
std::string Psf2WithTable() {
  BitmapFont font = EveryByteFont(16);
  font.unicode.emplace(256);
  for (std::uint32_t code = 0; code < 256; ++code)
    (*font.unicode)[code].characters = std::u32string(1, 0x100 + code);
  return FormatPsf(font, CodePage::Cp437);
}

std::string Psf1WithTable() {
  std::string psf = {'\x36', '\x04', '\x02', '\x10'};
  psf += GlyphTable(EveryByteFont(16));
  for (int code = 0; code < 256; ++code) psf += {static_cast<char>(code), '\x01', '\xFF', '\xFF'};
  return psf;
}

std::string Replaced(std::string bytes, std::size_t at, std::string_view with) {
  return bytes.replace(at, with.size(), with);
}

// A table that cannot be used is left out with a notice naming its byte, the glyphs kept, and the
// font written with the code page's table; no table past its first 256 entries is read.
TEST(PsfFormatTest, MalformedTablesAreLeftOutWithTheirByte) {
  using namespace std::literals;
  const std::string psf2 = Psf2WithTable();
  const std::string psf1 = Psf1WithTable();
  ASSERT_EQ(ParsePsf(psf2).font.unicode->at(5).characters, U"\u0105");
  ASSERT_EQ(ParsePsf(psf1).font.unicode->at(5).characters, U"\u0105");
  const std::string hugeEntry = psf2.substr(0, 4128) + std::string(1 << 20, 'x') + "\xFF";
  struct Case {
    std::string name;
    std::string bytes;
    std::string notice;
  };
  const Case cases[] = {
      {"overlong", Replaced(psf2, 4143, "\xC0\x80"sv), "invalid UTF-8 at byte 4143"},
      {"surrogate", Replaced(psf2, 4143, "\xED\xA0\x80"sv), "invalid UTF-8 at byte 4143"},
      {"past U+10FFFF", Replaced(psf2, 4143, "\xF4\x90\x80\x80"sv), "invalid UTF-8 at byte 4143"},
      {"stray continuation", Replaced(psf2, 4143, "\x80"sv), "invalid UTF-8 at byte 4143"},
      {"cut character", psf2.substr(0, 4144),
       "the table ends inside the entry of glyph 5, at byte 4144"},
      {"empty sequence", Replaced(psf2, 4143, "\xFE\xFF"sv), "an empty sequence at byte 4144"},
      {"no table", psf2.substr(0, 4128),
       "the table ends inside the entry of glyph 0, at byte 4128"},
      {"huge entry", hugeEntry,
       "the entries of the first 256 glyphs run past 1 MB, more than any "
       "font's, at byte 1052704"},
      {"PSF1 surrogate", Replaced(psf1, 4120, "\x00\xDC"sv),
       "a surrogate code unit, not a character, at byte 4120"},
      {"PSF1 odd end", psf1.substr(0, 4121),
       "the table ends inside the entry of glyph 5, at byte 4121"},
      {"PSF1 empty sequence", Replaced(psf1, 4120, "\xFE\xFF\xFF\xFF"sv),
       "an empty sequence at byte 4122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool compressed : {false, true}) {
      ReadResult read = ParsePsf(compressed ? DeflateGzip(c.bytes).bytes : c.bytes);
      ASSERT_TRUE(read.Ok()) << read.error;
      EXPECT_EQ(GlyphTable(read.font), GlyphTable(EveryByteFont(16)));
      EXPECT_FALSE(read.font.unicode.has_value());
      EXPECT_EQ(read.notices,
                std::vector<std::string>{"Unicode table not used: " + c.notice +
                                         (compressed ? " of the inflated data" : "")});
      EXPECT_EQ(FormatPsf(read.font, CodePage::Cp437),
                FormatPsf(EveryByteFont(16), CodePage::Cp437));
    }
  }
}

// A font of 256 glyphs has its table read to the end of entry 255 and no further: what follows,
// even bytes that are not UTF-8, is not looked at.
TEST(PsfFormatTest, OnlyTheEntriesOfTheKeptGlyphsAreRead) {
  ReadResult read = ParsePsf(Psf2WithTable() + "\xC0\xC0 anything");
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_TRUE(read.notices.empty());
  ASSERT_TRUE(read.font.unicode.has_value());
  EXPECT_EQ(read.font.unicode->size(), 256u);
  EXPECT_EQ(read.font.unicode->at(255).characters, U"\u01FF");
}

}  // namespace
}  // namespace kestrova
