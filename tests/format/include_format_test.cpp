/*
 * Tests the include-file writer and reader: the padding and pixel-picture helpers, the layout of
 * fcb row lines, round trips of whole 256-glyph tables through FormatInclude and ParseInclude,
 * GLCD mode's turned bytes in page or column order, the reader's tolerance of hand-edited text,
 * and the exact message for each kind of refusal. Round trips write a table, read the text back
 * and compare widths, heights and glyphs. The GLCD tests parse the written fcb lines themselves
 * through GlcdLines, checking each line's picture on the way.
 */
#include "format/include_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cell_font_support.h"
#include "format_test_support.h"

namespace kestrova {
namespace {

TEST(IncludePieces, PadRightFillsOrCuts) {
  EXPECT_EQ(PadRight("ab", 5, ' '), "ab   ");
  // A string longer than the width is cut to it rather than left to overflow the field.
  EXPECT_EQ(PadRight("abcdef", 3, ' '), "abc");
  EXPECT_EQ(PadRight("", 2, '-'), "--");
  EXPECT_EQ(PadRight("ASCII_255", 20, ' '), "ASCII_255           ");
}

TEST(IncludePieces, PixelPictureDrawsBitSevenFirst) {
  EXPECT_EQ(PixelPicture(0), "........");
  EXPECT_EQ(PixelPicture(0x80), "@.......");
  EXPECT_EQ(PixelPicture(0x01), ".......@");
  // 102 is 0x66, bits 01100110, so the picture mirrors the binary digits with '@' for 1.
  EXPECT_EQ(PixelPicture(102), ".@@..@@.");
  EXPECT_EQ(PixelPicture(255), "@@@@@@@@");
}

TEST(IncludePieces, RowPictureDrawsTheRowsPixelsLeftmostFirst) {
  const std::uint8_t row[] = {0xA5, 0x0F, 0x80, 0x01};
  EXPECT_EQ(RowPicture(row, 1), "@");
  EXPECT_EQ(RowPicture(row, 8), "@.@..@.@");
  // Thirteen pixels take all of 0xA5 and the top five bits of 0x0F (00001), so the picture ends
  // "....@".
  EXPECT_EQ(RowPicture(row, 13), "@.@..@.@....@");
  EXPECT_EQ(RowPicture(row, 32), "@.@..@.@....@@@@@..............@");
}

TEST(IncludeFormat, ReadingTheWrittenFileGivesTheFontBack) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    std::vector<std::uint8_t> table = AllBytesTable(height);
    ReadResult read = ParseInclude(FormatInclude(table, 8, height, false));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, 8);
    EXPECT_EQ(read.font.height, height);
    EXPECT_EQ(EditorTable(read.font), table);
  }
}

// Each row line: the label's field, "fcb", the row's bytes joined by "," in a field of 20, and
// the picture of exactly the glyph's pixels.
TEST(IncludeFormat, RowLinesHoldEveryByteOfTheRowAndItsPixels) {
  struct Case {
    int width;
    std::vector<std::uint8_t> row;
    std::string line;
  };
  const Case cases[] = {
      {1, {0x80}, "fcb       128                 ; @"},
      {5, {0xA8}, "fcb       168                 ; @.@.@"},
      {12, {0xAB, 0xC0}, "fcb       171,192             ; @.@.@.@@@@.."},
      {17, {0xFF, 0x00, 0x80}, "fcb       255,0,128           ; @@@@@@@@........@"},
      {32,
       {0xFF, 0xFF, 0xFF, 0xFF},
       "fcb       255,255,255,255     ; @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::size_t rowBytes = c.row.size();
    // A table of 256 glyphs, 3 rows each, every row rowBytes long; only two rows get the case's
    // bytes.
    std::vector<std::uint8_t> table(256 * 3 * rowBytes, 0);
    // Glyph 65's first row, so its line carries the label ASCII_65 in the 20-character field.
    std::copy(c.row.begin(), c.row.end(), table.begin() + 65 * 3 * rowBytes);
    // Glyph 66's last row (row index 2), whose line has a blank label field and is followed by a
    // blank line and the comment that opens glyph 67.
    std::copy(c.row.begin(), c.row.end(), table.begin() + (66 * 3 + 2) * rowBytes);
    std::string text = FormatInclude(table, c.width, 3, false);
    EXPECT_NE(text.find("ASCII_65            " + c.line + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + std::string(20, ' ') + c.line + "\n\n          ; ASCII code 67"),
              std::string::npos)
        << "the last row of 66";
    std::size_t rowLines = 0;
    for (const std::string& line : LinesOf(text))
      if (line.find("fcb") != std::string::npos) {
        ++rowLines;
        // The fixed part is 52 characters: the 20-character label field, "fcb" and 7 blanks, the
        // 20-character byte field and "; ", so width 12 gives 64.
        EXPECT_EQ(line.size(), 52u + static_cast<std::size_t>(c.width)) << line;
      }
    // Every row of every glyph is written, inked or not: 256 glyphs of 3 rows.
    EXPECT_EQ(rowLines, 256u * 3u);
  }
}

TEST(IncludeFormat, AnyCellComesBackThroughTheReader) {
  const std::pair<int, int> shapes[] = {{1, 1},   {5, 7},   {6, 12}, {8, 8},  {7, 16},
                                        {12, 16}, {16, 32}, {17, 5}, {32, 32}};
  // The shapes reach the reader's limits, 32 rows and 4 bytes (32 pixels) a row, and widths that
  // end mid-byte.
  for (auto [width, height] : shapes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    CellTable table = ScatteredTable(width, height);
    ReadResult read = ParseInclude(FormatInclude(table.bytes, width, height, false));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, width);
    EXPECT_EQ(read.font.height, height);
    ASSERT_EQ(read.font.glyphs.size(), 256u);
    EXPECT_TRUE(read.font.glyphs == FontOfTable(table).glyphs);
  }
}

