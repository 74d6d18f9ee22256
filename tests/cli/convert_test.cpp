// kestrova --convert as the real program, in a scratch directory: round trips, agreement with
// the editor's save, independent readers (a C compiler, bdftopcf, Pillow) as oracles for the
// output, real X11 fonts as input, and the refusals of bad input.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/font_formats.h"
#include "converter_run.h"
#include "export/save_font.h"
#include "scratch_directory.h"

namespace kestrova {
namespace {

constexpr std::string_view kUsageStart = "Usage: kestrova --convert INPUT OUTPUT";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The converter run with its data (the heap and every private writable mapping) limited to
// 8 MB, so that a conversion that would need more fails. AddressSanitizer reserves far more than
// that for itself, so a sanitized build runs without the limit and checks only the results.
ProgramResult ConvertWithin8MB(const std::vector<std::string>& arguments,
                               const std::string& input = "") {
  std::string limit = kSanitized ? "" : "ulimit -d 8192 && ";
  return RunShell(limit + ConvertCommand(arguments, input));
}

std::string TableOf(int height) {
  std::string table(TableSize(kDefaultGlyphWidth, height), '\0');
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return table;
}

// Pillow's reading of a BDF or PCF font: one line of hex rows per code, "-" where none.
std::vector<std::string> PillowGlyphs(const std::string& path) {
  ProgramResult run = RunShell("/usr/bin/python3 " + Quoted(PILLOW_SCRIPT) + " " + Quoted(path));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return SplitLines(run.out);
}

class ConvertTest : public FontsDirectoryTest {
 protected:
  // Each conversion ends with status 1 and its one line, and leaves the directory as it was.
  template <typename Cases>
  void ExpectRefusedWithoutOutput(const Cases& cases) const {
    std::vector<std::string> before = FontFiles();
    for (const auto& [arguments, message] : cases) {
      SCOPED_TRACE(arguments[0]);
      ProgramResult run = Convert(arguments);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, "kestrova: " + message + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FontFiles(), before);
    }
  }
};

TEST_F(ConvertTest, RoundTripsKeepEveryByteAtEveryHeight) {
  for (int height : {8, 14, 16}) {
    std::string table = TableOf(height);
    WriteWholeFile("x.fon", table);
    for (std::string format : {"bdf", "inc", "psf", "psfu.gz", "png"}) {
      SCOPED_TRACE(format + " " + std::to_string(height));
      ProgramResult there = Convert({"x.fon", "x." + format});
      ASSERT_EQ(there.exitCode, 0) << there.err;
      EXPECT_EQ(there.err, "");
      ProgramResult back = Convert({"x." + format, "y.fon"});
      ASSERT_EQ(back.exitCode, 0) << back.err;
      EXPECT_EQ(ReadWholeFile("y.fon"), table);
    }
  }
}

// The independent reading of each font named (see psf_glyphs.py): "WIDTH HEIGHT HEX" a font.
std::vector<std::string> OracleGlyphs(const std::vector<std::string>& fonts) {
  std::string command = "/usr/bin/python3 " + Quoted(PSF_GLYPHS_SCRIPT);
  for (const std::string& font : fonts) command += " " + Quoted(font);
  ProgramResult run = RunShell(command);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return SplitLines(run.out);
}

// Every console font of Debian's console-setup-linux, whatever its cell, converts to raw, and
// raw of that cell (given by --width and --height) to a compressed PSF; both hold the first 256
// glyphs of the original as an independent reading has them. Glyphs beyond 255 are counted.
TEST_F(ConvertTest, ConsoleFontsConvertToRawAndBack) {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/consolefonts"))
    fonts.push_back(entry.path().string());
  std::sort(fonts.begin(), fonts.end());
  ASSERT_GE(fonts.size(), 457u);
  std::vector<std::string> originals = OracleGlyphs(fonts);
  ASSERT_EQ(originals.size(), fonts.size());

  std::vector<std::string> outputs;
  std::set<std::string> shapes;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i]);
    std::istringstream shape(originals[i]);
    std::string width, height;
    shape >> width >> height;
    shapes.insert(width + "x" + height);
    std::string raw = std::to_string(i) + ".fon";
    std::string psf = std::to_string(i) + ".psf.gz";
    ProgramResult toRaw = Convert({fonts[i], raw});
    ASSERT_EQ(toRaw.exitCode, 0) << toRaw.err;
    EXPECT_TRUE(toRaw.err.empty() || toRaw.err == "kestrova: " + fonts[i] +
                                                      ": 256 codes beyond 255 left out (the "
                                                      "editor's fonts hold codes 0 to 255)\n")
        << toRaw.err;
    ProgramResult toPsf = Convert({raw, psf, "--width", width, "--height", height});
    ASSERT_EQ(toPsf.exitCode, 0) << toPsf.err;
    EXPECT_EQ(toPsf.err, "");
    outputs.push_back(width + "x" + height + ":" + raw);
    outputs.push_back(psf);
  }
  std::vector<std::string> converted = OracleGlyphs(outputs);
  ASSERT_EQ(converted.size(), 2 * fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_TRUE(converted[2 * i] == originals[i]) << "raw of " << fonts[i];
    EXPECT_TRUE(converted[2 * i + 1] == originals[i]) << "PSF of " << fonts[i];
  }
  // 8x8 to 16x32, and 12, 13, 15 and 18 rows among the 8-pixel-wide ones.
  for (std::string shape : {"8x8", "8x14", "8x16", "8x13", "6x12", "12x24", "16x32"})
    EXPECT_TRUE(shapes.contains(shape)) << shape;
}

TEST_F(ConvertTest, ExtensionsTellTheFormatInAnyCase) {
  WriteWholeFile("A.F14", TableOf(14));
  const std::vector<std::string> chain = {"A.F14", "b.PSFU.GZ", "c.Bdf", "d.rom",
                                          "e.INC", "f.bin",     "g.png", "h.f14"};
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    ProgramResult run = Convert({chain[i], chain[i + 1]});
    ASSERT_EQ(run.exitCode, 0) << chain[i] << ": " << run.err;
  }
  EXPECT_EQ(ReadWholeFile("h.f14"), TableOf(14));
  EXPECT_EQ(ReadWholeFile("b.PSFU.GZ").substr(0, 2), "\x1f\x8b");
}

