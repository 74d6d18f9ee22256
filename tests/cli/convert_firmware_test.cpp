// The converter's outputs for firmware, as the real program in a scratch directory: Adafruit GFX
// fonts drawn back by a C program written from the format's description (gfx/), the baseline
// rules, and the C table's --align right and --progmem, each built by the system's C and C++
// compilers with every warning an error.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter_run.h"

namespace kestrova {
namespace {

const std::string kDrawingDir = GFX_DRAWING_DIR;
const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kConsoleFonts = "/usr/share/consolefonts/";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The C99 and C++ builds of a program, with PROGMEM left to the header and defined beforehand
// as a section of its own, as a device's headers would.
const std::vector<std::string> kCompilers = {
    "cc -std=c99 -Wall -Wextra -Werror -pedantic",
    "cc -std=c99 -Wall -Wextra -Werror -pedantic '-DPROGMEM=__attribute__((section(\".fonts\")))'",
    "c++ -x c++ -Wall -Wextra -Werror -pedantic",
    "c++ -x c++ -Wall -Wextra -Werror -pedantic "
    "'-DPROGMEM=__attribute__((section(\".fonts\")))'",
};

// Builds `source` with `flags` by every compiler and runs it; every build must print the same.
std::string BuildAndRun(const std::string& source, const std::string& flags) {
  std::string printed;
  for (const std::string& compiler : kCompilers) {
    SCOPED_TRACE(compiler);
    ProgramResult build = RunShell(compiler + " " + flags + " " + Quoted(source) + " -o program");
    EXPECT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(build.err, "");
    ProgramResult run = RunShell("./program");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (compiler == kCompilers.front()) printed = run.out;
    EXPECT_TRUE(run.out == printed);
  }
  return printed;
}

// What the drawing program saw of one glyph; `cell` is the cell as the raw format holds it.
struct DrawnGlyph {
  int xAdvance = 0;
  int xOffset = 0;
  int yOffset = 0;
  int width = 0;
  int height = 0;
  std::string cell;
};

struct DrawnFont {
  int first = 0;
  int last = 0;
  int yAdvance = 0;
  int baseline = 0;
  std::vector<DrawnGlyph> glyphs;
};

DrawnFont DrawBack(const std::string& header, const std::string& identifier) {
  std::string flags = "-I" + Quoted(kDrawingDir) + " -I. '-DFONT_HEADER=\"" + header +
                      "\"' -DFONT=" + identifier + " -DBASELINE=" + Upper(identifier) + "_BASELINE";
  std::vector<std::string> lines = Lines(BuildAndRun(kDrawingDir + "/draw_gfx_font.c", flags));
  DrawnFont font;
  if (lines.empty()) return font;
  std::istringstream(lines[0]) >> font.first >> font.last >> font.yAdvance >> font.baseline;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    DrawnGlyph glyph;
    std::istringstream(lines[i]) >> glyph.xAdvance >> glyph.xOffset >> glyph.yOffset >>
        glyph.width >> glyph.height >> glyph.cell;
    font.glyphs.push_back(glyph);
  }
  return font;
}

// The box around the ink of a cell given in hex rows, as {left, top, width, height}; all 0
// when the cell is blank.
std::vector<int> InkBox(const std::string& cellHex, int width, int height) {
  const int rowDigits = (width + 7) / 8 * 2;
  int left = width, top = height, right = -1, bottom = -1;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      int digit = std::stoi(
          cellHex.substr(static_cast<std::size_t>(row * rowDigits + column / 4), 1), nullptr, 16);
      if ((digit >> (3 - column % 4) & 1) == 0) continue;
      left = std::min(left, column), right = std::max(right, column);
      top = std::min(top, row), bottom = std::max(bottom, row);
    }
  if (right < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

using ConvertFirmwareTest = FontsDirectoryTest;

// A BDF of 8x12 cells in which most codes have no glyph and some glyphs have no ink.
std::string FontWithEmptyGlyphs() {
  std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 8 12 0 -3\nFONT_ASCENT 9\nFONT_DESCENT 3\nCHARS 4\n";
  bdf += "STARTCHAR space\nENCODING 32\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n";
  bdf += "STARTCHAR dot\nENCODING 46\nBBX 1 1 3 0\nBITMAP\n80\nENDCHAR\n";
  bdf +=
      "STARTCHAR H\nENCODING 72\nBBX 6 9 1 0\nBITMAP\n84\n84\n84\n84\nFC\n84\n84\n84\n84\n"
      "ENDCHAR\n";
  bdf +=
      "STARTCHAR y\nENCODING 121\nBBX 5 8 0 -3\nBITMAP\n88\n88\n88\n50\n20\n20\n40\n80\n"
      "ENDCHAR\n";
  return bdf + "ENDFONT\n";
}

// Every code of each font, drawn from its GFX header as GFX draws, shows the glyph the same
// font converts to in the raw format; each glyph's box is the box around its ink, empty for a
// glyph without ink, and every glyph advances the cell's width.
TEST_F(ConvertFirmwareTest, GfxFontsDrawBackAsTheFontsOwnGlyphs) {
  WriteWholeFile("sparse.bdf", FontWithEmptyGlyphs());
  struct Case {
    std::string input;
    std::vector<std::string> cell;  // the options that give the cell, for both outputs
    std::vector<std::string> gfx;   // further options of the GFX font
    int width;
    int height;
  };
  const Case cases[] = {
      {kDejaVuSansMono, {"--width", "8", "--height", "16"}, {}, 8, 16},
      {kConsoleFonts + "Lat15-VGA8.psf.gz", {}, {"--codes", "0-255"}, 8, 8},
      {kConsoleFonts + "Lat15-Fixed16.psf.gz", {}, {"--codes", "0-255"}, 8, 16},
      {"/usr/share/fonts/X11/misc/ter-u24n_iso-8859-1.pcf.gz",
       {"--width", "12", "--height", "24"},
       {"--codes", "32-255"},
       12,
       24},
      {kConsoleFonts + "Uni2-Terminus32x16.psf.gz", {}, {"--codes", "0-255"}, 16, 32},
      {"sparse.bdf", {}, {"--codes", "0-255"}, 8, 12},
      {"sparse.bdf", {}, {"--codes", "0-31"}, 8, 12},
      {kConsoleFonts + "Lat15-Fixed16.psf.gz", {}, {"--baseline", "3"}, 8, 16},
      {kConsoleFonts + "Lat15-Fixed16.psf.gz", {}, {"--baseline", "40"}, 8, 16},
  };
  for (const Case& c : cases) {
    std::string options;
    for (const std::string& option : c.gfx) options += " " + option;
    SCOPED_TRACE(c.input + options);
    std::vector<std::string> raw = {c.input, "font.fon"};
    raw.insert(raw.end(), c.cell.begin(), c.cell.end());
    ASSERT_EQ(Convert(raw).exitCode, 0);
    std::vector<std::string> gfx = {c.input, "font.h", "--to", "gfx", "--name", "testFont"};
    gfx.insert(gfx.end(), c.cell.begin(), c.cell.end());
    gfx.insert(gfx.end(), c.gfx.begin(), c.gfx.end());
    ProgramResult converted = Convert(gfx);
    ASSERT_EQ(converted.exitCode, 0) << converted.err;

    const std::string table = ReadWholeFile("font.fon");
    const std::size_t glyphBytes = table.size() / 256;
    ASSERT_EQ(glyphBytes, static_cast<std::size_t>((c.width + 7) / 8 * c.height));
    DrawnFont drawn = DrawBack("font.h", "testFont");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(drawn.yAdvance, c.height);
    ASSERT_EQ(drawn.glyphs.size(), static_cast<std::size_t>(drawn.last - drawn.first + 1));
    int inked = 0;
    for (int code = drawn.first; code <= drawn.last; ++code) {
      SCOPED_TRACE("code " + std::to_string(code));
      const DrawnGlyph& glyph = drawn.glyphs[static_cast<std::size_t>(code - drawn.first)];
      EXPECT_EQ(glyph.xAdvance, c.width);
      ASSERT_EQ(glyph.cell,
                Hex(table.substr(static_cast<std::size_t>(code) * glyphBytes, glyphBytes)));
      std::vector<int> box = InkBox(glyph.cell, c.width, c.height);
      int top = glyph.width == 0 ? 0 : glyph.yOffset + drawn.baseline;
      EXPECT_EQ((std::vector<int>{glyph.xOffset, top, glyph.width, glyph.height}), box);
      inked += box[2] > 0;
    }
    const bool blankRange = c.gfx == std::vector<std::string>{"--codes", "0-31"};
    EXPECT_EQ(inked > 0, !blankRange);
  }
}

// The ink box of each glyph of a console font, as {left, top, width, height}, by the
// independent reading of psf_glyphs.py.
std::vector<std::vector<int>> OracleInkBoxes(const std::string& font) {
  ProgramResult read =
      RunShell("/usr/bin/python3 " + Quoted(PSF_GLYPHS_SCRIPT) + " " + Quoted(font));
  std::istringstream line(read.out);
  int width = 0, height = 0;
  std::string hex;
  line >> width >> height >> hex;
  std::size_t glyphDigits = hex.size() / 256;
  std::vector<std::vector<int>> boxes;
  for (std::size_t code = 0; code < 256 && glyphDigits > 0; ++code)
    boxes.push_back(InkBox(hex.substr(code * glyphDigits, glyphDigits), width, height));
  return boxes;
}

// The row below the lowest ink of a glyph, by the independent reading.
int RowBelowInk(const std::vector<std::vector<int>>& boxes, int code) {
  const std::vector<int>& box = boxes.at(static_cast<std::size_t>(code));
  return box[1] + box[3];
}

// A GFX header's baseline: the drawing program's reading of IDENTIFIER_BASELINE, and the rule
// its comment names.
struct Baseline {
  int rows = -1;
  std::string rule;
};

Baseline BaselineOf(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = arguments;
  all.insert(all.end(), {"base.h", "--to", "gfx", "--name", "base", "--codes", "65-65"});
  ProgramResult run = Convert(all);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string header = ReadWholeFile("base.h");
  std::size_t rule = header.find("rows below the top of the cell: ");
  Baseline baseline;
  if (rule == std::string::npos) return baseline;
  rule = header.find(": ", rule) + 2;
  baseline.rule = header.substr(rule, header.find(".\n", rule) - rule);
  baseline.rows = DrawBack("base.h", "base").baseline;
  return baseline;
}

// A raw 8x16 font whose capitals stand on row `capitals` and digits on row `digits` (rows
// counted from 1; 0 leaves them blank), "Q" and "J" on row 14 below the others.
std::string StandingFont(int capitals, int digits) {
  std::string table(256 * 16, '\0');
  auto stand = [&](int code, int row) {
    if (row == 0) return;
    table[static_cast<std::size_t>(code * 16 + 2)] = '\x18';
    table[static_cast<std::size_t>(code * 16 + row - 1)] = '\x7E';
  };
  for (int code = 'A'; code <= 'Z'; ++code)
    stand(code, capitals > 0 && (code == 'Q' || code == 'J') ? 14 : capitals);
  for (int code = '0'; code <= '9'; ++code) stand(code, digits);
  return table;
}

TEST_F(ConvertFirmwareTest, TheBaselineFollowsTheOptionTheInputOrTheCapitals) {
  // DejaVu Sans Mono's ascent at each size, as Pillow reads it through FreeType.
  for (int size : {11, 12, 13}) {
    SCOPED_TRACE(size);
    ProgramResult pillow =
        RunShell("/usr/bin/python3 -c \"from PIL import ImageFont; print(ImageFont.truetype('" +
                 kDejaVuSansMono + "', " + std::to_string(size) + ").getmetrics()[0])\"");
    ASSERT_EQ(pillow.exitCode, 0) << pillow.err;
    Baseline baseline = BaselineOf({kDejaVuSansMono, "--size", std::to_string(size)});
    EXPECT_EQ(baseline.rows, std::stoi(pillow.out));
    EXPECT_EQ(baseline.rule, "the ascent the input states");
  }
  // Console fonts state no line: their capitals stand on it.
  for (std::string font :
       {"Lat15-Fixed16.psf.gz", "Lat15-VGA8.psf.gz", "Uni2-Terminus32x16.psf.gz"}) {
    SCOPED_TRACE(font);
    std::vector<std::vector<int>> boxes = OracleInkBoxes(kConsoleFonts + font);
    int standing = RowBelowInk(boxes, 'H');
    ASSERT_EQ(standing, RowBelowInk(boxes, 'E'));
    Baseline baseline = BaselineOf({kConsoleFonts + font});
    EXPECT_EQ(baseline.rows, standing);
    EXPECT_EQ(baseline.rule, "the row most capitals and digits stand on");
  }
  const std::string onTheCapitals = "the row most capitals and digits stand on";
  const std::string onTheBottom =
      "the cell's bottom, as the input states no line and its capitals and digits share none";
  struct Case {
    int capitals;
    int digits;
    int rows;
    std::string rule;
  };
  const Case cases[] = {
      {11, 11, 11, onTheCapitals}, {11, 12, 11, onTheCapitals},  // 24 of 36 on row 11
      {0, 9, 9, onTheCapitals},                                  // the digits alone
      {11, 0, 11, onTheCapitals},  {13, 9, 13, onTheCapitals},   // 24 of 36 on row 13
      {0, 0, 16, onTheBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capitals) + " " + std::to_string(c.digits));
    WriteWholeFile("standing.fon", StandingFont(c.capitals, c.digits));
    Baseline baseline = BaselineOf({"standing.fon"});
    EXPECT_EQ(baseline.rows, c.rows);
    EXPECT_EQ(baseline.rule, c.rule);
  }
  // "A" to "L" on row 10, "M" to "Z" on row 11, "J" and "Q" on row 14: no row holds more than
  // half of the capitals.
  std::string split = StandingFont(11, 0);
  for (int code = 'A'; code < 'A' + 12; ++code) {
    split[static_cast<std::size_t>(code * 16 + 10)] = '\0';
    split[static_cast<std::size_t>(code * 16 + 9)] = '\x7E';
  }
  WriteWholeFile("split.fon", split);
  EXPECT_EQ(BaselineOf({"split.fon"}).rule, onTheBottom);

  // A stated ascent wins over the capitals, and --baseline over both.
  WriteWholeFile("sparse.bdf", FontWithEmptyGlyphs());
  Baseline stated = BaselineOf({"sparse.bdf"});
  EXPECT_EQ(stated.rows, 9);
  EXPECT_EQ(stated.rule, "the ascent the input states");
  Baseline given = BaselineOf({"sparse.bdf", "--baseline", "5"});
  EXPECT_EQ(given.rows, 5);
  EXPECT_EQ(given.rule, "as --baseline gives it");
}

// --baseline decides every yOffset: the glyph's top row less the rows above the baseline.
TEST_F(ConvertFirmwareTest, BaselineOptionSetsTheVerticalOffsets) {
  const std::string font = kConsoleFonts + "Lat15-Fixed16.psf.gz";
  const std::vector<std::vector<int>> boxes = OracleInkBoxes(font);
  ASSERT_EQ(boxes.size(), 256u);
  for (int rows : {0, 5, 16, 40}) {
    SCOPED_TRACE(rows);
    ASSERT_EQ(Convert({font, "b.h", "--to", "gfx", "--name", "b", "--baseline",
                       std::to_string(rows), "--codes", "65-72"})
                  .exitCode,
              0);
    DrawnFont drawn = DrawBack("b.h", "b");
    ASSERT_EQ(drawn.glyphs.size(), 8u);
    EXPECT_EQ(drawn.baseline, rows);
    for (int code = 'A'; code <= 'H'; ++code)
      EXPECT_EQ(drawn.glyphs[static_cast<std::size_t>(code - 'A')].yOffset,
                boxes[static_cast<std::size_t>(code)][1] - rows);
  }
}

// What GFX cannot hold, and options that do not belong to the output: one line, exit 1, no file.
TEST_F(ConvertFirmwareTest, WhatGfxCannotHoldIsRefused) {
  WriteWholeFile("x.fon", StandingFont(11, 11));
  ProgramResult far = Convert({"x.fon", "far.h", "--to", "gfx", "--baseline", "255"});
  EXPECT_EQ(far.exitCode, 1);
  EXPECT_EQ(far.err,
            "kestrova: x.fon: the glyph of code 48 would need a yOffset of -253 below a baseline "
            "255 rows down (as --baseline gives it); GFX holds -128 to 127\n");

  const std::pair<std::vector<std::string>, std::string> mistakes[] = {
      {{"x.fon", "x.h", "--to", "gfx", "--progmem"},
       "--progmem does not apply to reading raw or writing gfx"},
      {{"x.fon", "x.h", "--to", "gfx", "--lsb-first"},
       "--lsb-first does not apply to reading raw or writing gfx"},
      {{"x.fon", "x.h", "--to", "gfx", "--align", "right"},
       "--align does not apply to reading raw or writing gfx"},
      {{"x.fon", "x.h", "--baseline", "3"},
       "--baseline does not apply to reading raw or writing c"},
      {{"x.fon", "x.inc", "--progmem"}, "--progmem does not apply to reading raw or writing inc"},
      {{"x.fon", "x.h", "--to", "gfx", "--baseline", "-1"},
       "--baseline takes a whole number of rows from 0 to 255"},
      {{"x.fon", "x.h", "--to", "gfx", "--baseline", "256"},
       "--baseline takes a whole number of rows from 0 to 255"},
      {{"x.fon", "x.h", "--align", "center"}, "--align takes left or right"},
      {{"x.fon", "x.h", "--glcd", "--align", "left"},
       "--align applies only to rows, not to --glcd's columns"},
      {{"x.h", "x.fon", "--from", "gfx"}, "gfx can be written but not read"},
  };
  for (const auto& [arguments, message] : mistakes) {
    SCOPED_TRACE(message);
    ProgramResult run = Convert(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrova: " + message);
    EXPECT_NE(run.err.find("Usage: kestrova --convert"), std::string::npos);
  }
  EXPECT_EQ(FontFiles(), std::vector<std::string>{"x.fon"});
}

// Each row's bytes read as one big-endian number and moved down to its low `width` bits, each
// byte then mirrored when `mirrored`.
std::string RightAligned(const std::string& table, int width, bool mirrored) {
  const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
  std::string aligned = table;
  for (std::size_t row = 0; row < table.size(); row += rowBytes) {
    unsigned long number = 0;
    for (std::size_t k = 0; k < rowBytes; ++k)
      number = number << 8 | static_cast<unsigned char>(table[row + k]);
    number >>= rowBytes * 8 - static_cast<std::size_t>(width);
    for (std::size_t k = rowBytes; k-- > 0; number >>= 8) {
      unsigned byte = number & 0xFF;
      unsigned out = byte;
      if (mirrored) {
        out = 0;
        for (int bit = 0; bit < 8; ++bit)
          if ((byte >> bit & 1) != 0) out |= 0x80u >> bit;
      }
      aligned[row + k] = static_cast<char>(out);
    }
  }
  return aligned;
}

// The C table with --align right and --progmem, at 5x7 (an HD44780 character), 8x16 and 12x10,
// built for the host and printed back byte for byte.
TEST_F(ConvertFirmwareTest, RightAlignedRowsAndProgmemPrintBack) {
  struct Case {
    int width;
    int height;
    std::vector<std::string> options;
    bool right;
    bool mirrored;
  };
  const Case cases[] = {
      {5, 7, {"--align", "right", "--progmem"}, true, false},
      {5, 7, {"--align", "right", "--lsb-first"}, true, true},
      {5, 7, {"--align", "left", "--progmem"}, false, false},
      {8, 16, {"--align", "right", "--progmem"}, true, false},
      {8, 16, {"--progmem"}, false, false},
      {12, 10, {"--align", "right", "--progmem"}, true, false},
      {12, 10, {"--align", "right", "--lsb-first", "--progmem"}, true, true},
  };
  for (const Case& c : cases) {
    const std::string w = std::to_string(c.width);
    const std::string h = std::to_string(c.height);
    std::string options;
    for (const std::string& option : c.options) options += " " + option;
    SCOPED_TRACE(w + "x" + h + options);
    const std::string table = TableOfShape(c.width, c.height);
    WriteWholeFile("x.fon", table);
    std::vector<std::string> arguments = {"x.fon", "table.h", "--width", w, "--height", h};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ProgramResult run = Convert(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string header = ReadWholeFile("table.h");
    bool progmem = header.find("] PROGMEM = {") != std::string::npos;
    EXPECT_EQ(progmem, options.find("--progmem") != std::string::npos);
    WriteWholeFile("print.c",
                   "#include <stdio.h>\n#include \"table.h\"\nint main(void) {\n"
                   "  size_t i, j;\n  for (i = 0; i < sizeof table / sizeof table[0]; ++i)\n"
                   "    for (j = 0; j < sizeof table[0]; ++j) putchar(table[i][j]);\n"
                   "  return 0;\n}\n");
    std::string printed = BuildAndRun("print.c", "");
    std::string expected = c.right ? RightAligned(table, c.width, c.mirrored) : table;
    EXPECT_EQ(Hex(printed), Hex(expected));
  }
}

}  // namespace
}  // namespace kestrova
