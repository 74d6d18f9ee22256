#include "format/include_format.h"

#include <gtest/gtest.h>

#include "format_test_support.h"

namespace kestrova {
namespace {

TEST(IncludePieces, PadRightFillsOrCuts) {
  EXPECT_EQ(PadRight("ab", 5, ' '), "ab   ");
  EXPECT_EQ(PadRight("abcdef", 3, ' '), "abc");
  EXPECT_EQ(PadRight("", 2, '-'), "--");
  EXPECT_EQ(PadRight("ASCII_255", 20, ' '), "ASCII_255           ");
}

TEST(IncludePieces, PixelPictureDrawsBitSevenFirst) {
  EXPECT_EQ(PixelPicture(0), "........");
  EXPECT_EQ(PixelPicture(0x80), "@.......");
  EXPECT_EQ(PixelPicture(0x01), ".......@");
  EXPECT_EQ(PixelPicture(102), ".@@..@@.");
  EXPECT_EQ(PixelPicture(255), "@@@@@@@@");
}

TEST(IncludeFormat, ReadingTheWrittenFileGivesTheFontBack) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    std::vector<std::uint8_t> table = AllBytesTable(height);
    ReadResult read = ParseInclude(FormatInclude(table, height, false));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, 8);
    EXPECT_EQ(read.font.height, height);
    EXPECT_EQ(EditorTable(read.font), table);
  }
}

TEST(IncludeFormat, GlcdModeWritesTheTurnedCopyAndLeavesTheTableAlone) {
  std::vector<std::uint8_t> table(2048, 0);
  table[65 * 8] = 0x80;  // row 1, column 1 of A
  std::vector<std::uint8_t> before = table;
  std::string text = FormatInclude(table, 8, true);
  EXPECT_EQ(table, before);
  // Only column 1 is used: one row line per glyph, A's holding the top pixel in bit 0.
  EXPECT_NE(text.find("ASCII_65            fcb       1                   ; .......@\n\n"),
            std::string::npos);
  EXPECT_EQ(ParseInclude(text).font.height, 1);
}

TEST(IncludeFormat, ToleratesCarriageReturnsAndHandEditedSpacing) {
  std::string text =
      "; my font\r\n"
      "ASCII_0 fcb 1\r\n"
      "\tFCB 2 ; ......@.\r\n"
      "ASCII_1\tfcb\t3\r\n"
      "  fcb 4\r\n"
      "FONT_WIDTH equ *-ASCII_0/256\r\n"
      "  #Message FONT_WIDTH = {FONT_WIDTH}\r\n";
  ReadResult read = ParseInclude(text);
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(read.font.height, 2);
  EXPECT_EQ(read.font.glyphs.at(0), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(read.font.glyphs.at(1), (std::vector<std::uint8_t>{3, 4}));
}

TEST(IncludeFormat, RefusesWhatIsNotAnIncludeNamingTheLine) {
  std::string sixteenRows;
  for (int row = 0; row < 17; ++row)
    sixteenRows += (row == 0 ? "ASCII_0" : "") + std::string(" fcb 0\n");
  const std::pair<std::string, std::string> cases[] = {
      {"", "not an include file: no ASCII_<code> label with fcb rows"},
      {"; only a comment\n\n", "not an include file: no ASCII_<code> label with fcb rows"},
      {"hello world\n", "line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7),
       "line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {"ASCII_0 fcb 1\n fcb 2 3\n",
       "line 2: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {"ASCII_0 fcb 256\n", "line 1: \"256\" is not a byte (0 to 255 in decimal)"},
      {"ASCII_0 fcb $FF\n", "line 1: \"$FF\" is not a byte (0 to 255 in decimal)"},
      {"ASCII_0 fcb\n", "line 1: \"\" is not a byte (0 to 255 in decimal)"},
      {"ASCII_0 fcb 24 ; ..@@....\n", "line 1: the picture ..@@.... does not show 24"},
      {" fcb 1\n", "line 1: an fcb row before the first ASCII_<code> label"},
      {"ASCII_256 fcb 1\n", "line 1: label \"ASCII_256\" is not ASCII_ and a code from 0 to 255"},
      {"LETTER_A fcb 1\n", "line 1: label \"LETTER_A\" is not ASCII_ and a code from 0 to 255"},
      {"ASCII_7 fcb 1\nASCII_7 fcb 1\n", "line 2: ASCII_7 appears a second time"},
      {"ASCII_0 fcb 1\n fcb 1\n\nASCII_1 fcb 1\n", "line 4: ASCII_1 has 1 row, ASCII_0 has 2"},
      {sixteenRows, "line 17: ASCII_0 has more than 16 rows"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseInclude(text).error, error);
  }
}

}  // namespace
}  // namespace kestrova
