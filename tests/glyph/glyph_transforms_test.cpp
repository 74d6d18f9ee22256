/*
 * Checks the glyph reshaping operations (slides that wrap round, flip, mirror, invert, clear) on
 * one glyph of a FontStore, at code 'd'. The first tests use the default width, where each row is
 * one byte, at heights 8, 14 and 16. Their expected rows are worked out from one asymmetric glyph.
 * Later tests state laws, such as a slide repeated across the whole width giving the glyph back,
 * or a mirror then a flip equalling two quarter turns. ReshapingLaws repeats the laws at every
 * listed shape, and most of its checks compare the whole table, so stray writes into neighbouring
 * glyphs also fail.
 */
#include "glyph/glyph_transforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "glyph/glyph_ops.h"

namespace kestrova {
namespace {

using Rows = std::vector<std::uint8_t>;

// No two rows alike and no row its own mirror image, so every transform shows.
const Rows kAsymmetric = {0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E,
                          0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A, 0x99, 0x70};

// An inner code, so glyphs on both sides exist for the neighbour checks.
constexpr std::uint8_t kCode = 'd';

// The first height rows, so the 16-row tables also serve shorter glyphs.
Rows Prefix(const Rows& rows, int height) { return {rows.begin(), rows.begin() + height}; }

FontStore& FontWithGlyph(int height, const Rows& glyph, int width = kDefaultGlyphWidth) {
  // One static font reused by each call. It is zero-filled and shaped, gets the glyph at kCode,
  // and has modified cleared last so only the transform under test can set it.
  static FontStore font;
  ZeroFill(font);
  font.width = static_cast<std::uint8_t>(width);
  font.height = static_cast<std::uint8_t>(height);
  std::ranges::copy(glyph, CurrentGlyph(font, kCode).begin());
  font.modified = false;
  return font;
}

Rows GlyphOf(const FontStore& font) {
  auto rows = CurrentGlyph(font, kCode);
  return {rows.begin(), rows.end()};
}

using Transform = void (*)(FontStore&, std::uint8_t);

struct TransformCase {
  const char* name;
  Transform transform;
  int height;
  Rows expected;
};

// Row-wise transforms give the same rows at every height, so one 16-row answer serves all.
const Rows kSlidLeft = {0x81, 0xC0, 0x62, 0x34, 0x18, 0x01, 0x02, 0x7C,
                        0x82, 0x05, 0xE1, 0x1E, 0x48, 0xB4, 0x33, 0xE0};
// A left slide moves each bit one column left, with bit 7 wrapping to bit 0, so 0xC0 becomes 0x81.
// A right slide moves it right, with bit 0 wrapping to bit 7, so 0x31 becomes 0x98.
const Rows kSlidRight = {0x60, 0x30, 0x98, 0x0D, 0x06, 0x40, 0x80, 0x1F,
                         0xA0, 0x41, 0x78, 0x87, 0x12, 0x2D, 0xCC, 0x38};
// Mirror reverses the bit order: 0xC0 becomes 0x03 and 0x31 becomes 0x8C.
const Rows kMirrored = {0x03, 0x06, 0x8C, 0x58, 0x30, 0x01, 0x80, 0x7C,
                        0x82, 0x41, 0x0F, 0xF0, 0x24, 0x5A, 0x99, 0x0E};
// Invert flips every bit: 0xC0 becomes 0x3F.
const Rows kInverted = {0x3F, 0x9F, 0xCE, 0xE5, 0xF3, 0x7F, 0xFE, 0xC1,
                        0xBE, 0x7D, 0x0F, 0xF0, 0xDB, 0xA5, 0x66, 0x8F};

std::vector<TransformCase> TransformCases() {
  // Vertical moves wrap within the glyph's own height. At 14 rows, slide down brings row 14 (0x5A)
  // to the top, not row 16.
  std::vector<TransformCase> cases = {
      {"slide down", SlideDown, 8, {0x3E, 0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01}},
      {"slide up", SlideUp, 8, {0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0xC0}},
      {"flip", FlipGlyph, 8, {0x3E, 0x01, 0x80, 0x0C, 0x1A, 0x31, 0x60, 0xC0}},
      {"slide down",
       SlideDown,
       14,
       {0x5A, 0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24}},
      {"slide up",
       SlideUp,
       14,
       {0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A, 0xC0}},
      {"flip",
       FlipGlyph,
       14,
       {0x5A, 0x24, 0x0F, 0xF0, 0x82, 0x41, 0x3E, 0x01, 0x80, 0x0C, 0x1A, 0x31, 0x60, 0xC0}},
      {"slide down",
       SlideDown,
       16,
       {0x70, 0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A,
        0x99}},
      {"slide up",
       SlideUp,
       16,
       {0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A, 0x99, 0x70,
        0xC0}},
      {"flip",
       FlipGlyph,
       16,
       {0x70, 0x99, 0x5A, 0x24, 0x0F, 0xF0, 0x82, 0x41, 0x3E, 0x01, 0x80, 0x0C, 0x1A, 0x31, 0x60,
        0xC0}},
  };
  for (int height : {8, 14, 16}) {
    cases.push_back({"slide left", SlideLeft, height, Prefix(kSlidLeft, height)});
    cases.push_back({"slide right", SlideRight, height, Prefix(kSlidRight, height)});
    cases.push_back({"mirror", MirrorGlyph, height, Prefix(kMirrored, height)});
    cases.push_back({"invert", InvertGlyph, height, Prefix(kInverted, height)});
    // Clear leaves height zero bytes at any height.
    cases.push_back({"clear", ClearGlyph, height, Rows(static_cast<std::size_t>(height), 0)});
  }
  return cases;
}

TEST(GlyphTransforms, ReshapeTheCurrentGlyphOnly) {
  for (const TransformCase& c : TransformCases()) {
    FontStore& font = FontWithGlyph(c.height, Prefix(kAsymmetric, c.height));
    // Sets the last row of the glyph before and the first row of the glyph after, the bytes next
    // to kCode's rows, to catch a write one row past either end.
    GlyphRow(font, kCode - 1, c.height)[0] = 0xA5;
    GlyphRow(font, kCode + 1, 1)[0] = 0x5A;
    c.transform(font, kCode);
    EXPECT_EQ(GlyphOf(font), c.expected) << c.name << " at " << c.height << " rows";
    EXPECT_TRUE(font.modified) << c.name;
    EXPECT_EQ(GlyphRow(font, kCode - 1, c.height)[0], 0xA5) << c.name << ": neighbour below";
    EXPECT_EQ(GlyphRow(font, kCode + 1, 1)[0], 0x5A) << c.name << ": neighbour above";
  }
}

TEST(GlyphTransforms, SetModifiedAlsoWhenNoBitChanges) {
  // InvertGlyph is left out because on a blank glyph it changes every bit.
  const Transform transforms[] = {SlideLeft, SlideRight,  SlideDown, SlideUp,
                                  FlipGlyph, MirrorGlyph, ClearGlyph};
  for (int height : {8, 14, 16}) {
    for (Transform transform : transforms) {
      FontStore& font = FontWithGlyph(height, Rows(static_cast<std::size_t>(height), 0));
      transform(font, kCode);
      EXPECT_EQ(GlyphOf(font), Rows(static_cast<std::size_t>(height), 0));
      EXPECT_TRUE(font.modified);
    }
  }
}

// Seeded rows, keeping the low byte of each draw.
Rows Random(int height, unsigned seed) {
  std::mt19937 random(seed);
  Rows rows(static_cast<std::size_t>(height));
  for (auto& row : rows) row = static_cast<std::uint8_t>(random());
  return rows;
}

TEST(GlyphTransforms, SlidesRoundTheWholeGlyphGiveItBack) {
  struct Law {
    const char* name;
    Transform slide;
    bool alongColumns;
  };
  const Law laws[] = {{"left", SlideLeft, true},
                      {"right", SlideRight, true},
                      {"down", SlideDown, false},
                      {"up", SlideUp, false}};
  for (int height : {8, 14, 16}) {
    const Rows glyph = Random(height, static_cast<unsigned>(height));
    for (const Law& law : laws) {
      FontStore& font = FontWithGlyph(height, glyph);
      // Left and right wrap after font.width steps, up and down after height steps.
      const int steps = law.alongColumns ? font.width : height;
      for (int step = 1; step <= steps; ++step) {
        law.slide(font, kCode);
        // Before the last step the glyph must differ, so a slide that does nothing fails.
        if (step < steps) {
          EXPECT_NE(GlyphOf(font), glyph) << law.name << " after " << step;
        }
      }
      EXPECT_EQ(GlyphOf(font), glyph) << law.name << " at " << height << " rows";
    }
  }
}

TEST(GlyphTransforms, MirrorFlipAndInvertTwiceAreIdentities) {
  for (int height : {8, 14, 16}) {
    const Rows glyph = Random(height, 40u + static_cast<unsigned>(height));
    for (Transform transform : {MirrorGlyph, FlipGlyph, InvertGlyph}) {
      FontStore& font = FontWithGlyph(height, glyph);
      transform(font, kCode);
      // One application must change this glyph, so a transform that does nothing cannot pass as
      // its own inverse.
      EXPECT_NE(GlyphOf(font), glyph);
      transform(font, kCode);
      EXPECT_EQ(GlyphOf(font), glyph);
    }
  }
}

TEST(GlyphTransforms, MirrorThenFlipIsTheHalfTurnOfTwoQuarterTurns) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const Rows glyph = Random(8, seed);
    FontStore& font = FontWithGlyph(8, glyph);
    MirrorGlyph(font, kCode);
    FlipGlyph(font, kCode);
    const Rows halfTurn = GlyphOf(font);
    // The mirrored, flipped rows are in the font, so the original is put back before the turns.
    std::ranges::copy(glyph, CurrentGlyph(font, kCode).begin());
    RotLeft(font, kCode);
    RotLeft(font, kCode);
    EXPECT_EQ(GlyphOf(font), halfTurn) << "seed " << seed;
  }
}