// The bytes of every fcb line of each glyph, in the order written, each line's picture checked
// against its byte drawn bit 7 first.
std::vector<std::vector<std::uint8_t>> GlcdLines(const std::string& text) {
  std::vector<std::vector<std::uint8_t>> glyphs;
  for (const std::string& line : LinesOf(text)) {
    // Each label opens a new glyph, so the bytes of the fcb lines after it, including the label's
    // own line, land in that glyph's list.
    if (line.starts_with("ASCII_")) glyphs.emplace_back();
    std::size_t fcb = line.find("fcb");
    if (fcb == std::string::npos) continue;
    // std::stoul skips the blanks after "fcb" and stops at the first non-digit, so only the line's
    // single byte is taken.
    unsigned value = static_cast<unsigned>(std::stoul(line.substr(fcb + 3)));
    std::string picture;
    for (unsigned bit = 0x80; bit != 0; bit >>= 1) picture += (value & bit) != 0 ? '@' : '.';
    EXPECT_TRUE(line.ends_with("; " + picture)) << line;
    glyphs.back().push_back(static_cast<std::uint8_t>(value));
  }
  return glyphs;
}

TEST(IncludeFormat, GlcdPagesHoldThePixelsInEitherOrder) {
  struct Shape {
    int width, height, inkFirst, inkLast;
  };
  const Shape shapes[] = {{8, 8, 2, 5},    {5, 7, 1, 4},    {8, 13, 0, 6}, {12, 16, 3, 10},
                          {16, 32, 0, 15}, {32, 32, 7, 30}, {6, 12, 0, 5}, {20, 8, 9, 9}};
  for (const Shape& shape : shapes) {
    CellTable table = ScatteredTable(shape.width, shape.height, shape.inkFirst, shape.inkLast);
    for (bool columnOrder : {false, true}) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                   (columnOrder ? " column" : " page"));
      std::string text = FormatInclude(table.bytes, shape.width, shape.height, true,
                                       columnOrder ? GlcdOrder::Column : GlcdOrder::Page);
      std::vector<std::vector<std::uint8_t>> expected = GlcdReading(table, columnOrder);
      // Each inked column gives one byte per 8-row page: for 12x16 with ink in columns 3 to 10, 8
      // columns times 2 pages make 16 bytes.
      EXPECT_EQ(expected[0].size(), static_cast<std::size_t>(shape.inkLast - shape.inkFirst + 1) *
                                        static_cast<std::size_t>((shape.height + 7) / 8));
      EXPECT_TRUE(GlcdLines(text) == expected);
    }
    // A cell of at most 8 rows is one page, one byte per column, so page and column order must
    // write the same text.
    if (shape.height <= 8) {
      EXPECT_EQ(FormatInclude(table.bytes, shape.width, shape.height, true, GlcdOrder::Page),
                FormatInclude(table.bytes, shape.width, shape.height, true, GlcdOrder::Column));
    }
  }
}

