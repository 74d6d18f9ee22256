#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"

namespace kestrova {

// The editor's own font file: 256 glyphs of RowBytes(width) bytes a row, bit 7 leftmost, no
// header. Up to 255 bytes after the glyphs are ignored, as the editor ignores them.

// Without a shape the width is 8 and the height is the size divided by 256, which must be 8, 14
// or 16.
ReadResult ParseRaw(std::string_view bytes);

// The cell as the command line gives it: the width always, the height when it is given. The
// whole quotient of the size by 256 must be height x RowBytes(width); without a height, it is
// that quotient over RowBytes(width) when that is whole and from 1 to 32. The width never
// follows from the size alone: 4096 bytes is 8x16, and every width from 9 to 16 at 8 rows.
struct RawShape {
  int width = 0;
  std::optional<int> height;
};
ReadResult ParseRaw(std::string_view bytes, const RawShape& shape);

// The glyph table of a fitted font.
std::string FormatRaw(const BitmapFont& fitted);

}  // namespace kestrova
