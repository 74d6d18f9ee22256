/*
 * Checks RawFileShape, which turns a raw font file's byte count and an optional width and height
 * into a cell shape, or into a refusal whose message quotes that size. It also checks
 * SizeAloneGivesShape, which tells whether a width and height may be assumed from the size alone.
 */
#include "font/raw_shape.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(RawFileShape, FollowsTheSizeWhereTheRequestLeavesItOpen) {
  struct Case {
    std::uint64_t size;
    ShapeRequest request;
    int width, height;  // 0 when refused
  };
  // Each row of all 256 glyphs takes one byte per started 8 pixels. Width 12 gives 512 bytes, so
  // 4096 bytes make 8 rows and 6656 make 13; width 32 gives 1024, so 4096 make 4 rows. Up to 255
  // bytes past the shape pass, as 32768 + 255 for 32x32 shows. 4096 + 256 at width 12 leaves 256
  // over and is refused, as are 255 bytes (no row) and 33 rows.
  const Case cases[] = {
      {4096, {}, 8, 16},
      {4096 + 255, {}, 8, 16},
      {4096, {.width = 12}, 12, 8},
      {4096, {.width = 16}, 16, 8},
      {4096, {.width = 9, .height = 8}, 9, 8},
      {4096, {.height = 16}, 8, 16},
      {256 * 7, {.width = 5}, 5, 7},
      {256, {.width = 1, .height = 1}, 1, 1},
      {256 * 128, {.width = 32}, 32, 32},
      {4096, {.width = 32}, 32, 4},
      {256 * 128 + 255, {.width = 32, .height = 32}, 32, 32},
      {256 * 48, {.width = 12, .height = 24}, 12, 24},
      {256 * 2 * 13, {.width = 12}, 12, 13},
      // Refused: sizes that no row count of that width makes, or not the height asked for.
      {4096 + 256, {.width = 12}, 0, 0},
      {4096, {.height = 14}, 0, 0},
      {256 * 6, {.width = 32}, 0, 0},
      {256 * 33, {.width = 8}, 0, 0},
      {255, {.width = 8}, 0, 0},
      {std::uint64_t{1} << 60, {.width = 8}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, width " +
                 std::to_string(c.request.width.value_or(0)) + ", height " +
                 std::to_string(c.request.height.value_or(0)));
    RawShape shape = RawFileShape(c.size, c.request);
    if (c.width == 0) {
      EXPECT_FALSE(shape.Ok());
      EXPECT_NE(shape.error.find(std::to_string(c.size) + " bytes"), std::string::npos)
          << shape.error;
      continue;
    }
    ASSERT_TRUE(shape.Ok()) << shape.error;
    EXPECT_EQ(shape.width, c.width);
    EXPECT_EQ(shape.height, c.height);
  }
}

TEST(RawFileShape, RefusalNamesTheSizeTheShapeNeeds) {
  // 12 wide takes 2 bytes a row, so 16 rows of 256 glyphs need 2 * 16 * 256 = 8192 bytes.
  EXPECT_EQ(RawFileShape(5000, {.width = 12, .height = 16}).error,
            "5000 bytes is no 12x16 font (8192 bytes, and up to 255 more)");
  EXPECT_EQ(RawFileShape(5000, {.width = 12}).error,
            "5000 bytes fit no 12-wide font (512 bytes a row, 1 to 32 rows)");
}

TEST(RawFileShape, OnlyTheThreeClassicShapesFollowFromSizeAlone) {
  EXPECT_TRUE(SizeAloneGivesShape(8, 8));
  EXPECT_TRUE(SizeAloneGivesShape(8, 14));
  EXPECT_TRUE(SizeAloneGivesShape(8, 16));
  EXPECT_FALSE(SizeAloneGivesShape(8, 12));
  EXPECT_FALSE(SizeAloneGivesShape(16, 8));
}

}  // namespace
}  // namespace kestrova