TEST_F(ConvertTest, StandardInputAndOutputNeedTheirFormats) {
  WriteWholeFile("x.fon", TableOf(14));
  ProgramResult toFile = Convert({"x.fon", "x.bdf"});
  ProgramResult piped = Convert({"-", "-", "--from", "raw", "--to", "bdf"}, "x.fon");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadWholeFile("x.bdf"));

  ProgramResult back =
      RunShell("cat x.bdf | " + Quoted(KESTROVA_BINARY) + " --convert - y.f14 --from bdf");
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(ReadWholeFile("y.f14"), TableOf(14));
}

// The include the converter writes is the one the editor's save writes, in both modes.
TEST_F(ConvertTest, IncludeEqualsTheEditorsSave) {
  for (bool glcdMode : {false, true}) {
    for (int height : {8, 14, 16}) {
      if (glcdMode && height != 8) continue;
      SCOPED_TRACE(std::to_string(height) + (glcdMode ? " glcd" : ""));
      std::string table = TableOf(height);
      for (std::size_t i = 0; i < table.size(); i += 8) table[i] = 0;  // leave column use uneven
      WriteWholeFile("ed.fon", table);
      WriteWholeFile("cli.fon", table);
      {
        auto font = std::make_unique<FontStore>();
        font->width = kDefaultGlyphWidth;
        font->height = static_cast<std::uint8_t>(height);
        font->fileName = "ed.fon";
        font->fontFile.fd = ::open("ed.fon", O_RDWR | O_CLOEXEC);
        std::copy(table.begin(), table.end(), CurrentTable(*font).begin());
        ScriptedConsole screen;
        SaveFont(*font, *screen.console, glcdMode);
      }
      std::vector<std::string> arguments = {"cli.fon", "cli.inc"};
      if (glcdMode) arguments.push_back("--glcd");
      ProgramResult run = Convert(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      std::string saved = ReadWholeFile("ed.inc");
      ASSERT_GT(saved.size(), 10000u);
      EXPECT_TRUE(ReadWholeFile("cli.inc") == saved);
    }
  }
}

// Turns a glyph table of 8-pixel rows as a GLCD would read it, pixel by pixel: each byte holds 8
// rows of one column, its top pixel in bit 0 and rows below the glyph clear; page by page (every
// column of rows 1 to 8, then of rows 9 to 16...) or column by column; then only the columns
// used anywhere in the font. `bytesKept` is the number of bytes each glyph keeps.
std::string GlcdColumns(const std::string& table, int& bytesKept, int height = 8,
                        bool columnOrder = false) {
  int pages = (height + 7) / 8;
  auto pixel = [&](int code, int row, int column) {
    return row <= height &&
           (static_cast<unsigned char>(table[static_cast<std::size_t>(code * height + row - 1)]) &
            (0x80u >> (column - 1))) != 0;
  };
  int first = 9;
  int last = 0;
  for (int code = 0; code < 256; ++code)
    for (int column = 1; column <= 8; ++column)
      for (int row = 1; row <= height; ++row)
        if (pixel(code, row, column))
          first = std::min(first, column), last = std::max(last, column);
  auto byteAt = [&](int code, int page, int column) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (pixel(code, page * 8 + bit + 1, column)) byte |= 1u << bit;
    return static_cast<char>(byte);
  };
  std::string kept;
  for (int code = 0; code < 256; ++code) {
    if (columnOrder) {
      for (int column = first; column <= last; ++column)
        for (int page = 0; page < pages; ++page) kept += byteAt(code, page, column);
    } else {
      for (int page = 0; page < pages; ++page)
        for (int column = first; column <= last; ++column) kept += byteAt(code, page, column);
    }
  }
  bytesKept = (last - first + 1) * pages;
  return kept;
}

std::string Mirrored(std::string bytes) {
  for (char& byte : bytes) {
    unsigned value = static_cast<unsigned char>(byte);
    unsigned mirrored = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((value >> bit & 1) != 0) mirrored |= 0x80u >> bit;
    byte = static_cast<char>(mirrored);
  }
  return bytes;
}

