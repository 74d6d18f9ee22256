/*
 * Reads real fonts through ParseFreeTypeFont and checks the cells against readers that do not go
 * through it: the unifont.hex text file, Pillow's PCF reader run by a Python script, and Pillow's
 * FreeType metrics for the default size rule. ReadBytes and Parse load a file from the paths below
 * and pass it with options; Height sets only the row count. Blank and the hex cells hold one byte
 * per row, matching the 8-pixel cells compared here. The tests cover code page mapping, strike
 * choice, cutting and blanking with a single notice each, and refusals that come back as one line
 * with no glyphs.
 */
#include "format/freetype_font.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/code_page_437.h"

namespace kestrova {
namespace {

// Fixed paths to fonts installed on the system; the tests need these files present.
const std::string kUnifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
const std::string kUnifontHex = "/usr/share/unifont/unifont.hex";
const std::string kTerminusOtb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string kX11Misc = "/usr/share/fonts/X11/misc/";
const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // ADD_FAILURE is non-fatal, so an unreadable path still returns an empty string and the parser
  // is then handed empty input.
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ReadResult Parse(const std::string& path, FreeTypeOptions options) {
  return ParseFreeTypeFont(ReadBytes(path), options);
}

FreeTypeOptions Height(int height) {
  FreeTypeOptions options;
  options.height = height;
  return options;
}

using Cell = std::vector<std::uint8_t>;

// One zero byte per row, which matches only cells at most 8 pixels wide.
Cell Blank(int height) { return Cell(static_cast<std::size_t>(height), 0); }

// Pillow's PCF reader, independent of FreeType, through tests/format/pcf_glyphs.py: the cells of
// every code the font numbers.
std::map<int, Cell> PillowPcfGlyphs(const std::string& path, int height) {
  // KESTROVA_PYTHON and PCF_GLYPHS_SCRIPT are string-literal macros, joined with the adjacent
  // literals at compile time before the path and sizes are appended.
  std::string command = KESTROVA_PYTHON " " PCF_GLYPHS_SCRIPT " " + path + " " +
                        std::to_string(kEditorWidth) + " " + std::to_string(height);
  std::map<int, Cell> glyphs;
  FILE* pipe = ::popen(command.c_str(), "r");
  // If the process cannot start, the map comes back empty, and a caller's size or count assertion
  // then fails.
  if (pipe == nullptr) return glyphs;
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  // A non-zero exit status is reported, but whatever output arrived is still parsed.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::istringstream lines(output);
  int code;
  std::string hex;
  // Each record is a code followed by hex digits, two per row byte: "3 0018" gives code 3 the rows
  // {0x00, 0x18}; a lone trailing digit is skipped by the i + 1 bound.
  while (lines >> code >> hex) {
    Cell& cell = glyphs[code];
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      cell.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return glyphs;
}

// unifont.hex: "0041:0000000018242442427E424242420000", 16 rows of an 8-wide glyph (32 digits);
// wider glyphs have 64 digits and are left out.
std::map<char32_t, Cell> UnifontHexNarrowGlyphs() {
  std::map<char32_t, Cell> glyphs;
  std::ifstream in(kUnifontHex);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t colon = line.find(':');
    // 32 digits after the colon are 16 one-byte rows of an 8-wide glyph; 64-digit lines (two bytes
    // a row) and lines without a colon are skipped, and a missing file leaves the map empty.
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    Cell cell;
    for (std::size_t i = colon + 1; i < line.size(); i += 2)
      cell.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = cell;
  }
  return glyphs;
}

TEST(FreeTypeFont, UnifontAtSixteenRowsIsUnifontHexBitForBit) {
  auto hex = UnifontHexNarrowGlyphs();
  ReadResult result = Parse(kUnifont, Height(16));
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_TRUE(result.notices.empty()) << result.notices.front();
  EXPECT_EQ(result.font.width, 8);
  EXPECT_EQ(result.font.height, 16);
  ASSERT_EQ(result.font.glyphs.size(), 256u);
  // Code 0 is expected blank and is not looked up in the hex map.
  EXPECT_EQ(result.font.glyphs.at(0), Blank(16));
  for (int code = 1; code < 256; ++code) {
    // The expected cell is the hex glyph of the code point GlyphCodePoint gives for this byte.
    char32_t character = GlyphCodePoint(static_cast<std::uint8_t>(code));
    ASSERT_TRUE(hex.count(character)) << code;
    EXPECT_EQ(result.font.glyphs.at(static_cast<std::uint32_t>(code)), hex.at(character))
        << "code " << code;
  }
}

TEST(FreeTypeFont, Latin1TakesCodeNFromUPlus00NNAndLeavesTheControlCodesBlank) {
  auto hex = UnifontHexNarrowGlyphs();
  FreeTypeOptions options;
  options.codePage = CodePage::Latin1;
  ReadResult result = Parse(kUnifont, options);
  ASSERT_TRUE(result.Ok()) << result.error;
  for (const std::string& notice : result.notices)
    EXPECT_EQ(notice.find("blank"), std::string::npos)
        << "control codes are not missing: " << notice;
  // Code 233 is 0xE9, so Latin1 must take U+00E9 directly.
  EXPECT_EQ(result.font.glyphs.at(233), hex.at(U'\u00E9'));
  for (int code = 0; code < 256; ++code) {
    // Codes 0 to 31 and 127 to 159 must be blank, and the notice check above shows their blankness
    // is not reported as missing characters.
    bool control = code < 32 || (code >= 127 && code < 160);
    // Unifont draws the soft hyphen as a box two cells wide; the other characters are narrow.
    if (code == 0xAD) continue;
    Cell expected = control ? Blank(16) : hex.at(static_cast<char32_t>(code));
    EXPECT_EQ(result.font.glyphs.at(static_cast<std::uint32_t>(code)), expected) << code;
  }
}

// The OTB's strikes, its PCF twins read by FreeType, and the PCF read by Pillow all agree; the
// OTB's 8x14 strike declares itself 7 pixels wide, so the choice goes by advances.
TEST(FreeTypeFont, TerminusStrikesEqualTheTerminusPcfFontsReadByPillowAndAsPcf) {
  for (int height : {14, 16}) {
    std::string pcf = kX11Misc + "ter-u" + std::to_string(height) + "n_iso-8859-1.pcf.gz";
    auto pillow = PillowPcfGlyphs(pcf, height);
    // 95 is the count of codes 32 to 126, the range compared below.
    ASSERT_GE(pillow.size(), 95u) << pcf;
    ReadResult otb = Parse(kTerminusOtb, Height(height));
    ReadResult fromPcf = Parse(pcf, Height(height));
    ASSERT_TRUE(otb.Ok()) << otb.error;
    ASSERT_TRUE(fromPcf.Ok()) << fromPcf.error;
    for (std::uint32_t code = 32; code <= 126; ++code) {
      EXPECT_EQ(otb.font.glyphs.at(code), pillow.at(static_cast<int>(code)))
          << "OTB, height " << height << ", code " << code;
      EXPECT_EQ(fromPcf.font.glyphs.at(code), pillow.at(static_cast<int>(code)))
          << "PCF, height " << height << ", code " << code;
    }
  }
}

TEST(FreeTypeFont, APcfWithoutAUnicodeMapIsReadByItsOwnNumbers) {
  std::string pcf = kX11Misc + "ter-u16n_koi8-r.pcf.gz";
  auto pillow = PillowPcfGlyphs(pcf, 16);
  ReadResult result = Parse(pcf, Height(16));
  ASSERT_TRUE(result.Ok()) << result.error;
  ASSERT_TRUE(pillow.count(0xC1));  // KOI8-R's small a, unlike anything at U+00C1
  // Code 0 is not compared; codes the Pillow output lacks must come back blank.
  for (std::uint32_t code = 1; code < 256; ++code) {
    auto found = pillow.find(static_cast<int>(code));
    Cell expected = found == pillow.end() ? Blank(16) : found->second;
    EXPECT_EQ(result.font.glyphs.at(code), expected) << code;
  }
}

// Scans from the bottom row up and returns the index of the last row with ink, or -1 for a blank
// cell: {0, 0x18, 0} gives 1.
int LowestInkRow(const Cell& cell) {
  for (int row = static_cast<int>(cell.size()) - 1; row >= 0; --row)
    if (cell[static_cast<std::size_t>(row)] != 0) return row;
  return -1;
}

TEST(FreeTypeFont, DejaVuSansMonoHasInkEverywhereAndItsUnderscoreIsLowest) {
  // For these letters the underscore must lie strictly lower; the other letters need only not
  // reach below it.
  const std::string baseLetters = "ABCDEFGHIKLMNOPRSTUVWXYZabcdehiklmnorstuvwxz";
  for (int height : {8, 14, 16}) {
    ReadResult result = Parse(kDejaVuSansMono, Height(height));
    ASSERT_TRUE(result.Ok()) << result.error;
    const auto& glyphs = result.font.glyphs;
    // Codes 33 to 126 are the printable characters other than space, each of which must have some
    // ink at every height.
    for (std::uint32_t code = 33; code <= 126; ++code)
      EXPECT_NE(LowestInkRow(glyphs.at(code)), -1) << "height " << height << ", code " << code;
    int underscore = LowestInkRow(glyphs.at('_'));
    // The range 'A' to 'z' also covers the six punctuation codes between the cases, which isalpha
    // skips.
    for (char letter = 'A'; letter <= 'z'; ++letter) {
      if (!std::isalpha(static_cast<unsigned char>(letter))) continue;
      int lowest = LowestInkRow(glyphs.at(static_cast<std::uint32_t>(letter)));
      EXPECT_GE(underscore, lowest) << "height " << height << ", letter " << letter;
      if (baseLetters.find(letter) != std::string::npos) {
        EXPECT_GT(underscore, lowest) << "height " << height << ", letter " << letter;
      }
    }
  }
}

TEST(FreeTypeFont, InkOutsideTheCellIsCutWithOneNotice) {
  FreeTypeOptions options;
  options.size = 24;
  ReadResult result = Parse(kDejaVuSansMono, options);
  ASSERT_TRUE(result.Ok()) << result.error;
  // Many glyphs overflow at size 24, yet exactly one notice reports the cutting.
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_NE(result.notices[0].find("cut off"), std::string::npos) << result.notices[0];
}

// Unifont's pixels are squares of the em's sixteenth, so at 32 pixels each is 2 x 2 and the
// cell keeps the top-left quarter of every glyph, doubled.
TEST(FreeTypeFont, InkInsideTheCellStaysWhereItFallsWhenTheRestIsCut) {
  auto hex = UnifontHexNarrowGlyphs();
  FreeTypeOptions options;
  options.size = 32;
  ReadResult result = Parse(kUnifont, options);
  ASSERT_TRUE(result.Ok()) << result.error;
  for (int code = 1; code < 256; ++code) {
    const Cell& source = hex.at(GlyphCodePoint(static_cast<std::uint8_t>(code)));
    Cell expected = Blank(16);
    // Target pixel (x, y) takes source pixel (x / 2, y / 2): target row 5, column 3 reads source
    // row 2, bit 0x80 >> 1; only source rows 0 to 7 and columns 0 to 3 reach the cell.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (source[static_cast<std::size_t>(y / 2)] & (0x80 >> (x / 2)))
          expected[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    EXPECT_EQ(result.font.glyphs.at(static_cast<std::uint32_t>(code)), expected) << code;
  }
}

TEST(FreeTypeFont, MissingCharactersAreBlankWithOneNotice) {
  // The ISO 8859-1 Terminus has ASCII and Latin-1, and none of code page 437's graphics.
  ReadResult result = Parse(kX11Misc + "ter-u16n_iso-8859-1.pcf.gz", Height(16));
  ASSERT_TRUE(result.Ok()) << result.error;
  // Many codes are blank, but they share one notice.
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_NE(result.notices[0].find("blank"), std::string::npos) << result.notices[0];
  EXPECT_EQ(result.font.glyphs.at(1), Blank(16));    // the smiling face
  EXPECT_NE(result.font.glyphs.at(130), Blank(16));  // code page 437's é is there
}

// What Pillow's FreeType binding says of DejaVu Sans at each pixel size: its widest advance over
// 32 to 126 and its line.
struct PillowMetrics {
  // Largest advance over codes 32 to 126 in whole pixels, as Pillow rounds it in mode '1'.
  int widestAdvance;
  // Sum of the two values getmetrics returns at that size.
  int line;
};

std::map<int, PillowMetrics> PillowDejaVuSansMetrics() {
  // Prints one line per size from 4 to 19, sixteen in all, which the test asserts.
  std::string command =
      KESTROVA_PYTHON
      " -c \"from PIL import ImageFont\n"
      "for size in range(4, 20):\n"
      "  f = ImageFont.truetype('" +
      kDejaVuSans +
      "', size)\n"
      "  print(size, round(max(f.getlength(chr(c), mode='1') for c in range(32, 127))), "
      "sum(f.getmetrics()))\"";
  std::map<int, PillowMetrics> metrics;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return metrics;
  int size, advance, line;
  // Reads triples until the output ends or stops matching the pattern.
  while (std::fscanf(pipe, "%d %d %d", &size, &advance, &line) == 3)
    metrics[size] = {advance, line};
  EXPECT_EQ(::pclose(pipe), 0);
  return metrics;
}

TEST(FreeTypeFont, TheAdvanceRuleSetsTheSizeOfAProportionalFont) {
  auto metrics = PillowDejaVuSansMetrics();
  ASSERT_EQ(metrics.size(), 16u);
  int ruleSize = 0;
  // The map iterates in ascending size, so ruleSize ends as the largest size whose widest advance
  // fits kEditorWidth, and stays 0 if none does.
  for (auto [size, m] : metrics)
    if (m.widestAdvance <= kEditorWidth) ruleSize = size;
  // At the next size the line still fits 16 rows, so the width, not the height, must be what stops
  // the default size there.
  ASSERT_LE(metrics.at(ruleSize + 1).line, 16) << "the line would fit one size more";
  FreeTypeOptions atRuleSize;
  atRuleSize.size = ruleSize;
  ReadResult byDefault = Parse(kDejaVuSans, FreeTypeOptions{});
  ReadResult explicitly = Parse(kDejaVuSans, atRuleSize);
  ASSERT_TRUE(byDefault.Ok()) << byDefault.error;
  ASSERT_TRUE(explicitly.Ok()) << explicitly.error;
  EXPECT_EQ(byDefault.font.glyphs, explicitly.font.glyphs) << "default is not size " << ruleSize;
  atRuleSize.size = ruleSize + 1;
  // One size larger must give different glyphs, so the match above cannot come from sizes that
  // draw alike.
  EXPECT_NE(byDefault.font.glyphs, Parse(kDejaVuSans, atRuleSize).font.glyphs);
}

std::string RandomBytes(std::size_t count) {
  // A fixed seed gives the same bytes every run; each character keeps the low byte of the 32-bit
  // draw.
  std::mt19937 random(13);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Keeps the first half of a file, cutting its tables off partway.
std::string Half(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

TEST(FreeTypeFont, RefusesWhatItCannotDrawWithOneLine) {
  std::string dejaVu = ReadBytes(kDejaVuSansMono);
  std::string terminus = ReadBytes(kTerminusOtb);
  // Each option set changes a single field from its default.
  FreeTypeOptions sizeZero, sizeHuge, heightZero, width33, terminusSize15;
  sizeZero.size = 0;
  sizeHuge.size = 1000;
  heightZero.height = 0;
  width33.width = 33;
  terminusSize15.size = 15;
  struct Case {
    const char* name;
    std::string bytes;
    FreeTypeOptions options;
    std::string error;  // a part of the message
  } cases[] = {
      {"TrueType cut in half", Half(dejaVu), {}, "damaged or truncated"},
      {"OTB cut in half", Half(terminus), {}, "damaged"},
      {"PCF cut in half", Half(ReadBytes(kX11Misc + "ter-u16n_iso-8859-1.pcf.gz")), {}, "damaged"},
      {"random bytes", RandomBytes(4096), {}, "not a TrueType, OpenType or PCF font"},
      {"zeros", std::string(65536, '\0'), {}, "not a TrueType, OpenType or PCF font"},
      {"empty", "", {}, "is empty"},
      {"too large", std::string(kFreeTypeMaxFontBytes + 1, '\0'), {}, "more than 8 MB"},
      {"size 0", dejaVu, sizeZero, "size must be a whole number of pixels from 1 to 255"},
      {"size 1000", dejaVu, sizeHuge, "size must be a whole number of pixels from 1 to 255"},
      {"height 0", dejaVu, heightZero, "height must be from 1 to 32 rows"},
      {"width 33", dejaVu, width33, "width must be from 1 to 32 pixels"},
      {"no strike fits", terminus, Height(8),
       "no strike fits an 8 x 8 cell; its strikes are 6x12, 8x14, 8x16, 10x18"},
      {"no such strike", terminus, terminusSize15,
       "has no strike of 15 pixels; its strikes are 6x12"},
  };
  // Every case must name its fault in one line and bring no glyphs; "no strike fits" keeps the
  // default width, and its expected text names an 8 x 8 cell.
  for (const Case& c : cases) {
    ReadResult result = ParseFreeTypeFont(c.bytes, c.options);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.name;
    EXPECT_TRUE(result.font.glyphs.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kestrova