// The laws of the reshaping keys at every shape, from one pixel to 32x32: across byte ends,
// at odd widths whose last byte is partly pad, and at heights of one row.
class ReshapingLaws : public ::testing::Test {
 protected:
  // Widths cross byte ends at 8 to 9, 16 to 17 and 31 to 32, and widths 1, 5, 7, 9, 15, 17 and 31
  // leave pad bits. At height 1, up and down slides wrap onto the same row.
  static constexpr int kWidths[] = {1, 5, 7, 8, 9, 15, 16, 17, 31, 32};
  static constexpr int kHeights[] = {1, 7, 8, 13, 16, 32};

  // A random glyph of the shape, its pad bits 0, in a font whose neighbours are full.
  FontStore& FontOfShape(int width, int height, unsigned seed) {
    // No ZeroFill here. The whole table is random, so neighbouring glyphs are full and a stray
    // write changes the table.
    static FontStore font;
    font.width = static_cast<std::uint8_t>(width);
    font.height = static_cast<std::uint8_t>(height);
    std::mt19937 random(seed);
    for (auto& byte : CurrentTable(font)) byte = static_cast<std::uint8_t>(random());
    ClearPadBits(font);
    font.modified = false;
    return font;
  }

  template <typename Law>
  void ForEveryShape(Law law) {
    for (int width : kWidths)
      for (int height : kHeights) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The seed width x 64 + height differs for each shape because heights stay below 64; 9 x
        // 13 gets 589.
        FontStore& font = FontOfShape(width, height, static_cast<unsigned>(width * 64 + height));
        // A snapshot taken before the law runs, which the law compares against.
        const Rows table(CurrentTable(font).begin(), CurrentTable(font).end());
        law(font, table);
      }
  }

  static Rows TableOf(const FontStore& font) {
    return Rows(CurrentTable(font).begin(), CurrentTable(font).end());
  }

  // Each repeat acts on kCode.
  static void Repeat(FontStore& font, Transform transform, int times) {
    for (int i = 0; i < times; ++i) transform(font, kCode);
  }
};

