#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// The cell a raw font file is read in, as asked for on the command line: the width or the
// height or both, each from 1 to 32; what is not given follows from the file's size.
struct ShapeRequest {
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;

  bool Given() const { return width.has_value() || height.has_value(); }
};

// The shapes whose raw files are told apart by their size alone: 8x8, 8x14 and 8x16.
bool SizeAloneGivesShape(int width, int height);

struct RawShape {
  int width = 0;
  int height = 0;
  std::string error;  // the size the file has and the size the shape needs, when they differ

  bool Ok() const { return error.empty(); }
};

// The shape of a raw file of `size` bytes read with `request` (sides of 1 to 32): 256 glyphs of
// height rows of RowBytes(width) bytes, and up to 255 bytes more, which are kept but not read. The
// width is 8 unless asked for, and never follows from the size alone: 4096 bytes are 8x16, but also
// every width from 9 to 16 at 8 rows. Without a height, the height is the whole quotient of
// the size by 256 over the row's bytes, when that is one from 1 to 32.
RawShape RawFileShape(std::uint64_t size, const ShapeRequest& request);

}  // namespace kestrova
