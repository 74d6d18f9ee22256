// The live preview (Alt+P) as the in-memory console shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing_fixture.h"

namespace kestrova {
namespace {

using namespace testing;

const std::string kUpper = "\xDF";  // code page 437 223, upper half block
const std::string kLower = "\xDC";  // 220, lower half block
const std::string kFull = "\xDB";   // 219, full block

// Screen rows 3 to 11, columns 1 to 40.
constexpr int kAreaTop = 3;
constexpr int kAreaBottom = 11;
constexpr int kAreaWidth = 40;

// Runs the edit loop with the preview for fonts of 8, 14 and 16 rows, through Load and
// EditThenLeave from EditingTest.
class Preview : public EditingTest, public ::testing::WithParamInterface<int> {
 protected:
  int Height() const { return GetParam(); }

  // Glyphs 'A' to 'E' around the current code 'C' with one mark each; their neighbours '@'
  // and 'F' are full, and must not show.
  std::string MarkedFont() const {
    const int h = Height();
    std::string bytes(TableSize(kDefaultGlyphWidth, h), '\0');
    // Row r, counted from 1, of glyph code is byte code * h + r - 1, because a glyph of width 8
    // takes one byte per row.
    auto row = [&](char code, int r) -> char& { return bytes[code * h + r - 1]; };
    for (int r = 1; r <= h; ++r) row('@', r) = row('F', r) = char(0xFF);
    row('A', 1) = char(0x80);
    row('B', 2) = 0x01;
    row('C', 1) = row('C', 2) = char(0xFF);
    row('D', h) = 0x18;
    row('E', 3) = char(0x81);
    row('E', 4) = char(0x80);
    return bytes;
  }

  // The area as the marked font shows it: glyph rows 2k-1 and 2k make screen row k+2.
  std::vector<std::string> ExpectedArea(const std::string& firstRowOfC) const {
    // The five glyphs A to E begin at columns 1, 9, 17, 25 and 33. B's 0x01 in row 2 is the lower
    // half at column 16. D's 0x18 in row h, an even row, is lower halves at columns 28 to 29. E's
    // rows 3 and 4 give a full block at column 33 and an upper half at column 40.
    std::vector<std::string> area(kAreaBottom - kAreaTop + 1);
    area[0] = Row({{1, kUpper}, {16, kLower}, {17, firstRowOfC}});
    area[1] = Row({{33, kFull}, {40, kUpper}});
    // The last preview row has index Height() / 2 - 1, which is 3, 6 or 7.
    std::string& last = area[static_cast<std::size_t>(Height() / 2 - 1)];
    last = Row({{1, last}, {28, kLower + kLower}});
    for (std::string& row : area) row.resize(kAreaWidth, ' ');
    return area;
  }

  std::vector<std::string> Area() const {
    std::vector<std::string> rows;
    for (int row = kAreaTop; row <= kAreaBottom; ++row)
      rows.push_back(CellsText(*console, 1, row, kAreaWidth));
    return rows;
  }

  void ExpectAreaColours() const {
    for (int row = kAreaTop; row <= kAreaBottom; ++row)
      for (int column = 1; column <= kAreaWidth; ++column)
        ASSERT_EQ(CellAt(*console, column, row).attribute, Colours(14, 0))
            << "at column " << column << ", row " << row;
  }
};

TEST_P(Preview, ShowsTheGlyphBetweenItsNeighboursFollowsATogglePixelAndHides) {
  Load(Height(), MarkedFont());
  std::vector<std::string> hiddenScreen;
  // Callback 0 runs before any key, so it saves the screen as it was with the preview hidden.
  keys.Before(0, [&] { hiddenScreen = ScreenText(*console); });
  keys.Before(1, [&] {
    EXPECT_EQ(Area(), ExpectedArea(Repeat(kFull, 8)));
    ExpectAreaColours();
    EXPECT_EQ(console->cursorColumn, 50) << "the cursor waits on the grid";
    EXPECT_EQ(console->cursorRow, 6);
  });
  keys.Before(2, [&] { EXPECT_EQ(Area(), ExpectedArea(kLower + Repeat(kFull, 7))); });
  // Alt+P shows the preview, and Del clears C's top-left pixel, leaving only row 2's lower half.
  // The second Alt+P hides the preview, and Del sets the pixel back. The screen must then match
  // the one saved first.
  EditThenLeave(kAltP + kDel + kAltP + kDel, 'C');
  EXPECT_EQ(Area(), std::vector<std::string>(9, std::string(kAreaWidth, ' ')));
  ExpectAreaColours();
  EXPECT_EQ(ScreenText(*console), hiddenScreen);
}

TEST_P(Preview, FollowsTheCurrentCodeAndWrapsAroundTheCodes) {
  Load(Height(), MarkedFont());
  // After Ctrl-PgUp the last glyph slot shows full blocks on every row. That slot is now 'F', so
  // the current code moved to 'D'.
  keys.Before(2, [&] {
    std::vector<std::string> area = Area();
    for (int row = 0; row < Height() / 2; ++row)
      EXPECT_EQ(area[static_cast<std::size_t>(row)].substr(32), Repeat(kFull, 8)) << row;
  });
  auto middleOfLastRow = [&] {
    return Area()[static_cast<std::size_t>(Height() / 2 - 1)].substr(16, 8);
  };
  // Alt+H slides D's 0x18 left to 0x30, which moves its lower halves one cell left. Alt+U then
  // undoes the slide.
  keys.Before(3, [&] { EXPECT_EQ(middleOfLastRow(), "  " + kLower + kLower + "    "); });
  keys.Before(4, [&] { EXPECT_EQ(middleOfLastRow(), "   " + kLower + kLower + "   "); });
  EditThenLeave(kAltP + kCtrlPgUp + kAltH + kAltU, 'C');

  Load(Height());
  // Around code 1 the preview shows 255, 0, 1, 2 and 3, wrapping below 0. The 0x20 of code 255
  // lands at column 3, the 0x40 of code 1 at column 18, and the 0x01 in row 2 of code 3 at column
  // 40.
  keys.Before(1, [&] { EXPECT_EQ(Area()[0], Row({{3, kUpper}, {18, kUpper}, {40, kLower}})); });
  keys.Before(0, [&] {
    GlyphRow(font, 255, 1)[0] = 0x20;
    GlyphRow(font, 1, 1)[0] = 0x40;
    GlyphRow(font, 3, 2)[0] = 0x01;
  });
  EditThenLeave(kAltP + kAltP, 1);
}

// With every byte 0xFF, the first Height() / 2 rows are all full blocks and the rest of the nine
// area rows stay blank.
TEST_P(Preview, TakesHalfAsManyRowsAsTheGlyph) {
  Load(Height(), std::string(TableSize(kDefaultGlyphWidth, Height()), '\xFF'));
  keys.Before(1, [&] {
    std::vector<std::string> area = Area();
    for (int row = 0; row < 9; ++row)
      EXPECT_EQ(area[static_cast<std::size_t>(row)],
                row < Height() / 2 ? Repeat(kFull, kAreaWidth) : std::string(kAreaWidth, ' '))
          << "row " << row;
  });
  EditThenLeave(kAltP);
}

INSTANTIATE_TEST_SUITE_P(Heights, Preview, ::testing::Values(8, 14, 16));

}  // namespace
}  // namespace kestrova
