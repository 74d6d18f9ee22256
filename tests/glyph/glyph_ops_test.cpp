/*
 * Checks the pixel, rotation and clipboard operations on a FontStore. It covers how a (row,
 * column) pair counted from 1 maps to bits that run on across the bytes of a row, how quarter
 * turns move pixels and leave non-square glyphs alone, and how copy, paste and swap move whole
 * glyphs. Every test takes the one static FontStore from FreshFont, which zero-fills it, sets the
 * shape and clears modified, so a test can tell whether an operation set that flag. Tables filled
 * by FillVaried come from a fixed seed, so results repeat from run to run.
 */
#include "glyph/glyph_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace kestrova {
namespace {

using Rows8 = std::array<std::uint8_t, 8>;

// Reads a glyph of an 8-row font into a fixed array, so a whole glyph compares with a literal in
// one EXPECT_EQ.
Rows8 Glyph8Of(const FontStore& font, std::uint8_t code) {
  Rows8 rows{};
  std::ranges::copy(CurrentGlyph(font, code), rows.begin());
  return rows;
}

// The reverse of Glyph8Of: writes eight literal rows into the glyph.
void SetGlyph8(FontStore& font, std::uint8_t code, const Rows8& rows) {
  std::ranges::copy(rows, CurrentGlyph(font, code).begin());
}

// Every byte pattern shows up somewhere in a font of seeded random glyphs; the bits past a
// row's last column stay 0, as in every font the program holds.
void FillVaried(FontStore& font, unsigned seed) {
  // A fixed seed gives the same table on each run. Only the low byte of each draw is kept.
  std::mt19937 random(seed);
  for (auto& byte : CurrentTable(font)) byte = static_cast<std::uint8_t>(random());
  // Runs after the fill, since the fill sets every bit of every byte, pads included.
  ClearPadBits(font);
}

FontStore& FreshFont(int height, int width = kDefaultGlyphWidth) {
  // One object shared by every caller. Each call wipes what earlier tests or calls left, and a
  // reference from an earlier call now sees the new shape.
  static FontStore font;
  ZeroFill(font);
  font.width = static_cast<std::uint8_t>(width);
  font.height = static_cast<std::uint8_t>(height);
  // Cleared last, because callers check whether an operation sets it.
  font.modified = false;
  return font;
}

// Copies the table out, so the snapshot stays fixed while the font changes.
std::vector<std::uint8_t> TableOf(const FontStore& font) {
  auto table = CurrentTable(font);
  return {table.begin(), table.end()};
}

// Column 9 of a wide glyph is bit 7 of the row's second byte, and so on.
TEST(PixelOperations, ColumnsOfWideGlyphsRunOnIntoTheNextByte) {
  // 17 columns need three bytes a row: columns 1 to 8, 9 to 16, then column 17 alone in bit 7 of
  // the third byte.
  FontStore& font = FreshFont(13, 17);
  TogglePixel(font, 200, 13, 9);
  TogglePixel(font, 200, 13, 17);
  // Column 8 of row 1 is bit 0 of its first byte, so that row reads 0x01.
  TogglePixel(font, 200, 1, 8);
  EXPECT_EQ(std::vector(GlyphRow(font, 200, 13).begin(), GlyphRow(font, 200, 13).end()),
            (std::vector<std::uint8_t>{0x00, 0x80, 0x80}));
  EXPECT_EQ(GlyphRow(font, 200, 1)[0], 0x01);
  // 13 rows of 3 bytes make 39 bytes.
  EXPECT_EQ(CurrentGlyph(font, 200).size(), 13u * 3u);
  EXPECT_TRUE(PixelIsOn(font, 200, 13, 17));
  // Column 16 is bit 0 of the second byte, which was never touched.
  EXPECT_FALSE(PixelIsOn(font, 200, 13, 16));
}

TEST(PixelOperations, ColumnMasksRunFromBit7ToBit0) {
  for (int height : {8, 14, 16}) {
    for (int column = 1; column <= 8; ++column) {
      // A fresh font for each column, so only the toggled bit is set. Column 3 gives 0x80 >> 2 =
      // 0x20.
      FontStore& font = FreshFont(height);
      EXPECT_TRUE(TogglePixel(font, 65, 3, column));
      EXPECT_EQ(GlyphRow(font, 65, 3)[0], 0x80 >> (column - 1)) << "height " << height;
      EXPECT_TRUE(PixelIsOn(font, 65, 3, column));
      EXPECT_TRUE(font.modified);
    }
  }
  EXPECT_EQ(ColumnMask(1), 0x80);
  EXPECT_EQ(ColumnMask(8), 0x01);
}

TEST(PixelOperations, ToggleTwiceRestoresTheByteAndStaysModified) {
  FontStore& font = FreshFont(16);
  GlyphRow(font, 200, 16)[0] = 0x5A;
  // 0x5A has column 2 (mask 0x40) on, so the toggle turns it off, gives 0x1A and returns false.
  // The next toggle turns it on and returns true.
  EXPECT_FALSE(TogglePixel(font, 200, 16, 2));
  EXPECT_EQ(GlyphRow(font, 200, 16)[0], 0x1A);
  EXPECT_TRUE(TogglePixel(font, 200, 16, 2));
  EXPECT_EQ(GlyphRow(font, 200, 16)[0], 0x5A);
  EXPECT_TRUE(font.modified);
}

// Every pixel write marks the font modified, also when the pixel already had that value.
TEST(PixelOperations, WritesThatChangeNothingStillSetModified) {
  struct Case {
    const char* name;
    std::uint8_t before;
    std::function<void(FontStore&)> operation;
    std::uint8_t after;
  };
  // Each write targets row 2, column 1 of glyph 9, the bit 0x80. The first four leave the byte as
  // it was and must still set modified.
  const std::vector<Case> cases = {
      {"set on", 0x80, [](FontStore& f) { SetPixel(f, 9, 2, 1); }, 0x80},
      {"clear off", 0x7F, [](FontStore& f) { ClearPixel(f, 9, 2, 1); }, 0x7F},
      {"paint on over on", 0x80, [](FontStore& f) { PaintPixel(f, 9, 2, 1, true); }, 0x80},
      {"paint off over off", 0x00, [](FontStore& f) { PaintPixel(f, 9, 2, 1, false); }, 0x00},
      {"paint on over off", 0x00, [](FontStore& f) { PaintPixel(f, 9, 2, 1, true); }, 0x80},
      {"paint off over on", 0xFF, [](FontStore& f) { PaintPixel(f, 9, 2, 1, false); }, 0x7F},
  };
  for (const Case& c : cases) {
    FontStore& font = FreshFont(8);
    GlyphRow(font, 9, 2)[0] = c.before;
    c.operation(font);
    EXPECT_EQ(GlyphRow(font, 9, 2)[0], c.after) << c.name;
    EXPECT_TRUE(font.modified) << c.name;
  }
}

TEST(Rotations, TurnTheWorkedExamples) {
  struct Case {
    Rows8 glyph;
    Rows8 left;
    Rows8 right;
  };
  // A lone top-left pixel (row 1 reads 0x80) ends bottom-left after a left turn, where row 8 reads
  // 0x80. After a right turn it ends top-right, where row 1 reads 0x01.
  const Case cases[] = {
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0x80}, {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {{0xFF, 0x80, 0x80, 0xF0, 0x80, 0x80, 0x80, 0x00},
       {0x80, 0x80, 0x80, 0x80, 0x90, 0x90, 0x90, 0xFE},
       {0x7F, 0x09, 0x09, 0x09, 0x01, 0x01, 0x01, 0x01}},
  };
  for (const Case& c : cases) {
    FontStore& font = FreshFont(8);
    SetGlyph8(font, 70, c.glyph);
    RotLeft(font, 70);
    EXPECT_EQ(Glyph8Of(font, 70), c.left);
    EXPECT_TRUE(font.modified);
    // The glyph is set again, so the right turn starts from the same rows as the left one.
    SetGlyph8(font, 70, c.glyph);
    RotRight(font, 70);
    EXPECT_EQ(Glyph8Of(font, 70), c.right);
  }
}

TEST(Rotations, MovePixelsAsQuarterTurnsOnEveryGlyph) {
  // Sides 9, 17 and 31 leave part of a byte as pad, 1 is a single pixel, and 8, 16 and 32 fill
  // whole bytes.
  for (int side : {1, 2, 5, 8, 9, 16, 17, 31, 32}) {
    SCOPED_TRACE(side);
    FontStore& font = FreshFont(side, side);
    FillVaried(font, 1);
    const auto before = TableOf(font);
    const auto bytes = GlyphBytes(font);
    RotAllRight(font);
    // Every 17th code is checked. After a right turn the pixel at (r, c) comes from (side + 1 - c,
    // r); on side 8, (1, 1) comes from (8, 1), the bottom-left.
    for (int code = 0; code < kGlyphCount; code += 17) {
      auto old = std::span(before).subspan(code * bytes, bytes);
      auto turned = CurrentGlyph(font, static_cast<std::uint8_t>(code));
      for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c)
          ASSERT_EQ(GlyphPixel(turned, side, r, c), GlyphPixel(old, side, side + 1 - c, r))
              << code << " " << r << "," << c;
    }
    // Turning the whole font back must restore every byte, pads included.
    RotAllLeft(font);
    EXPECT_EQ(TableOf(font), before);
    // After a single left turn, (r, c) comes from (c, side + 1 - r).
    RotLeft(font, 3);
    auto old = std::span(before).subspan(3 * bytes, bytes);
    for (int r = 1; r <= side; ++r)
      for (int c = 1; c <= side; ++c)
        ASSERT_EQ(PixelIsOn(font, 3, r, c), GlyphPixel(old, side, c, side + 1 - r));
  }
}