// The header compiles as C99 and as C++ with every warning an error, and a program built from
// it prints the font's bytes.
TEST_F(ConvertTest, TheCHeaderCompilesAndHoldsTheFont) {
  std::string table16 = TableOf(16);
  std::string table8 = TableOf(8);
  for (char& byte : table8) byte = static_cast<char>(byte & 0x3E);  // columns 1, 2 and 8 unused
  WriteWholeFile("sixteen.fon", table16);
  WriteWholeFile("eight.fon", table8);
  int columns = 0;
  std::string glcd = GlcdColumns(table8, columns);
  ASSERT_LT(columns, 8);
  std::string table14 = TableOf(14);
  for (char& byte : table14) byte = static_cast<char>(byte & 0x7C);  // columns 1, 7 and 8 unused
  WriteWholeFile("fourteen.fon", table14);
  int bytes14 = 0;
  std::string glcdPages = GlcdColumns(table14, bytes14, 14);
  std::string glcdColumns = GlcdColumns(table14, bytes14, 14, true);
  ASSERT_EQ(bytes14, 10);

  struct Case {
    std::vector<std::string> arguments;
    std::string identifier;
    std::string firstCode;
    std::string bytes;
  };
  const Case cases[] = {
      {{"sixteen.fon", "sixteen.h"}, "sixteen", "0", table16},
      {{"sixteen.fon", "range.h", "--codes", "32-126", "--name", "ascii_font"},
       "ascii_font",
       "32",
       table16.substr(32 * 16, 95 * 16)},
      {{"eight.fon", "8x8-font.c", "--lsb-first"}, "font_8x8_font", "0", Mirrored(table8)},
      {{"eight.fon", "lcd.h", "--glcd"}, "lcd", "0", glcd},
      {{"eight.fon", "both.h", "--glcd", "--lsb-first", "--codes", "255-255"},
       "both",
       "255",
       Mirrored(glcd.substr(255 * static_cast<std::size_t>(columns)))},
      {{"fourteen.fon", "pages.h", "--glcd"}, "pages", "0", glcdPages},
      {{"fourteen.fon", "columns.h", "--glcd", "--glcd-order", "column", "--codes", "65-90"},
       "columns",
       "65",
       glcdColumns.substr(65 * 10, 26 * 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ProgramResult run = Convert(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string upper = c.identifier;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    WriteWholeFile("print.c",
                   "#include <stdio.h>\n#include \"" + c.arguments[1] +
                       "\"\nint main(void) {\n  size_t i, j;\n  printf(\"%d\\n\", " + upper +
                       "_FIRST_CODE);\n  for (i = 0; i < sizeof " + c.identifier + " / sizeof " +
                       c.identifier + "[0]; ++i)\n    for (j = 0; j < sizeof " + c.identifier +
                       "[0]; ++j) putchar(" + c.identifier + "[i][j]);\n  return 0;\n}\n");
    std::filesystem::copy_file("print.c", "print.cpp",
                               std::filesystem::copy_options::overwrite_existing);
    for (std::string compiler : {"cc -std=c99 -Wall -Wextra -Werror -pedantic print.c",
                                 "c++ -Wall -Wextra -Werror -pedantic print.cpp"}) {
      ProgramResult build = RunShell(compiler + " -o print && ./print");
      ASSERT_EQ(build.exitCode, 0) << compiler << "\n" << build.err;
      EXPECT_EQ(build.err, "") << compiler;
      EXPECT_TRUE(build.out == c.firstCode + "\n" + c.bytes) << compiler;
    }
  }
}

// bdftopcf accepts our BDF, and Pillow reads the same glyphs from it and from bdftopcf's PCF.
TEST_F(ConvertTest, OurBdfIsAcceptedByBdftopcfAndReadBackByPillow) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    std::string table = TableOf(height);
    WriteWholeFile("x.fon", table);
    ASSERT_EQ(Convert({"x.fon", "x.bdf"}).exitCode, 0);
    ProgramResult pcf = RunShell("bdftopcf -o x.pcf x.bdf");
    ASSERT_EQ(pcf.exitCode, 0) << pcf.err;
    EXPECT_EQ(pcf.err, "");
    for (std::string file : {"x.bdf", "x.pcf"}) {
      std::vector<std::string> glyphs = PillowGlyphs(file);
      ASSERT_EQ(glyphs.size(), 256u) << file;
      std::string pillowTable;
      for (const std::string& glyph : glyphs) pillowTable += glyph;
      EXPECT_EQ(pillowTable, Hex(table)) << file;
    }
  }
}

// Terminus, as X11 ships it from 12 to 32 rows (6 to 16 pixels wide), turned into BDF by
// pcf2bdf: every code agrees with Pillow's reading of the same BDF, blank where it has none.
TEST_F(ConvertTest, TerminusFromX11MatchesPillow) {
  for (int height : {12, 14, 16, 18, 20, 22, 24, 28, 32}) {
    SCOPED_TRACE(height);
    std::string pcf =
        "/usr/share/fonts/X11/misc/ter-u" + std::to_string(height) + "n_iso-8859-1.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(pcf));
    ASSERT_EQ(RunShell("gzip -dc " + pcf + " | pcf2bdf > terminus.bdf").exitCode, 0);
    ProgramResult run = Convert({"terminus.bdf", "terminus.fon"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string table = ReadWholeFile("terminus.fon");
    const std::size_t glyphBytes = table.size() / 256;
    ASSERT_EQ(glyphBytes % static_cast<std::size_t>(height), 0u);

    std::vector<std::string> glyphs = PillowGlyphs("terminus.bdf");
    ASSERT_EQ(glyphs.size(), 256u);
    for (std::size_t code = 0; code < 256; ++code) {
      std::string glyph = table.substr(code * glyphBytes, glyphBytes);
      EXPECT_EQ(Hex(glyph), glyphs[code] == "-" ? Hex(std::string(glyphBytes, '\0')) : glyphs[code])
          << "code " << code;
    }
    EXPECT_NE(table.substr(65 * glyphBytes, glyphBytes), std::string(glyphBytes, '\0'));
  }
}

// Raw of each shape through PSF, BDF, the include file and PNG and back keeps every byte;
// bdftopcf takes our BDF, and Pillow reads the same glyphs from it.
TEST_F(ConvertTest, RoundTripsKeepEveryByteAtEveryShape) {
  for (auto [width, height] : {std::pair{1, 1}, std::pair{5, 7}, std::pair{6, 12}, std::pair{8, 8},
                               std::pair{12, 16}, std::pair{16, 32}, std::pair{32, 32}}) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string table = TableOfShape(width, height);
    WriteWholeFile("x.fon", table);
    for (std::string format : {"psf", "psf.gz", "bdf", "inc", "png"}) {
      SCOPED_TRACE(w + "x" + h + " " + format);
      ProgramResult there = Convert({"x.fon", "x." + format, "--width", w, "--height", h});
      ASSERT_EQ(there.exitCode, 0) << there.err;
      EXPECT_EQ(there.err, "");
      std::vector<std::string> back = {"x." + format, "y.fon"};
      if (format == "png") back.insert(back.end(), {"--width", w});
      ProgramResult run = Convert(back);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_TRUE(ReadWholeFile("y.fon") == table);
    }
    ProgramResult pcf = RunShell("bdftopcf -o x.pcf x.bdf");
    ASSERT_EQ(pcf.exitCode, 0) << pcf.err;
    EXPECT_EQ(pcf.err, "");
    std::string pillowTable;
    for (const std::string& glyph : PillowGlyphs("x.pcf")) pillowTable += glyph;
    EXPECT_EQ(pillowTable, Hex(table)) << w << "x" << h;
  }
}

// Each bad shape: one line, exit 1, no output file.
TEST_F(ConvertTest, EveryBadShapeIsOneLineAndNoOutput) {
  WriteWholeFile("x.fon", TableOf(16));
  WriteWholeFile("odd.fon", std::string(3000, '\x11'));
  ASSERT_EQ(Convert({"x.fon", "x.psf"}).exitCode, 0);
  ASSERT_EQ(Convert({"x.fon", "x.png"}).exitCode, 0);
  std::string psf = ReadWholeFile("x.psf");
  WriteWholeFile("sizes.psf", psf.substr(0, 28) + std::string("\x0C\0\0\0", 4) + psf.substr(32));
  std::string wide = psf.substr(0, 20) + std::string("\x50\0\0\0\x10\0\0\0\x21\0\0\0", 12) +
                     std::string(256 * 80, '\0');
  WriteWholeFile("wide.psf", wide);
  WriteWholeFile("box.bdf",
                 "STARTFONT 2.1\nFONTBOUNDINGBOX 40 40 0 0\nCHARS 1\nSTARTCHAR A\nENCODING "
                 "65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"x.fon", "out.psf", "--width", "33"},
       "x.fon: --width 33 is out of range: cells are 1 to 32 pixels wide"},
      {{"x.fon", "out.psf", "--width", "0"},
       "x.fon: --width 0 is out of range: cells are 1 to 32 pixels wide"},
      {{"x.fon", "out.psf", "--height", "40"},
       "x.fon: --height 40 is out of range: cells are 1 to 32 rows high"},
      {{"x.fon", "out.psf", "--width", "12", "--height", "16"},
       "x.fon: 4096 bytes is no 12x16 font (8192 bytes, and up to 255 more)"},
      {{"odd.fon", "out.psf", "--height", "12"},
       "odd.fon: 3000 bytes is no 8x12 font (3072 bytes, and up to 255 more)"},
      {{"odd.fon", "out.psf", "--width", "12"},
       "odd.fon: 3000 bytes fit no 12-wide font (512 bytes a row, 1 to 32 rows)"},
      {{"sizes.psf", "out.fon"},
       "sizes.psf: PSF2 glyph size 16 at byte 20 does not match its width and height (32 bytes)"},
      {{"wide.psf", "out.fon"},
       "wide.psf: the glyphs are 33x16; cells from 1x1 to 32x32 can be loaded"},
      {{"box.bdf", "out.fon"},
       "box.bdf: the glyphs are 40x40; cells from 1x1 to 32x32 can be loaded"},
      {{"x.png", "out.fon", "--width", "12"},
       "x.png: image is 128 x 256 pixels, not a sheet of 16 x 16 cells 12 pixels wide: it should "
       "be 192 x 256 (12 x 16 cells at scale 1)"},
  };
  ExpectRefusedWithoutOutput(cases);
}

// A BDF of `count` 16x16 glyphs, each row of glyph n holding n.
std::string LargeBdf(int count) {
  std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nCHARS " + std::to_string(count) + "\n";
  for (int code = 0; code < count; ++code) {
    bdf += "STARTCHAR U" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
           "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n";
    char row[8];
    std::snprintf(row, sizeof row, "%04X\n", code & 0xFFFF);
    for (int r = 0; r < 16; ++r) bdf += row;
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return bdf;
}

// A BDF of 40,000 glyphs (about 5 MB, as fonts covering much of Unicode are) is read in full,
// its codes 0 to 255 kept.
TEST_F(ConvertTest, ALargeBdfKeepsItsFirstCodes) {
  std::string bdf = LargeBdf(40000);
  ASSERT_GT(bdf.size(), 5u << 20);
  WriteWholeFile("large.bdf", bdf);
  ProgramResult run = Convert({"large.bdf", "large.fon"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "kestrova: large.bdf: 39744 codes beyond 255 left out (the editor's fonts hold codes "
            "0 to 255)\n");
  std::string table = ReadWholeFile("large.fon");
  ASSERT_EQ(table.size(), 256u * 32);
  EXPECT_EQ(table.substr(200 * 32, 4), std::string("\x00\xC8\x00\xC8", 4));
}

// A BDF of 64,000 glyphs (10 MB, as Unifont's) from a file and through a pipe, and a plain PSF of
// 65,536 32x32 glyphs (8 MB) likewise: each converts within 8 MB, its first 256 glyphs kept.
TEST_F(ConvertTest, LargeFontsConvertWithinEightMegabytes) {
  std::string bdf = LargeBdf(64000);
  ASSERT_GT(bdf.size(), 10u << 20);
  WriteWholeFile("large.bdf", bdf);

  constexpr std::size_t kGlyphBytes = 32 * 4;
  std::string psf(
      "\x72\xB5\x4A\x86\0\0\0\0\x20\0\0\0\0\0\0\0\0\0\x01\0\x80\0\0\0\x20\0\0\0\x20\0\0\0", 32);
  for (std::size_t i = 0; i < 65536 * kGlyphBytes; ++i)
    psf += static_cast<char>((i * 7 + i / 251) & 0xFF);
  WriteWholeFile("large.psf", psf);
  const std::string firstGlyphs = psf.substr(32, 256 * kGlyphBytes);

  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string notice;
  };
  const std::string bdfNotice =
      ": 63744 codes beyond 255 left out (the editor's fonts hold codes "
      "0 to 255)\n";
  const std::string psfNotice =
      ": 65280 codes beyond 255 left out (the editor's fonts hold codes "
      "0 to 255)\n";
  const Case cases[] = {
      {{"large.bdf", "bdf.fon"}, "", "kestrova: large.bdf" + bdfNotice},
      {{"-", "bdf.fon", "--from", "bdf"}, "large.bdf", "kestrova: standard input" + bdfNotice},
      {{"large.psf", "psf.fon"}, "", "kestrova: large.psf" + psfNotice},
      {{"-", "psf.fon", "--from", "psf"}, "large.psf", "kestrova: standard input" + psfNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.input);
    std::filesystem::remove(c.arguments[1]);
    ProgramResult run = ConvertWithin8MB(c.arguments, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.notice);
    std::string table = ReadWholeFile(c.arguments[1]);
    if (c.arguments[1] == "psf.fon") {
      EXPECT_EQ(table, firstGlyphs);
    } else {
      ASSERT_EQ(table.size(), 256u * 32);
      EXPECT_EQ(table.substr(200 * 32, 4), std::string("\x00\xC8\x00\xC8", 4));
    }
  }
}

// kbd's psfgettable listing of a PSF's Unicode table (gzip-compressed or not), codes 0 to 255.
std::string KbdTable(const std::string& path) {
  ProgramResult run =
      RunShell("gzip -dcf " + Quoted(path) + " >../kbd.psf && psfgettable ../kbd.psf");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string table;
  for (const std::string& line : SplitLines(run.out))
    if (line.starts_with("0x") && std::stoul(line, nullptr, 16) < 256) table += line + "\n";
  return table;
}

// A PSF keeps its own table, PSF2 or PSF1, from a file or a pipe, to PSF or compressed PSF; one
// without a table gets the code page's, as before.
TEST_F(ConvertTest, APsfKeepsItsOwnUnicodeTable) {
  const std::string terminus = "/usr/share/consolefonts/Lat2-Terminus16.psf.gz";
  const std::string vga = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";
  ASSERT_EQ(RunShell("gzip -dc " + vga + " >vga.psf && psfstriptable vga.psf bare.psf").exitCode,
            0);
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string table;  // the font whose table the output has
  };
  const Case cases[] = {
      {{terminus, "out.psf"}, "", terminus},
      {{"-", "out.psf.gz", "--from", "psf"}, terminus, terminus},
      {{vga, "out.psf", "--codepage", "latin1"}, "", vga},
      {{"vga.psf", "out.psf.gz"}, "", vga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    ProgramResult run = Convert(c.arguments, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string table = KbdTable(c.arguments[1]);
    EXPECT_EQ(table, KbdTable(c.table));
    std::filesystem::remove(c.arguments[1]);
  }
  EXPECT_NE(KbdTable(terminus).find("0x001\tU+00ae\n"), std::string::npos);

  ASSERT_EQ(Convert({"bare.psf", "out.psf"}).exitCode, 0);
  EXPECT_NE(KbdTable("out.psf").find("0x001\tU+263a\n"), std::string::npos);
  ASSERT_EQ(Convert({"bare.psf", "latin1.psf", "--codepage", "latin1"}).exitCode, 0);
  EXPECT_NE(KbdTable("latin1.psf").find("0x0e9\tU+00e9\n"), std::string::npos);
}

// A PSF2 of 65,536 32x32 glyphs with a Unicode table 8 MB in: a file has the table read from
// its offset, a compressed one inflated again for it, both within 8 MB; a pipe has gone past it,
// so the font is read without it, and says so.
TEST_F(ConvertTest, ATableFarIntoALargePsfIsReadWithinEightMegabytes) {
  constexpr std::size_t kGlyphBytes = 32 * 4;
  std::string psf(
      "\x72\xB5\x4A\x86\0\0\0\0\x20\0\0\0\x01\0\0\0\0\0\x01\0\x80\0\0\0\x20\0\0\0\x20\0\0\0", 32);
  for (std::size_t i = 0; i < 65536 * kGlyphBytes; ++i)
    psf += static_cast<char>((i * 7 + i / 251) & 0xFF);
  for (int code = 0; code < 65536; ++code) psf += std::string(1, 'A' + code % 26) + "\xFF";
  WriteWholeFile("large.psf", psf);
  ASSERT_EQ(RunShell("gzip -c large.psf >large.psf.gz").exitCode, 0);
  ASSERT_LT(std::filesystem::file_size("large.psf.gz"), 3u << 20);
  const std::string codesLeftOut =
      ": 65280 codes beyond 255 left out (the editor's fonts hold codes 0 to 255)\n";
  for (const char* input : {"large.psf", "large.psf.gz"}) {
    SCOPED_TRACE(input);
    ProgramResult run = ConvertWithin8MB({input, "out.psf"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "kestrova: " + std::string(input) + codesLeftOut);
    std::string table = KbdTable("out.psf");
    EXPECT_NE(table.find("0x001\tU+0042\n"), std::string::npos);
    EXPECT_NE(table.find("0x0ff\tU+0056\n"), std::string::npos);  // 'A' + 255 % 26
  }
  ProgramResult piped = ConvertWithin8MB({"-", "out.psf", "--from", "psf"}, "large.psf");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err, "kestrova: standard input" + codesLeftOut +
                           "kestrova: standard input: Unicode table not read: it starts at byte "
                           "8388640, past the 3145728 bytes that could be read\n");
  EXPECT_NE(KbdTable("out.psf").find("0x001\tU+263a\n"), std::string::npos);
}

// A 32x32 font at the largest scale is a sheet 32768 pixels square, megabytes compressed; it is
// written within 8 MB, and Pillow reads the glyphs from it: scaled down by 64 to the middle of
// each square, the sheet is the glyphs' bits, ink black.
TEST_F(ConvertTest, TheLargestSheetIsWrittenWithinEightMegabytes) {
  std::string table(256 * 32 * 4, '\0');
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<char>((i * 131 + i / 97) * 2654435761u >> 13 & 0xFF);
  WriteWholeFile("wide.fon", table);
  ProgramResult run = ConvertWithin8MB(
      {"wide.fon", "wide.png", "--width", "32", "--height", "32", "--scale", "64"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_GT(std::filesystem::file_size("wide.png"), 3u << 20);

  ProgramResult pillow = RunShell(
      "/usr/bin/python3 -c 'import sys; from PIL import Image; Image.MAX_IMAGE_PIXELS = None; "
      "im = Image.open(sys.argv[1]); print(im.size, im.mode); "
      "sys.stdout.flush(); sys.stdout.buffer.write(im.resize((512, 512), "
      "Image.NEAREST).tobytes())' "
      "wide.png");
  ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
  std::string expected;
  for (int y = 0; y < 512; ++y)
    for (int cell = 0; cell < 16; ++cell)
      for (int byte = 0; byte < 4; ++byte)
        expected += static_cast<char>(~table[((y / 32 * 16 + cell) * 32 + y % 32) * 4 + byte]);
  EXPECT_EQ(pillow.out, "(32768, 32768) 1\n" + expected);
}

// Hostile BDF text is refused at the first line past a bound, or read with memory that does not
// grow with it; either within 8 MB.
TEST_F(ConvertTest, HostileBdfIsBoundedWork) {
  const std::string head = "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\n";
  WriteWholeFile("chars.bdf",
                 head +
                     "CHARS 4294967295\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n"
                     "80\nENDCHAR\nENDFONT\n");
  WriteWholeFile("line.bdf", head + "COMMENT " + std::string(1 << 20, 'x') + "\nENDFONT\n");
  std::string rows = head + "STARTCHAR A\nENCODING 700\nBBX 1000 1000 0 0\nBITMAP\n";
  for (int row = 0; row < 2000; ++row) rows += std::string(250, 'F') + "\n";
  WriteWholeFile("rows.bdf", rows);
  std::string beyond = head;
  for (int glyph = 0; glyph < 100000; ++glyph)
    beyond += "STARTCHAR U\nENCODING 70000\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
  WriteWholeFile("beyond.bdf", beyond + "ENDFONT\n");

  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{"chars.bdf", "out.fon"}, "", 0, ""},
      {{"beyond.bdf", "out.fon"},
       "",
       0,
       "kestrova: beyond.bdf: 100000 codes beyond 255 left out (the editor's fonts hold codes 0 "
       "to 255)\n"},
      {{"line.bdf", "out.fon"},
       "",
       1,
       "kestrova: line.bdf: line 3: longer than 65536 bytes, the longest line that is read\n"},
      {{"-", "out.fon", "--from", "bdf"},
       "/dev/zero",
       1,
       "kestrova: standard input: line 1: longer than 65536 bytes, the longest line that is "
       "read\n"},
      {{"rows.bdf", "out.fon"},
       "",
       1,
       "kestrova: rows.bdf: line 1007: glyph \"A\" (line 3) has more BITMAP rows than its BBX "
       "height 1000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::filesystem::remove("out.fon");
    ProgramResult run = ConvertWithin8MB(c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(std::filesystem::exists("out.fon"), c.exitCode == 0);
  }
}

// Without --pad an 8x13 font stays 8x13; with it, it becomes 8x14.
TEST_F(ConvertTest, PaddingFillsAShortFontAtTheBottom) {
  std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 8 13 0 -3\nCHARS 2\n"
      "STARTCHAR A\nENCODING 65\nBBX 8 1 0 9\nBITMAP\nFF\nENDCHAR\n"
      "STARTCHAR big\nENCODING 9731\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
  WriteWholeFile("short.bdf", bdf);
  ProgramResult unpadded = Convert({"short.bdf", "short13.fon"});
  EXPECT_EQ(unpadded.exitCode, 0);
  std::string thirteen(256 * 13, '\0');
  thirteen[65 * 13] = '\xFF';
  EXPECT_EQ(ReadWholeFile("short13.fon"), thirteen);
  ProgramResult padded = Convert({"short.bdf", "short.fon", "--pad"});
  ASSERT_EQ(padded.exitCode, 0);
  EXPECT_EQ(padded.err,
            "kestrova: short.bdf: 1 code beyond 255 left out (the editor's fonts hold codes 0 to "
            "255)\n");
  std::string expected(TableSize(kDefaultGlyphWidth, 14), '\0');
  expected[65 * 14] = '\xFF';
  EXPECT_EQ(ReadWholeFile("short.fon"), expected);
}

// Each bad input: exit 1, one line naming the file and the fault, no file left behind and an
// existing target untouched.
// A link as OUTPUT stays a link and the file it leads to gets the font, replaced as any output
// file is; the temporary file lies beside that file, and nothing is left of it.
TEST_F(ConvertTest, AnOutputThatIsASymbolicLinkStaysOne) {
  struct Case {
    std::string what;
    std::string leadsTo;  // as the link holds it
    std::string file;     // the file that gets the font, from here
    bool exists;
  };
  std::filesystem::create_directory("sub");
  const Case cases[] = {
      {"to a file beside it", "real.fon", "real.fon", true},
      {"to a file in another directory", "sub/real.fon", "sub/real.fon", true},
      {"through a second link", "second.fon", "sub/end.fon", true},
      {"to a file not yet there", "sub/new.fon", "sub/new.fon", false},
  };
  WriteWholeFile("x8.fon", TableOf(8));
  ::symlink("sub/end.fon", "second.fon");
  for (const Case& c : cases) {
    if (c.exists) WriteWholeFile(c.file, "an older font");
    std::filesystem::remove("link.fon");
    ::symlink(c.leadsTo.c_str(), "link.fon");
    ProgramResult run = Convert({"x8.fon", "link.fon"});
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink("link.fon")) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink("link.fon"), c.leadsTo) << c.what;
    EXPECT_EQ(ReadWholeFile(c.file), TableOf(8)) << c.what;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.file)))
        << c.what;
  }
  EXPECT_EQ(FontFiles(),
            (std::vector<std::string>{"link.fon", "real.fon", "second.fon", "sub", "x8.fon"}));
  std::vector<std::string> inSub;
  for (const auto& entry : std::filesystem::directory_iterator("sub"))
    inSub.push_back(entry.path().filename().string());
  std::sort(inSub.begin(), inSub.end());
  EXPECT_EQ(inSub, (std::vector<std::string>{"end.fon", "new.fon", "real.fon"}));
}

