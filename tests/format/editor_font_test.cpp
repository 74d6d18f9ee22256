#include "format/editor_font.h"

#include <gtest/gtest.h>

#include "format/raw_format.h"
#include "format_test_support.h"

namespace kestrova {
namespace {

BitmapFont FontOf(int width, int height, std::map<std::uint32_t, std::uint8_t> firstRows) {
  BitmapFont font;
  font.width = width;
  font.height = height;
  for (auto [code, row] : firstRows) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(height * RowBytes(width)), 0xFF);
    if (!rows.empty()) rows[0] = row;
    font.glyphs.emplace(code, rows);
  }
  return font;
}

TEST(FitToEditorFont, RefusesOrPadsBySize) {
  struct Case {
    int width, height;
    bool pad;
    int fittedHeight;  // 0 when refused
    std::string error;
  };
  const Case cases[] = {
      {8, 8, false, 8, ""},
      {8, 14, false, 14, ""},
      {8, 16, true, 16, ""},
      {8, 13, false, 0,
       "the glyphs are 8x13; only 8x8, 8x14 and 8x16 can be loaded (--pad adds "
       "blank rows up to 8x14)"},
      {8, 13, true, 14, ""},
      {8, 1, true, 8, ""},
      {8, 9, true, 14, ""},
      {8, 15, true, 16, ""},
      {8, 17, true, 0, "the glyphs are 8x17; only 8x8, 8x14 and 8x16 can be loaded"},
      {9, 16, false, 0, "the glyphs are 9x16; only 8 pixels wide can be loaded"},
      {6, 8, true, 0, "the glyphs are 6x8; only 8 pixels wide can be loaded"},
      {8, 0, true, 0, "the glyphs are 8x0; only 8x8, 8x14 and 8x16 can be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ReadResult fitted = FitToEditorFont(FontOf(c.width, c.height, {{65, 0x18}}), c.pad);
    EXPECT_EQ(fitted.error, c.error);
    if (c.fittedHeight == 0) continue;
    EXPECT_EQ(fitted.font.height, c.fittedHeight);
    EXPECT_EQ(fitted.font.glyphs.size(), 256u);
  }
}

TEST(FitToEditorFont, PadsAtTheBottomBlanksMissingCodesAndCountsCodesBeyond255Once) {
  ReadResult fitted =
      FitToEditorFont(FontOf(8, 13, {{0, 0x81}, {65, 0x18}, {256, 1}, {9000, 2}}), true);
  ASSERT_TRUE(fitted.Ok()) << fitted.error;
  ASSERT_EQ(fitted.notices.size(), 1u);
  EXPECT_EQ(fitted.notices[0],
            "2 codes beyond 255 left out (the editor's fonts hold codes 0 to 255)");

  std::vector<std::uint8_t> letter(14, 0xFF);
  letter[0] = 0x18;
  letter[13] = 0;
  EXPECT_EQ(fitted.font.glyphs.at(65), letter);
  EXPECT_EQ(fitted.font.glyphs.at(66), std::vector<std::uint8_t>(14, 0));
  EXPECT_EQ(fitted.font.glyphs.rbegin()->first, 255u);
}

TEST(FitToEditorFont, AFittedFontIsTakenAsItIs) {
  BitmapFont font = AllBytesFont(14);
  ReadResult fitted = FitToEditorFont(font, false);
  EXPECT_TRUE(fitted.notices.empty());
  EXPECT_EQ(EditorTable(fitted.font), AllBytesTable(14));
}

TEST(RawFormat, TakesTheSizesTheEditorTakes) {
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
    EXPECT_EQ(FormatRaw(read.font), bytes.substr(0, 256 * static_cast<std::size_t>(height)));
  }
}

TEST(RawFormat, KeepsEveryByteInPlace) {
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
