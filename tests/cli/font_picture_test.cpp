/*
 * Tests the text pictures of glyphs and the helpers around them. DrawCodes sets the glyphs of some
 * codes side by side, either in half-block characters with two pixel rows to a line or in ASCII
 * with two characters to a pixel and a line to a row. DrawFontTable stacks such pictures into
 * bands labelled with their first code. GlyphsPerBand picks how many glyphs a band holds, and
 * CodesOfText turns typed text into codes. Every picture comes from SmallFont, so the expected
 * strings follow from its two drawn glyphs.
 */
#include "cli/font_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

// An 8x8 font whose "A" (65) is a small letter and whose "|" (124) is one column; every other
// glyph is blank.
BitmapFont SmallFont(int height = 8) {
  // Each glyph first gets `height` zero rows, so codes without a drawing come out blank.
  BitmapFont font;
  font.width = 8;
  font.height = height;
  for (int code = 0; code < 256; ++code)
    font.glyphs[static_cast<std::uint32_t>(code)].assign(static_cast<std::size_t>(height), 0);
  font.glyphs['A'] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x00, 0x00};
  font.glyphs['|'] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
  // A taller font pads "A" with blank rows but keeps "|" lit to the bottom, and a shorter one cuts
  // both.
  font.glyphs['A'].resize(static_cast<std::size_t>(height), 0);
  font.glyphs['|'].resize(static_cast<std::size_t>(height), 0x10);
  return font;
}

TEST(DrawCodes, HalfBlocksPutTwoRowsInALine) {
  std::vector<std::uint8_t> codes = {'A', '|'};
  // A lit top pixel gives ▀, a lit bottom one ▄, and both give █. Rows 0x18 and 0x24 of "A" light
  // columns 3–4 and 2 and 5, so the first line starts "  ▄▀▀▄". The bar of "|" sits at column
  // 8+3=11.
  EXPECT_EQ(DrawCodes(SmallFont(), codes, PictureStyle::HalfBlocks),
            "  \u2584\u2580\u2580\u2584     \u2588\n"
            " \u2588\u2584\u2584\u2584\u2584\u2588    \u2588\n"
            " \u2588    \u2588    \u2588\n"
            "           \u2588\n");
}

TEST(DrawCodes, AsciiTakesTwoCharactersAPixelAndALineARow) {
  std::vector<std::uint8_t> codes = {'|', 'A'};
  // Lines stop after their last lit pixel, so the two bottom lines, which are blank in "A", hold
  // only the bar.
  EXPECT_EQ(DrawCodes(SmallFont(), codes, PictureStyle::Ascii),
            "      ##              ####\n"
            "      ##            ##    ##\n"
            "      ##          ##        ##\n"
            "      ##          ############\n"
            "      ##          ##        ##\n"
            "      ##          ##        ##\n"
            "      ##\n"
            "      ##\n");
}

TEST(DrawCodes, ALineCountFollowsTheHeight) {
  std::vector<std::uint8_t> codes = {'|'};
  for (int height : {8, 14, 16}) {
    std::string halfBlocks = DrawCodes(SmallFont(height), codes, PictureStyle::HalfBlocks);
    std::string ascii = DrawCodes(SmallFont(height), codes, PictureStyle::Ascii);
    // Every height here is even, so half blocks give exactly height/2 lines.
    EXPECT_EQ(std::count(halfBlocks.begin(), halfBlocks.end(), '\n'), height / 2);
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), height);
  }
}

TEST(DrawFontTable, LabelsEachBandWithItsFirstCode) {
  for (int perLine : {8, 16}) {
    SCOPED_TRACE(perLine);
    std::string table = DrawFontTable(SmallFont(), perLine, PictureStyle::HalfBlocks);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos;
         start = end + 1)
      lines.push_back(table.substr(start, end - start));
    const int bands = 256 / perLine;
    // Each band takes five lines: its label, then four half-block lines for the eight rows.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(bands * 5));
    for (int band = 0; band < bands; ++band)
      EXPECT_EQ(lines[static_cast<std::size_t>(band * 5)], std::to_string(band * perLine));
    // "A" is the second glyph of the band of 64 with 8 a line, the second of 64 with 16.
    int band = 64 / perLine;
    std::vector<std::uint8_t> codes;
    for (int code = band * perLine; code < (band + 1) * perLine; ++code)
      codes.push_back(static_cast<std::uint8_t>(code));
    // band*perLine is 64 for both widths, so the search finds "\n64\n", and +4 lands on the band's
    // first picture line.
    EXPECT_EQ(table.substr(table.find("\n" + std::to_string(band * perLine) + "\n") + 4,
                           DrawCodes(SmallFont(), codes, PictureStyle::HalfBlocks).size()),
              DrawCodes(SmallFont(), codes, PictureStyle::HalfBlocks));
  }
}

// 8 pixels wide: 16 from 128 columns on, else 8, however narrow; other widths: as many as fit.
TEST(GlyphsPerBand, AsManyAsFitTheTerminal) {
  // Without a terminal, the cases give 16. Otherwise they give the largest of 16, 8 and 4 whose
  // glyphs fit, as with 12 wide in 80 columns giving 4. Glyphs 32 wide still give 2 in 40 columns.
  const struct {
    bool terminal;
    int columns;
    int glyphWidth;
    int band;
  } cases[] = {
      {false, 0, 8, 16}, {true, 128, 8, 16},  {true, 200, 8, 16},  {true, 127, 8, 8},
      {true, 80, 8, 8},  {true, 20, 8, 8},    {true, 0, 8, 8},     {false, 0, 32, 16},
      {true, 80, 1, 16}, {true, 80, 5, 16},   {true, 80, 6, 8},    {true, 80, 12, 4},
      {true, 80, 16, 4}, {true, 80, 32, 2},   {true, 512, 32, 16}, {true, 511, 32, 8},
      {true, 64, 32, 2}, {true, 200, 12, 16}, {true, 191, 12, 8},  {true, 40, 32, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.glyphWidth) + " wide");
    EXPECT_EQ(GlyphsPerBand(c.terminal, c.columns, c.glyphWidth), c.band);
  }
}

TEST(CodesOfText, AreTheCodesTypedKeysGive) {
  // With utf8 false, the bytes pass through as codes. Otherwise characters with no code, and bytes
  // that are not UTF-8, are dropped.
  const std::tuple<std::string, bool, std::vector<std::uint8_t>> cases[] = {
      {"Ab1", true, {'A', 'b', '1'}},
      {"\xC3\xA9", true, {130}},      // é
      {"\xE2\x96\x88", true, {219}},  // █
      {"a\xE2\x82\xAC"
       "b",
       true,
       {'a', 'b'}},  // € has no code page 437 form
      {"\xFF"
       "x",
       true,
       {'x'}},  // not UTF-8
      {"\xC3\xA9", false, {0xC3, 0xA9}},
  };
  for (const auto& [text, utf8, codes] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CodesOfText(text, utf8), codes);
  }
}

}  // namespace
}  // namespace kestrova
