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

constexpr std::uint8_t kCode = 'd';

Rows Prefix(const Rows& rows, int height) { return {rows.begin(), rows.begin() + height}; }

FontStore& FontWithGlyph(int height, const Rows& glyph) {
  static FontStore font;
  ZeroFill(font);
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
const Rows kSlidRight = {0x60, 0x30, 0x98, 0x0D, 0x06, 0x40, 0x80, 0x1F,
                         0xA0, 0x41, 0x78, 0x87, 0x12, 0x2D, 0xCC, 0x38};
const Rows kMirrored = {0x03, 0x06, 0x8C, 0x58, 0x30, 0x01, 0x80, 0x7C,
                        0x82, 0x41, 0x0F, 0xF0, 0x24, 0x5A, 0x99, 0x0E};
const Rows kInverted = {0x3F, 0x9F, 0xCE, 0xE5, 0xF3, 0x7F, 0xFE, 0xC1,
                        0xBE, 0x7D, 0x0F, 0xF0, 0xDB, 0xA5, 0x66, 0x8F};

std::vector<TransformCase> TransformCases() {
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
    cases.push_back({"clear", ClearGlyph, height, Rows(static_cast<std::size_t>(height), 0)});
  }
  return cases;
}

TEST(GlyphTransforms, ReshapeTheCurrentGlyphOnly) {
  for (const TransformCase& c : TransformCases()) {
    FontStore& font = FontWithGlyph(c.height, Prefix(kAsymmetric, c.height));
    GlyphByte(font, kCode - 1, c.height) = 0xA5;
    GlyphByte(font, kCode + 1, 1) = 0x5A;
    c.transform(font, kCode);
    EXPECT_EQ(GlyphOf(font), c.expected) << c.name << " at " << c.height << " rows";
    EXPECT_TRUE(font.modified) << c.name;
    EXPECT_EQ(GlyphByte(font, kCode - 1, c.height), 0xA5) << c.name << ": neighbour below";
    EXPECT_EQ(GlyphByte(font, kCode + 1, 1), 0x5A) << c.name << ": neighbour above";
  }
}

TEST(GlyphTransforms, SetModifiedAlsoWhenNoBitChanges) {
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
      const int steps = law.alongColumns ? GlyphWidth(font) : height;
      for (int step = 1; step <= steps; ++step) {
        law.slide(font, kCode);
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
    std::ranges::copy(glyph, CurrentGlyph(font, kCode).begin());
    RotLeft(font, kCode);
    RotLeft(font, kCode);
    EXPECT_EQ(GlyphOf(font), halfTurn) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kestrova