TEST(Rotations, FourTurnsAndOppositeTurnsRestoreTheGlyph) {
  FontStore& font = FreshFont(8);
  FillVaried(font, 2);
  const auto before = TableOf(font);
  // Each glyph gets four left turns, four right turns, then one left and one right. Each group is
  // the identity, so the whole table must come back, and a turn that touched a neighbouring glyph
  // would show too.
  for (int code = 0; code < kGlyphCount; ++code) {
    auto c = static_cast<std::uint8_t>(code);
    for (int turn = 0; turn < 4; ++turn) RotLeft(font, c);
    for (int turn = 0; turn < 4; ++turn) RotRight(font, c);
    RotLeft(font, c);
    RotRight(font, c);
  }
  EXPECT_EQ(TableOf(font), before);
}

// A quarter turn of a glyph that is not square would not fit its own cell: the turns change
// nothing there, and still count as a change, as on the 8x14 and 8x16 fonts.
TEST(Rotations, LeaveGlyphsThatAreNotSquareAloneButSetModified) {
  const std::function<void(FontStore&)> rotations[] = {
      [](FontStore& f) { RotLeft(f, 65); }, [](FontStore& f) { RotRight(f, 65); },
      [](FontStore& f) { RotAllLeft(f); }, [](FontStore& f) { RotAllRight(f); }};
  // Taller and wider shapes, some with rows crossing a byte end.
  for (auto [width, height] : {std::pair{8, 14}, {8, 16}, {5, 7}, {9, 8}, {16, 32}, {32, 31}}) {
    for (const auto& rotate : rotations) {
      FontStore& font = FreshFont(height, width);
      FillVaried(font, 3);
      EXPECT_FALSE(CanTurnGlyphs(font));
      const auto before = TableOf(font);
      rotate(font);
      EXPECT_EQ(TableOf(font), before) << width << "x" << height;
      EXPECT_TRUE(font.modified);
    }
  }
}

