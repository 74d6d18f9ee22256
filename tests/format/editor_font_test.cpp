/*
 * Checks FitToEditorFont and the raw format's ParseRaw and FormatRaw, which read and write a bare
 * run of 256 glyphs. FitToEditorFont takes cells from 1x1 to 32x32 and can pad short 8-wide fonts.
 * FontOf builds test fonts whose glyphs are all 0xFF except a chosen first byte, so padding rows
 * and blank codes stand out as zero bytes. Table-driven cases follow each size or shape to either
 * an exact error message or the expected cell. The raw tests write what they read back through
 * FormatRaw, so a lost or moved byte shows.
 */
#include "format/editor_font.h"

#include <gtest/gtest.h>

#include <optional>

#include "format/raw_format.h"
#include "format_test_support.h"

namespace kestrova {
namespace {

// Each listed code gets height * RowBytes(width) bytes of 0xFF with only its first byte set, so a
// 12x13 glyph is 26 bytes; codes not listed are absent, which shows how the fitting fills them.
BitmapFont FontOf(int width, int height, std::map<std::uint32_t, std::uint8_t> firstRows) {
  BitmapFont font;
  font.width = width;
  font.height = height;
  for (auto [code, row] : firstRows) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(height * RowBytes(width)), 0xFF);
    // A zero height or width gives an empty vector, and indexing it would go out of range, so the
    // refused 8x0 and 0x8 cases still build.
    if (!rows.empty()) rows[0] = row;
    font.glyphs.emplace(code, rows);
  }
  return font;
}

// Every cell up to 32x32 is taken as it is; --pad reaches 8x8, 8x14 or 8x16 from an 8-pixel-wide
// font lower than 16 and leaves every other font alone.
TEST(FitToEditorFont, TakesEveryCellUpTo32x32AndPadsOnlyShort8WideFonts) {
  struct Case {
    int width, height;
    bool pad;
    int fittedHeight;  // 0 when refused
  };
  // Padding picks the first of 8, 14 and 16 rows at or above the height: 8x1 becomes 8x8, 8x9
  // becomes 8x14 and 8x15 becomes 8x16; 12x13 and 8x17 stay as they are, and 8x0 is refused even
  // with padding.
  const Case cases[] = {
      {8, 8, false, 8},   {8, 14, false, 14}, {8, 16, true, 16},  {8, 13, false, 13},
      {8, 13, true, 14},  {8, 1, true, 8},    {8, 9, true, 14},   {8, 15, true, 16},
      {8, 17, true, 17},  {8, 32, true, 32},  {9, 16, false, 16}, {6, 8, true, 8},
      {6, 12, true, 12},  {1, 1, false, 1},   {5, 7, true, 7},    {32, 32, false, 32},
      {12, 13, true, 13}, {8, 0, true, 0},    {0, 8, false, 0},   {33, 16, false, 0},
      {16, 33, false, 0}, {64, 128, true, 0},
  };
  for (const Case& c : cases) {
    const std::string shape = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(shape + (c.pad ? " --pad" : ""));
    // Only code 65 is given, so code 66, checked below, exists only if the fitting added it.
    ReadResult fitted = FitToEditorFont(FontOf(c.width, c.height, {{65, 0x18}}), c.pad);
    if (c.fittedHeight == 0) {
      EXPECT_EQ(fitted.error,
                "the glyphs are " + shape + "; cells from 1x1 to 32x32 can be loaded");
      continue;
    }
    ASSERT_TRUE(fitted.Ok()) << fitted.error;
    EXPECT_EQ(fitted.font.width, c.width);
    EXPECT_EQ(fitted.font.height, c.fittedHeight);
    EXPECT_EQ(fitted.font.glyphs.size(), 256u);
    EXPECT_EQ(fitted.font.glyphs.at(66).size(), GlyphBytes(c.width, c.fittedHeight));
  }
}

TEST(FitToEditorFont, PadsAtTheBottomBlanksMissingCodesAndCountsCodesBeyond255Once) {
  // Codes 256 and 9000 are both dropped, and the notice counts them in one line rather than one
  // line each.
  ReadResult fitted =
      FitToEditorFont(FontOf(8, 13, {{0, 0x81}, {65, 0x18}, {256, 1}, {9000, 2}}), true);
  ASSERT_TRUE(fitted.Ok()) << fitted.error;
  ASSERT_EQ(fitted.notices.size(), 1u);
  EXPECT_EQ(fitted.notices[0],
            "2 codes beyond 255 left out (the editor's fonts hold codes 0 to 255)");

  // Code 65 keeps its 13 rows (0x18, then twelve 0xFF) and gains one zero row at index 13, so the
  // padding goes below the glyph.
  std::vector<std::uint8_t> letter(14, 0xFF);
  letter[0] = 0x18;
  letter[13] = 0;
  EXPECT_EQ(fitted.font.glyphs.at(65), letter);
  // Code 66 was never given, so it comes back as 14 zero bytes.
  EXPECT_EQ(fitted.font.glyphs.at(66), std::vector<std::uint8_t>(14, 0));
  // The largest key is 255, so nothing beyond the editor's codes remains.
  EXPECT_EQ(fitted.font.glyphs.rbegin()->first, 255u);
}