TEST_F(ReshapingLaws, SlidesAcrossTheWholeWidthOrHeightGiveTheGlyphBack) {
  ForEveryShape([](FontStore& font, const Rows& table) {
    // Each direction starts from the table the previous one restored, so a failure names the first
    // direction that breaks.
    Repeat(font, SlideRight, font.width);
    EXPECT_EQ(TableOf(font), table) << "right";
    Repeat(font, SlideLeft, font.width);
    EXPECT_EQ(TableOf(font), table) << "left";
    Repeat(font, SlideDown, font.height);
    EXPECT_EQ(TableOf(font), table) << "down";
    Repeat(font, SlideUp, font.height);
    EXPECT_EQ(TableOf(font), table) << "up";
  });
}

TEST_F(ReshapingLaws, MirrorFlipAndInvertTwiceAreIdentities) {
  ForEveryShape([](FontStore& font, const Rows& table) {
    for (Transform transform : {MirrorGlyph, FlipGlyph, InvertGlyph}) {
      Repeat(font, transform, 2);
      EXPECT_EQ(TableOf(font), table);
    }
  });
}

TEST_F(ReshapingLaws, FourQuarterTurnsAreTheIdentity) {
  ForEveryShape([](FontStore& font, const Rows& table) {
    // Holds also where width and height differ, since turns leave those glyphs alone.
    Repeat(font, RotLeft, 4);
    EXPECT_EQ(TableOf(font), table);
    Repeat(font, RotRight, 4);
    EXPECT_EQ(TableOf(font), table);
  });
}