// A FIFO or a device as OUTPUT is written to as it is and stays what it was; a device node of
// our own in the scratch directory stands in for the system's.
TEST_F(ConvertTest, AnOutputThatIsAFifoOrADeviceIsWrittenToAndKept) {
  WriteWholeFile("x8.fon", TableOf(8));
  ASSERT_EQ(::mkfifo("pipe.fon", 0644), 0);
  // The test reads; the pipe holds far more than a font, so the converter never waits for it.
  int reader = ::open("pipe.fon", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ProgramResult run = Convert({"x8.fon", "pipe.fon"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string received(TableOf(8).size() + 1, '\0');
  ssize_t count = ::read(reader, received.data(), received.size());
  ::close(reader);
  received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  EXPECT_EQ(received, TableOf(8));
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.fon"));

  run = Convert({"x8.fon", "pipe.fon"});
  EXPECT_EQ(run.exitCode, 1) << "no reader: refused at once";
  EXPECT_EQ(run.err, "kestrova: pipe.fon: a FIFO that nothing reads from\n");
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.fon"));

  std::filesystem::create_directory("dir.fon");
  run = Convert({"x8.fon", "dir.fon"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestrova: dir.fon: cannot replace it: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_empty("dir.fon"));

  // The numbers of the null and the full device.
  if (::mknod("null.fon", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod("full.fon", S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
  run = Convert({"x8.fon", "null.fon"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_character_file("null.fon"));
  run = Convert({"x8.fon", "full.fon"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestrova: full.fon: cannot write: No space left on device\n");
  EXPECT_TRUE(std::filesystem::is_character_file("full.fon"));
  ::symlink("null.fon", "to-null.fon");
  EXPECT_EQ(Convert({"x8.fon", "to-null.fon"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("to-null.fon"));
  EXPECT_TRUE(std::filesystem::is_character_file("null.fon"));
  EXPECT_EQ(FontFiles(), (std::vector<std::string>{"dir.fon", "full.fon", "null.fon", "pipe.fon",
                                                   "to-null.fon", "x8.fon"}));
}

// Every command on every format: where a format has no reader or no writer the program refuses
// with its line and status 1, and never ends by a signal; elsewhere it converts or shows.
TEST_F(ConvertTest, EveryCommandOnEveryFormatConvertsOrRefusesWithOneLine) {
  const std::string convertUsage(kUsageStart);
  WriteWholeFile("x16.fon", TableOf(16));
  for (const FontFormat& format : FontFormats()) {
    const std::string name(format.name);
    // A format without an extension of its own is named by --from and --to.
    const bool named = format.extensions.empty();
    const std::string extension = named ? ".h" : std::string(format.extensions.front());
    const std::vector<std::string> from =
        named ? std::vector<std::string>{"--from", name} : std::vector<std::string>{};
    const std::vector<std::string> to =
        named ? std::vector<std::string>{"--to", name} : std::vector<std::string>{};
    const std::string sample = "sample" + extension;
    if (name == "ttf")
      std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", sample);
    else if (name == "pcf")
      RunShell("gzip -dc /usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz > " + sample);
    else
      WriteWholeFile(sample, TableOf(16));  // for a format that cannot be read, any bytes

    const std::string output = "out" + extension;
    std::vector<std::string> there = {"x16.fon", output};
    there.insert(there.end(), to.begin(), to.end());
    ProgramResult written = Convert(there);
    if (format.write != nullptr) {
      EXPECT_EQ(written.exitCode, 0) << name << ": " << written.err;
      if (format.read != nullptr)
        std::filesystem::copy_file(output, sample,
                                   std::filesystem::copy_options::overwrite_existing);
    } else {
      EXPECT_EQ(written.exitCode, 1) << name;
      EXPECT_EQ(written.err,
                "kestrova: " + output + ": " + name + " can be read but not written\n");
    }

    std::vector<std::string> back = {sample, "back.fon"};
    back.insert(back.end(), from.begin(), from.end());
    ProgramResult read = Convert(back);
    ProgramResult show = RunShell(Quoted(KESTROVA_BINARY) + " --show " + Quoted(sample) + " AB");
    if (format.read != nullptr) {
      EXPECT_EQ(read.exitCode, 0) << name << ": " << read.err;
      EXPECT_EQ(show.exitCode, 0) << name << ": " << show.err;
      EXPECT_FALSE(show.out.empty()) << name;
    } else {
      EXPECT_EQ(read.exitCode, 1) << name;
      EXPECT_EQ(read.err.substr(0, read.err.find('\n') + 1),
                "kestrova: " + name + " can be written but not read\n");
      EXPECT_EQ(read.err.substr(read.err.find('\n') + 1, convertUsage.size()), convertUsage);
      // --show tells the format by the extension alone: .h is c's.
      const std::string shown = named ? "c" : name;
      EXPECT_EQ(show.exitCode, 1) << name << ": a crash ends by a signal";
      EXPECT_EQ(show.err, "kestrova: " + sample + ": " + shown + " can be written but not read\n");
      EXPECT_EQ(show.out, "");
    }
    std::filesystem::remove("back.fon");
  }
}

TEST_F(ConvertTest, BadInputIsRefusedWithOneLineAndNoOutput) {
  std::string bdfHead = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\n";
  std::string glyph = "STARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n";
  WriteWholeFile("short.fon", std::string(100, 'x'));
  WriteWholeFile("nine.fon", std::string(9 * 256, 'x'));
  WriteWholeFile("magic.bdf", "%!PS-Adobe-3.0\n");
  WriteWholeFile("noendchar.bdf", bdfHead + glyph + "FF\nENDFONT\n");
  WriteWholeFile("noendfont.bdf", bdfHead + glyph + "FF\nENDCHAR\n");
  WriteWholeFile("badhex.bdf", bdfHead + glyph + "FZ\nENDCHAR\nENDFONT\n");
  WriteWholeFile("negative.bdf",
                 bdfHead + "STARTCHAR A\nENCODING 65\nBBX 8 -1 0 0\nBITMAP\nENDCHAR\nENDFONT\n");
  WriteWholeFile("huge.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 4294967296 0 0\nENDFONT\n");
  WriteWholeFile("twice.bdf", bdfHead + glyph + "FF\nENDCHAR\n" + glyph + "FF\nENDCHAR\nENDFONT\n");
  WriteWholeFile("notinc.inc", "This is a letter, not an include file.\n");
  WriteWholeFile("binary.inc", TableOf(16));
  WriteWholeFile("x16.fon", TableOf(16));
  WriteWholeFile("blank.fon", std::string(TableSize(kDefaultGlyphWidth, 16), '\0'));
  ASSERT_EQ(Convert({"x16.fon", "x16.psf"}).exitCode, 0);
  ASSERT_EQ(Convert({"x16.fon", "x16.psf.gz"}).exitCode, 0);
  ASSERT_EQ(Convert({"x16.fon", "x16.png"}).exitCode, 0);
  WriteWholeFile("short.psf", ReadWholeFile("x16.psf").substr(0, 100));
  WriteWholeFile("short.psf.gz", ReadWholeFile("x16.psf.gz").substr(0, 300));
  WriteWholeFile("short.png", ReadWholeFile("x16.png").substr(0, 200));
  WriteWholeFile("magic.psf", "not a font at all");
  WriteWholeFile("big.psf.gz", "\x1F\x8B" + std::string(3u << 20, '\x55'));
  WriteWholeFile("magic.png", "GIF89a");
  std::filesystem::create_directory("folder.fon");
  WriteWholeFile("target.inc", "an older include");

  const std::string rawSizes =
      " bytes is not a raw font size: 2048, 3584 or 4096 bytes (8, 14 or 16 rows), or up to 255 "
      "bytes more";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"short.fon", "out.bdf"}, "short.fon: 100" + rawSizes},
      {{"nine.fon", "target.inc"}, "nine.fon: 2304" + rawSizes},
      {{"magic.bdf", "out.fon"}, "magic.bdf: line 1: not a BDF font (no STARTFONT)"},
      {{"short.psf", "out.fon"},
       "short.psf: ends at byte 100 where its 256 glyphs of 16 bytes need 4128"},
      {{"magic.psf", "out.fon"}, "magic.psf: not a PSF font: wrong magic at byte 0"},
      {{"big.psf.gz", "out.fon"},
       "big.psf.gz: compressed font of more than 3 MB, the most read compressed; decompress it "
       "with gzip -d to convert it"},
      {{"short.psf.gz", "target.inc"}, "short.psf.gz: gzip data ends early at byte 300"},
      {{"short.png", "out.fon"}, "short.png: PNG cannot be read at byte 200: the file ends early"},
      {{"magic.png", "out.fon"}, "magic.png: not a PNG image: wrong signature at byte 0"},
      {{"noendchar.bdf", "target.inc"},
       "noendchar.bdf: line 9: glyph \"A\" (line 4) has no ENDCHAR"},
      {{"noendfont.bdf", "out.fon"}, "noendfont.bdf: line 10: the text ends before ENDFONT"},
      {{"badhex.bdf", "out.fon"},
       "badhex.bdf: line 8: glyph \"A\" (line 4): \"FZ\" is not a row of hex digits"},
      {{"negative.bdf", "out.fon"}, "negative.bdf: line 6: BBX height -1 is negative"},
      {{"huge.bdf", "out.fon"}, "huge.bdf: line 2: FONTBOUNDINGBOX: 4294967296 is too large"},
      {{"twice.bdf", "out.fon"},
       "twice.bdf: line 11: glyph \"A\" (line 10) repeats ENCODING 65 of the glyph of line 4; "
       "either could be meant, so neither is taken"},
      {{"notinc.inc", "out.fon"},
       "notinc.inc: line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {{"binary.inc", "out.fon"},
       "binary.inc: line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {{"/dev/zero", "out.fon", "--from", "raw"}, "/dev/zero: is a device, not a font file"},
      {{"folder.fon", "out.bdf"}, "folder.fon: is a directory, not a font file"},
      {{"missing.fon", "out.bdf"}, "missing.fon: cannot open: No such file or directory"},
      {{"blank.fon", "target.h", "--glcd"},
       "blank.fon: --glcd: the font has no pixel set, so no column is used"},
      {{"x16.fon", "nowhere/out.inc"},
       "nowhere/out.inc: cannot create a file beside it: No such file or directory"},
      {{"x16.fon", "folder.fon"}, "folder.fon: cannot replace it: Is a directory"},
  };
  const std::vector<std::string> before = FontFiles();
  ExpectRefusedWithoutOutput(cases);
  EXPECT_EQ(ReadWholeFile("target.inc"), "an older include");

  ProgramResult endless =
      RunShell(Quoted(KESTROVA_BINARY) + " --convert - out.fon --from raw </dev/zero");
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_EQ(endless.err, "kestrova: standard input: more than 3 MB, larger than any font\n");

  ProgramResult full =
      RunShell(Quoted(KESTROVA_BINARY) + " --convert x16.fon - --to bdf >/dev/full");
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "kestrova: standard output: cannot write: No space left on device\n");
  EXPECT_EQ(FontFiles(), before);
}

TEST_F(ConvertTest, UsageMistakesShowTheUsage) {
  WriteWholeFile("x.fon", TableOf(8));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "INPUT and OUTPUT are both needed"},
      {{"x.fon"}, "INPUT and OUTPUT are both needed"},
      {{"x.fon", "a.bdf", "b.bdf"}, "one INPUT and one OUTPUT only; \"b.bdf\" is a third"},
      {{"x.fon", "x.bdf", "--bold"}, "unknown option --bold"},
      {{"x.fon", "x.bdf", "--to"}, "--to needs a value"},
      {{"x.fon", "x.out", "--to", "woff2"},
       "--to: unknown format \"woff2\" (raw, psf, bdf, inc, c, gfx, png, ttf, pcf)"},
      {{"x.fon", "x.txt"},
       "x.txt: the name does not tell the format; give --to FORMAT (raw, psf, bdf, inc, c, gfx, "
       "png, "
       "ttf, pcf)"},
      {{"-", "x.bdf"}, "standard input needs --from FORMAT"},
      {{"x.fon", "-"}, "standard output needs --to FORMAT"},
      {{"x.h", "x.fon"}, "c can be written but not read"},
      {{"x.fon", "x.inc", "--lsb-first"},
       "--lsb-first does not apply to reading raw or writing inc"},
      {{"x.fon", "x.bdf", "--pad"}, "--pad does not apply to reading raw or writing bdf"},
      {{"x.fon", "x.h", "--codes", "126-32"},
       "--codes takes FIRST-LAST, two codes from 0 to 255 with FIRST not above LAST"},
      {{"x.fon", "x.h", "--codes", "0-256"},
       "--codes takes FIRST-LAST, two codes from 0 to 255 with FIRST not above LAST"},
      {{"x.fon", "x.h", "--name", "my font"}, "--name: \"my font\" is not a C identifier"},
      {{"x.fon", "x.inc", "--glcd-order", "page"}, "--glcd-order applies only with --glcd"},
      {{"x.fon", "x.h", "--glcd", "--glcd-order", "row"}, "--glcd-order takes page or column"},
      {{"x.fon", "x.h", "--glcd", "--glcd-order"}, "--glcd-order needs a value"},
      {{"x.fon", "x.bdf", "--glcd-order", "column"},
       "--glcd-order does not apply to reading raw or writing bdf"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.empty() ? "none" : arguments.back());
    ProgramResult run = Convert(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrova: " + message);
    EXPECT_NE(run.err.find(kUsageStart), std::string::npos);
  }
  EXPECT_EQ(FontFiles(), std::vector<std::string>{"x.fon"});
}

}  // namespace
}  // namespace kestrova