TEST(FitToEditorFont, AFittedFontIsTakenAsItIs) {
  BitmapFont font = AllBytesFont(14);
  // AllBytesFont is already kEditorWidth wide and 14 rows high, so with no padding asked every
  // byte must stay and no notice may appear.
  ReadResult fitted = FitToEditorFont(font, false);
  EXPECT_TRUE(fitted.notices.empty());
  EXPECT_EQ(EditorTable(fitted.font), AllBytesTable(14));
}

TEST(RawFormat, TakesTheSizesTheEditorTakes) {
  // Accepted sizes are 256 glyphs of 8, 14 or 16 one-byte rows (2048, 3584 or 4096 bytes), plus up
  // to 255 trailing bytes; 2304 (9 rows), 17 * 256 and 2047 are refused.
  const std::pair<std::size_t, int> cases[] = {
      {2048, 8}, {2048 + 255, 8}, {3584, 14}, {4096, 16},    {4096 + 255, 16}, {0, 0},
      {255, 0},  {2047, 0},       {2304, 0},  {17 * 256, 0}, {1u << 20, 0}};
  for (auto [size, height] : cases) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\x55');
    ReadResult read = ParseRaw(bytes);
    if (height == 0) {
      EXPECT_EQ(read.error, std::to_string(size) +
                                " bytes is not a raw font size: 2048, 3584 or 4096 bytes (8, 14 or "
                                "16 rows), or up to 255 bytes more");
      continue;
    }
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.font.height, height);
    // FormatRaw writes only 256 * height bytes, so the trailing 255 bytes of 2048 + 255 drop out
    // and the rest must match byte for byte.
    EXPECT_EQ(FormatRaw(read.font), bytes.substr(0, 256 * static_cast<std::size_t>(height)));
  }
}

// With a width or a height given, the size must be 256 glyphs of that shape, the height following
// from the size when not given; the width never does.
TEST(RawFormat, TakesTheShapeItIsGiven) {
  struct Case {
    std::size_t size;
    int width;
    std::optional<int> height;
    int readHeight;     // 0 when refused
    std::string error;  // a part of the message
  };
  // With a width alone the height is size / (256 * RowBytes(width)): 4096 at 12 wide is 512 bytes
  // per row of glyphs, so 8 rows; at 17 wide a row is 3 bytes, 768 for all glyphs, which 4096 does
  // not divide.
  const Case cases[] = {
      {4096, 8, std::nullopt, 16, ""},
      {4096, 12, std::nullopt, 8, ""},
      {4096 + 255, 16, std::nullopt, 8, ""},
      {4096, 8, 16, 16, ""},
      {256, 1, std::nullopt, 1, ""},
      {256 * 7, 5, 7, 7, ""},
      {256 * 32 * 4, 32, std::nullopt, 32, ""},
      {256 * 32 * 4 + 255, 32, 32, 32, ""},
      {256 * 24, 12, std::nullopt, 12, ""},
      {256 * 24, 8, std::nullopt, 24, ""},
      {4096, 8, 14, 0, "4096 bytes is no 8x14 font (3584 bytes, and up to 255 more)"},
      {4096, 17, std::nullopt, 0, "4096 bytes fit no 17-wide font (768 bytes a row, 1 to 32 rows)"},
      {256 * 33, 8, std::nullopt, 0, "8448 bytes fit no 8-wide font"},
      {255, 8, std::nullopt, 0, "255 bytes fit no 8-wide font"},
      {4096, 33, std::nullopt, 0, "cells are 1 to 32 pixels a side"},
      {4096, 8, 0, 0, "cells are 1 to 32 pixels a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.width) + " wide");
    std::string bytes(c.size, '\xFF');
    ReadResult read = ParseRaw(bytes, ShapeRequest{.width = c.width, .height = c.height});
    if (c.readHeight == 0) {
      EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
      EXPECT_TRUE(read.font.glyphs.empty());
      continue;
    }
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, c.width);
    EXPECT_EQ(read.font.height, c.readHeight);
    // Every pixel is ink, and nothing past the width.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes(c.width)), 0xFF);
    // The last byte keeps only pixels inside the width: at 12 wide RowBytes is 2, the shift is 16
    // - 12 = 4, and 0xFF << 4 cast to a byte is 0xF0; at 8 wide the shift is 0 and the byte stays
    // 0xFF.
    row.back() = static_cast<std::uint8_t>(0xFF << (RowBytes(c.width) * 8 - c.width));
    std::vector<std::uint8_t> glyph;
    for (int r = 0; r < c.readHeight; ++r) glyph.insert(glyph.end(), row.begin(), row.end());
    EXPECT_EQ(read.font.glyphs.at(255), glyph);
  }
}

TEST(RawFormat, KeepsEveryByteInPlace) {
  // Glyph n starts at byte n * height, so glyph 1's first row is table[height]; a glyph read from
  // the wrong offset fails the first check.
  for (int height : {8, 14, 16}) {
    std::vector<std::uint8_t> table = AllBytesTable(height);
    std::string bytes(table.begin(), table.end());
    ReadResult read = ParseRaw(bytes);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.font.glyphs.at(1)[0], table[static_cast<std::size_t>(height)]);
    EXPECT_EQ(FormatRaw(read.font), bytes);
  }
}

}  // namespace
}  // namespace kestrova
