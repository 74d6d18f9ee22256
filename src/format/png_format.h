#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/editor_font.h"

namespace kestrova {

// A font as a picture: a sheet of 16 x 16 cells in code order (code 16 * row + column), with no
// gaps, each cell one glyph drawn at a whole-number scale (each pixel a scale x scale square).
// Cells are read as wide as the editor's glyphs unless told otherwise.

// The largest scale written or read, a bound on what a sheet may cost well past what anyone
// draws, and the tallest cells read.
inline constexpr int kMaxPngScale = 64;
inline constexpr int kMaxPngCellHeight = kMaxGlyphSide;

// Reads a sheet of any PNG colour type and bit depth, interlaced or not. The scale is the image
// width over 16 cells of `cellWidth` (1 to 32); the cell height, 1 to 32 rows, is what the
// image height leaves. A pixel is ink when, laid over white, it is darker than mid-grey; each
// square is judged by its middle pixel. An image that no cell and scale make is refused from its
// header, before any pixel is decoded, with the size it should have. libpng is opened at first
// use.
ReadResult ParsePng(std::string_view bytes, int cellWidth = kEditorWidth);

// The PNG file, or one line saying why there is none.
struct PngResult {
  std::string bytes;
  std::string error;

  bool Ok() const { return error.empty(); }
};

// A 1-bit greyscale sheet, black ink on white, of the 256 codes of a fitted font (a missing code
// is blank) at `scale` from 1 to kMaxPngScale.
PngResult FormatPng(const BitmapFont& fitted, int scale);

// Takes each piece of a PNG file as it is made, in order; false when it cannot, which ends the
// writing.
using PngOutput = std::function<bool(std::string_view bytes)>;

// The same sheet handed to `output` a piece at a time, as libpng makes it, so that no more than
// a row and libpng's buffers is held whatever the image's size (at the largest scale a sheet of
// 32x32 cells is 32768 pixels square and compresses to megabytes). The error, or "".
std::string WritePng(const BitmapFont& fitted, int scale, const PngOutput& output);

}  // namespace kestrova
