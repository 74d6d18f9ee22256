#pragma once

#include <string>
#include <string_view>

#include "format/bitmap_font.h"

namespace kestrova {

// The editor's own font file: 256 glyphs of one byte per row, bit 7 leftmost, no header. The
// height is the size divided by 256 and must be 8, 14 or 16; up to 255 bytes after the glyphs
// are ignored, as the editor ignores them.
ReadResult ParseRaw(std::string_view bytes);

// The glyph table of a fitted font.
std::string FormatRaw(const BitmapFont& fitted);

}  // namespace kestrova