TEST(IncludeFormat, GlcdModeWritesTheTurnedCopyAndLeavesTheTableAlone) {
  std::vector<std::uint8_t> table(2048, 0);
  // Setting the leftmost pixel of A's top row is enough to check both the turning and that the
  // caller's table is not changed.
  table[65 * 8] = 0x80;  // row 1, column 1 of A
  std::vector<std::uint8_t> before = table;
  std::string text = FormatInclude(table, 8, 8, true);
  EXPECT_EQ(table, before);
  // Only column 1 is used: one row line per glyph, A's holding the top pixel in bit 0.
  EXPECT_NE(text.find("ASCII_65            fcb       1                   ; .......@\n\n"),
            std::string::npos);
  // One fcb line per glyph reads back as a font of height 1.
  EXPECT_EQ(ParseInclude(text).font.height, 1);
}

TEST(IncludeFormat, ToleratesCarriageReturnsAndHandEditedSpacing) {
  // Carriage returns, tabs, an upper-case FCB and lines that are neither labels nor rows, such as
  // equ and #Message, must all be passed over.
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

// The width is the pictures', or 8 pixels a byte without one; bytes may be spaced after their
// commas, and what a row without a picture sets past the width is left out.
TEST(IncludeFormat, TakesTheWidthFromThePictures) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::uint8_t> glyph;
  };
  // In the fourth case the picture-less row 255 loses its three bits past the 5-pixel width and
  // reads as 248, like the pictured row.
  const Case cases[] = {
      {"ASCII_0 fcb 1,2\n", 16, {1, 2}},
      {"ASCII_0 fcb 1 , 2 ; .......@......@.\n", 16, {1, 2}},
      {"ASCII_0 fcb 255,128 ; @@@@@@@@@\n fcb 0,0\n", 9, {255, 128, 0, 0}},
      {"ASCII_0 fcb 255\n fcb 248 ; @@@@@ top\n", 5, {248, 248}},
      {"ASCII_0 fcb 128 ; @\n", 1, {128}},
      {"ASCII_0 fcb 128 ; @ is the dot\n", 1, {128}},
      {"ASCII_0 fcb 255 ; ...and so on\n", 8, {255}},
      {"ASCII_0 fcb 0,0,0,1 ; ...............................@\n", 32, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReadResult read = ParseInclude(c.text);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, c.width);
    EXPECT_EQ(read.font.glyphs.at(0), c.glyph);
  }
}

TEST(IncludeFormat, RefusesWhatIsNotAnIncludeNamingTheLine) {
  // Thirty-three rows under one label: the reader refuses at the 33rd line, the first row past the
  // limit of 32.
  std::string manyRows;
  for (int row = 0; row < 33; ++row)
    manyRows += (row == 0 ? "ASCII_0" : "") + std::string(" fcb 0,0\n");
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
      {manyRows, "line 33: ASCII_0 has more than 32 rows"},
      {"ASCII_0 fcb 1,2\n fcb 3\n", "line 2: 1 byte in this row, 2 bytes in the row of line 1"},
      {"ASCII_0 fcb 1\nASCII_1 fcb 1,0,0\n",
       "line 2: 3 bytes in this row, 1 byte in the row of line 1"},
      {"ASCII_0 fcb 1,2,3,4,5\n", "line 1: more than 4 bytes in a row (32 pixels)"},
      {"ASCII_0 fcb 1,x\n", "line 1: \"x\" is not a byte (0 to 255 in decimal)"},
      {"ASCII_0 fcb 1,\n", "line 1: \"\" is not a byte (0 to 255 in decimal)"},
      {"ASCII_0 fcb 255,128 ; @@@@@@@@\n", "line 1: the picture @@@@@@@@ does not show 255,128"},
      {"ASCII_0 fcb 4 ; @....\n", "line 1: the picture @.... does not show 4"},
      {"ASCII_0 fcb 128 ; @....\n fcb 128 ; @...\n",
       "line 2: a picture of 4 pixels, the one of line 1 has 5"},
      {"ASCII_0 fcb 0 ; " + std::string(33, '.') + "\n",
       "line 1: a picture of more than 32 pixels"},
  };
  // Only the error text is compared; each message names the line where reading stopped.
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseInclude(text).error, error);
  }
}

}  // namespace
}  // namespace kestrova