struct Shape {
  int width, height;
};

// Each shape reuses the static font, filled with seed 4, and starts from a default clipboard,
// which pastes as blank.
class ClipboardTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    font_ = &FreshFont(GetParam().height, GetParam().width);
    FillVaried(*font_, 4);
    clipboard_ = GlyphClipboard{};
  }
  // All zero bytes at the current shape: what pasting the default clipboard gives.
  std::vector<std::uint8_t> Blank() const {
    return std::vector<std::uint8_t>(GlyphBytes(*font_), 0);
  }
  std::vector<std::uint8_t> Glyph(std::uint8_t code) const {
    auto rows = CurrentGlyph(*font_, code);
    return {rows.begin(), rows.end()};
  }
  FontStore* font_ = nullptr;
  GlyphClipboard clipboard_;
};

TEST_P(ClipboardTest, PasteOfBlankClipboardBlanksTheGlyph) {
  Paste(*font_, clipboard_, 65);
  EXPECT_EQ(Glyph(65), Blank());
  EXPECT_TRUE(font_->modified);
}

TEST_P(ClipboardTest, CopyThenPasteDuplicatesAndKeepsTheClipboard) {
  const auto source = Glyph(66);
  FontToClipboard(*font_, clipboard_, 66);
  // Copying into the clipboard does not count as a change to the font.
  EXPECT_FALSE(font_->modified);
  Paste(*font_, clipboard_, 1);
  // The second paste finds the same contents, so paste does not empty the clipboard.
  Paste(*font_, clipboard_, 255);
  EXPECT_EQ(Glyph(1), source);
  EXPECT_EQ(Glyph(255), source);
  EXPECT_TRUE(font_->modified);
}

