/*
 * Works out a raw font file's cell from its byte size and the command-line request, returning a
 * width and height or a message saying why the size does not fit. RawFileShape checks the
 * requested sides first, then either tests a given height against the size or derives the height
 * from it.
 */
#include "font/raw_shape.h"

#include "font/font_store.h"

namespace kestrova {

namespace {

std::string Bytes(std::uint64_t count) { return std::to_string(count) + " bytes"; }

std::string ShapeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

bool SizeAloneGivesShape(int width, int height) {
  return width == kDefaultGlyphWidth && (height == 8 || height == 14 || height == 16);
}

RawShape RawFileShape(std::uint64_t size, const ShapeRequest& request) {
  RawShape shape;
  shape.width = request.width.value_or(kDefaultGlyphWidth);
  // A bad side is reported before the size is looked at at all.
  if (!IsGlyphSide(shape.width) || (request.height && !IsGlyphSide(*request.height))) {
    shape.error = "cells are 1 to " + std::to_string(kMaxGlyphSide) + " pixels a side";
    return shape;
  }
  const std::uint64_t quotient = size / kGlyphCount;
  const auto rowBytes = static_cast<std::uint64_t>(RowBytes(shape.width));
  if (request.height) {
    shape.height = *request.height;
    // Width 12, height 10: 2 bytes a row, so the quotient must be 20, meaning 5120 to 5375 bytes.
    if (quotient != static_cast<std::uint64_t>(shape.height) * rowBytes)
      shape.error = Bytes(size) + " is no " + ShapeText(shape.width, shape.height) + " font (" +
                    Bytes(TableSize(shape.width, shape.height)) + ", and up to 255 more)";
    return shape;
  }
  // Width 8, 4096 bytes: quotient 16, 16 rows. Width 12, same size: 2 bytes a row, 8 rows.
  const std::uint64_t rows = quotient / rowBytes;
  // A size under 256 gives 0 rows and so this error, as does a quotient that is not whole rows,
  // such as 15 at 2 bytes a row.
  if (quotient % rowBytes == 0 && rows >= 1 && rows <= static_cast<std::uint64_t>(kMaxGlyphSide)) {
    shape.height = static_cast<int>(rows);
    return shape;
  }
  shape.error = Bytes(size) + " fit no " + std::to_string(shape.width) + "-wide font (" +
                Bytes(TableSize(shape.width, 1)) + " a row, 1 to 32 rows)";
  return shape;
}

}  // namespace kestrova
