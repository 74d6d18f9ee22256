/*
 * Checks the arithmetic of the fixed glyph store: the table size for a shape, the current table as
 * a prefix of the store, the glyph-major row layout, pad-bit clearing and zero-fill. Each helper
 * reads the shape from the store's width and height fields, so a test sets those before it indexes
 * anything.
 */
#include "font/font_store.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(FontStore, TableSizeIs256GlyphsOfTheShape) {
  EXPECT_EQ(TableSize(8, 8), 2048u);
  EXPECT_EQ(TableSize(8, 14), 3584u);
  EXPECT_EQ(TableSize(8, 16), 4096u);
  EXPECT_EQ(TableSize(1, 1), 256u);
  // Rows take whole bytes: width 5 still uses one byte a row, so 256 glyphs of 7 rows give 256 ×
  // 7, while width 9 needs two bytes and 256 × 8 × 2 = 256 × 16.
  EXPECT_EQ(TableSize(5, 7), 256u * 7);
  EXPECT_EQ(TableSize(9, 8), 256u * 16);
  EXPECT_EQ(TableSize(32, 32), 256u * 128);
  FontStore font;
  // The store is sized for 32 × 32, 256 × 4 × 32 bytes, so every shape up to that fits inside it.
  EXPECT_EQ(TableSize(32, 32), font.glyphs.size()) << "the largest shape fills the store";
}

TEST(FontStore, CurrentTableIsTheStartOfTheStoreInTheShapesSize) {
  FontStore font;
  EXPECT_TRUE(CurrentTable(font).empty()) << "no shape before loading";
  for (auto [width, height] : {std::pair{8, 8}, {8, 14}, {8, 16}, {12, 24}, {32, 32}}) {
    font.width = static_cast<std::uint8_t>(width);
    font.height = static_cast<std::uint8_t>(height);
    EXPECT_EQ(CurrentTable(font).data(), font.glyphs.data());
    EXPECT_EQ(CurrentTable(font).size(), TableSize(width, height));
  }
}

// Byte k of row r of glyph g lies at g * GlyphBytes + (r - 1) * RowBytes + k: at width 8 the
// layout of the raw font file.
TEST(FontStore, GlyphBytesAreGlyphMajorRowsFromTheTop) {
  FontStore font;
  font.width = 8;
  font.height = 16;
  GlyphRow(font, 0, 1)[0] = 0xA1;
  GlyphRow(font, 255, 16)[0] = 0xB2;
  GlyphRow(font, 65, 3)[0] = 0xC3;
  EXPECT_EQ(font.glyphs.front(), 0xA1);
  EXPECT_EQ(font.glyphs[4095], 0xB2);
  // Glyph 65, row 3 at height 16 with one byte a row: 65 × 16 + (3 − 1) × 1 = 1042.
  EXPECT_EQ(font.glyphs[65 * 16 + 2], 0xC3);
  EXPECT_EQ(CurrentGlyph(font, 65)[2], 0xC3);

  font.width = 12;
  font.height = 24;
  GlyphRow(font, 7, 5)[1] = 0xD4;
  // At 12 × 24 a row takes 2 bytes and a glyph 48, so glyph 7, row 5, byte 1 is 336 + 8 + 1 = 345.
  EXPECT_EQ(font.glyphs[7 * 48 + 4 * 2 + 1], 0xD4);
  EXPECT_EQ(GlyphRow(font, 7, 5).size(), 2u);
  // The last glyph ends exactly at the table's end: 255 × 48 + 48 = 12288 = TableSize(12, 24).
  EXPECT_EQ(CurrentGlyph(font, 255).data() + 48, font.glyphs.data() + TableSize(12, 24));
}

TEST(FontStore, PadBitsAreClearedOnlyPastTheLastColumn) {
  FontStore font;
  font.width = 12;
  font.height = 3;
  for (auto& byte : CurrentTable(font)) byte = 0xFF;
  ClearPadBits(font);
  for (std::size_t i = 0; i < CurrentTable(font).size(); ++i)
    ASSERT_EQ(CurrentTable(font)[i], i % 2 == 0 ? 0xFF : 0xF0) << i;
  EXPECT_EQ(LastByteMask(1), 0x80);
  EXPECT_EQ(LastByteMask(8), 0xFF);
  // The mask keeps (width − 1) % 8 + 1 high bits: width 31 keeps 7, giving 0xFE.
  EXPECT_EQ(LastByteMask(31), 0xFE);
}

TEST(FontStore, ZeroFillClearsTheWholeStore) {
  FontStore font;
  font.glyphs.fill(3);
  ZeroFill(font);
  for (auto byte : font.glyphs) ASSERT_EQ(byte, 0);
}

}  // namespace
}  // namespace kestrova
