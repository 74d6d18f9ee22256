#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"

namespace kestrova {

// BDF is text of a dozen lines a glyph, so a font that covers much of Unicode runs to megabytes
// (Unifont's is about 10 MB) though only its codes 0 to 255 are kept. The reader takes it in
// one pass; this bounds what an input may make it hold.
inline constexpr std::size_t kMaxBdfInputBytes = std::size_t{32} << 20;

// X11's Bitmap Distribution Format. Reading places each glyph by its ENCODING in the font's
// cell, as X11 draws it: the cell is FONTBOUNDINGBOX wide and FONT_ASCENT + FONT_DESCENT high
// (the bounding box's height without them), the baseline FONT_ASCENT rows from the top, and
// each glyph's BBX offsets are taken from the origin on the baseline. Glyphs without an encoding
// and codes beyond 255 are counted and left out. Errors name the line.
ReadResult ParseBdf(std::string_view text);

// A BDF 2.1 font of the fitted font, every glyph as a full cell with ENCODING = code.
std::string FormatBdf(const BitmapFont& fitted);

}  // namespace kestrova