TEST_F(ReshapingLaws, MirrorThenFlipIsTheHalfTurnOnSquareGlyphs) {
  ForEveryShape([](FontStore& font, const Rows& table) {
    // Only 1, 7, 8, 16 and 32 are in both lists, so five shapes run this law.
    if (font.width != font.height) return;
    MirrorGlyph(font, kCode);
    FlipGlyph(font, kCode);
    const Rows mirroredAndFlipped = TableOf(font);
    // The original goes back before the two right turns.
    std::ranges::copy(table, CurrentTable(font).begin());
    Repeat(font, RotRight, 2);
    EXPECT_EQ(TableOf(font), mirroredAndFlipped);
  });
}

// Each pixel lands where the transform sends it, checked pixel by pixel; the bits past the
// last column stay 0, also after invert, which turns every pixel on a blank glyph.
TEST_F(ReshapingLaws, PixelsLandWhereTheyShouldAndPadBitsStayZero) {
  ForEveryShape([](FontStore& font, const Rows& table) {
    const int w = font.width, h = font.height;
    const auto bytes = GlyphBytes(font);
    // kCode's rows in the snapshot start kCode x bytes into the table.
    const auto old = std::span(table).subspan(kCode * bytes, bytes);
    struct Move {
      Transform transform;
      std::function<std::pair<int, int>(int, int)> from;  // new (row, column) -> old
    };
    const Move moves[] = {
        {SlideRight,
         [w](int r, int c) {
           // Column 1 takes the old last column; with w = 9, column 1 takes column 9 and column 5
           // takes column 4.
           return std::pair{r, c == 1 ? w : c - 1};
         }},
        {SlideDown,
         [h](int r, int c) {
           // Row 1 takes the old last row; any other row takes the one above it.
           return std::pair{r == 1 ? h : r - 1, c};
         }},
        {MirrorGlyph,
         [w](int r, int c) {
           // With w = 5, column 1 takes column 5 and column 2 takes column 4.
           return std::pair{r, w + 1 - c};
         }},
        {FlipGlyph,
         [h](int r, int c) {
           return std::pair{h + 1 - r, c};
         }},
    };
    for (const Move& move : moves) {
      // Each move starts from the snapshot.
      std::ranges::copy(table, CurrentTable(font).begin());
      move.transform(font, kCode);
      for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) {
          auto [oldRow, oldColumn] = move.from(r, c);
          ASSERT_EQ(PixelIsOn(font, kCode, r, c), GlyphPixel(old, w, oldRow, oldColumn));
        }
    }
    ClearGlyph(font, kCode);
    // Clear then invert turns on every column, so a pad bit set by invert would show.
    InvertGlyph(font, kCode);
    for (int r = 1; r <= h; ++r) {
      const Rows row(GlyphRow(font, kCode, r).begin(), GlyphRow(font, kCode, r).end());
      // At w = 9 the last byte holds only column 9, which is bit 7.
      EXPECT_EQ(row.back(), LastByteMask(w)) << "row " << r;
      EXPECT_EQ(RowBits(row, w), RowMask(w));
    }
  });
}

}  // namespace
}  // namespace kestrova