TEST_P(ClipboardTest, SwapWithBlankClipboardThenSwapBackRestoresBoth) {
  const auto glyph = Glyph(65);
  const std::vector<std::uint8_t> blank = Blank();
  // The glyph and the blank clipboard trade places. The second swap trades them back and leaves
  // the clipboard blank again, which the paste into 70 shows.
  SwapWithClipboard(*font_, clipboard_, 65);
  EXPECT_EQ(Glyph(65), blank);
  EXPECT_TRUE(font_->modified);
  SwapWithClipboard(*font_, clipboard_, 65);
  EXPECT_EQ(Glyph(65), glyph);
  Paste(*font_, clipboard_, 70);
  EXPECT_EQ(Glyph(70), blank);
}

TEST_P(ClipboardTest, SwapExchangesGlyphAndClipboard) {
  const auto held = Glyph(66);
  const auto replaced = Glyph(67);
  FontToClipboard(*font_, clipboard_, 66);
  // The clipboard holds 66's rows. The swap at 67 puts those rows there and puts 67's old rows on
  // the clipboard, which the paste into 68 shows.
  SwapWithClipboard(*font_, clipboard_, 67);
  EXPECT_EQ(Glyph(67), held);
  Paste(*font_, clipboard_, 68);
  EXPECT_EQ(Glyph(68), replaced);
}

TEST_P(ClipboardTest, CopyGlyphCopiesAndCopyOntoItselfStillSetsModified) {
  const auto source = Glyph(90);
  // The first code is the target and the second the source.
  CopyGlyph(*font_, 91, 90);
  EXPECT_EQ(Glyph(91), source);
  // Reset, so the copy onto itself must set the flag on its own.
  font_->modified = false;
  CopyGlyph(*font_, 90, 90);
  EXPECT_EQ(Glyph(90), source);
  EXPECT_TRUE(font_->modified);
}

// Shapes are width by height: 1 x 1 is one pixel, 5 x 7 leaves pad in each row, and 17 x 13 needs
// three-byte rows.
INSTANTIATE_TEST_SUITE_P(Shapes, ClipboardTest,
                         ::testing::Values(Shape{8, 8}, Shape{8, 14}, Shape{8, 16}, Shape{1, 1},
                                           Shape{5, 7}, Shape{17, 13}, Shape{32, 32}));

}  // namespace
}  // namespace kestrova
