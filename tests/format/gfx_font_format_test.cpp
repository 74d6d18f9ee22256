#include "format/gfx_font_format.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/bdf_format.h"
#include "format/editor_font.h"

namespace kestrova {
namespace {

// A blank font of 256 glyphs of `width` x `height`.
BitmapFont BlankFont(int width, int height) {
  BitmapFont font;
  font.width = width;
  font.height = height;
  for (std::uint32_t code = 0; code < 256; ++code)
    font.glyphs[code].assign(GlyphBytes(width, height), 0);
  return font;
}

// The line of the header that holds `text`, without its leading blanks.
std::string LineWith(const std::string& header, const std::string& text) {
  std::size_t at = header.find(text);
  if (at == std::string::npos) return "";
  std::size_t start = header.rfind('\n', at) + 1;
  start = header.find_first_not_of(' ', start);
  return header.substr(start, header.find('\n', at) - start);
}

// The bytes of a glyph's box run on across the ends of its rows, the last byte padded with
// zero bits; the box is placed by its left column and its top row less the baseline.
TEST(GfxFontFormat, BoxesArePackedAcrossRowEndsAndPlacedFromTheBaseline) {
  BitmapFont font = BlankFont(12, 8);
  // An "X" 3 pixels square in rows 2 to 4 and columns 1 to 3: 101 010 101.
  std::vector<std::uint8_t>& x = font.glyphs.at('X');
  x[2 * 2] = 0x50, x[3 * 2] = 0x20, x[4 * 2] = 0x50;
  // Two full rows of 12 pixels: 24 set bits, three whole bytes.
  std::vector<std::uint8_t>& bar = font.glyphs.at('=');
  bar[5 * 2] = 0xFF, bar[5 * 2 + 1] = 0xF0, bar[6 * 2] = 0xFF, bar[6 * 2 + 1] = 0xF0;
  std::string error;
  std::string header = FormatGfxFont(font, {"f", '=', 'X', 6}, error);
  ASSERT_EQ(error, "");
  // Each glyph's code comes before its bytes; a glyph without ink has none.
  EXPECT_NE(header.find("    /* 61 '=' */\n    0xFF, 0xFF, 0xFF,\n    /* 62 '>' */\n    /* 63"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("    /* 88 'X' */\n    0xAA, 0x80,\n};"), std::string::npos) << header;
  EXPECT_EQ(LineWith(header, "}, /* 61 '=' */"), "{0, 12, 2, 12, 0, -1}, /* 61 '=' */");
  EXPECT_EQ(LineWith(header, "}, /* 62 '>' */"), "{3, 0, 0, 12, 0, 0}, /* 62 '>' */");
  EXPECT_EQ(LineWith(header, "}, /* 88 'X' */"), "{3, 3, 3, 12, 1, -4}, /* 88 'X' */");
  EXPECT_EQ(LineWith(header, "const GFXfont f PROGMEM"),
            "const GFXfont f PROGMEM = {(uint8_t *)fBitmaps, (GFXglyph *)fGlyphs, 61, 88, 8};");
  EXPECT_EQ(LineWith(header, "#define F_BASELINE"), "#define F_BASELINE 6");
}

// The ascent a BDF states reaches the writer through fitting; a font that states none leaves
// the baseline to its capitals.
TEST(GfxFontFormat, TheStatedAscentSurvivesFitting) {
  const std::string head = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 12 0 -3\n";
  const std::string glyphs =
      "CHARS 1\nSTARTCHAR H\nENCODING 72\nBBX 6 7 1 0\nBITMAP\n84\n84\n84\nFC\n84\n84\n84\n"
      "ENDCHAR\nENDFONT\n";
  ReadResult stated = ParseBdf(head + "FONT_ASCENT 10\nFONT_DESCENT 2\n" + glyphs);
  ASSERT_TRUE(stated.Ok()) << stated.error;
  ReadResult fitted = FitToEditorFont(std::move(stated.font), false);
  ASSERT_TRUE(fitted.Ok()) << fitted.error;
  EXPECT_EQ(fitted.font.ascent, 10);
  GfxBaseline baseline = ChooseGfxBaseline(fitted.font, std::nullopt);
  EXPECT_EQ(baseline.rows, 10);
  EXPECT_EQ(baseline.rule, "the ascent the input states");

  ReadResult unstated = ParseBdf(head + glyphs);
  ASSERT_TRUE(unstated.Ok()) << unstated.error;
  EXPECT_EQ(unstated.font.ascent, std::nullopt);
  ReadResult unstatedFitted = FitToEditorFont(std::move(unstated.font), false);
  baseline = ChooseGfxBaseline(unstatedFitted.font, std::nullopt);
  EXPECT_EQ(baseline.rows, 9);  // "H" stands on the baseline, 9 rows down
  EXPECT_EQ(baseline.rule, "the row most capitals and digits stand on");
  EXPECT_EQ(ChooseGfxBaseline(unstatedFitted.font, 4).rows, 4);
}

}  // namespace
}  // namespace kestrova
