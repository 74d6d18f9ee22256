#pragma once

#include <string>
#include <string_view>

#include "font/raw_shape.h"
#include "format/bitmap_font.h"

namespace kestrova {

// The editor's own font file: 256 glyphs of RowBytes(width) bytes a row, bit 7 leftmost, no
// header. Up to 255 bytes after the glyphs are ignored, as the editor ignores them.

// Without a shape the width is 8 and the height is the size divided by 256, which must be 8, 14
// or 16.
ReadResult ParseRaw(std::string_view bytes);

// A raw font of the shape `request` names, as RawFileShape (font/raw_shape.h) rules: the size
// must hold 256 glyphs of that shape, a height not asked for follows from the size, and the
// width never does.
ReadResult ParseRaw(std::string_view bytes, const ShapeRequest& request);

// The glyph table of a fitted font.
std::string FormatRaw(const BitmapFont& fitted);

}  // namespace kestrova
