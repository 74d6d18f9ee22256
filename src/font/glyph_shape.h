#pragma once

#include <cstddef>

namespace kestrova {

// A glyph is `width` pixels by `height` rows, each side from 1 to kMaxGlyphSide. A row is
// RowBytes(width) bytes; the leftmost pixel is bit 7 of its first byte, and the bits past the
// last column of its last byte are always 0.
inline constexpr int kMaxGlyphSide = 32;

constexpr bool IsGlyphSide(int side) { return side >= 1 && side <= kMaxGlyphSide; }

constexpr int RowBytes(int width) { return (width + 7) / 8; }

// The bytes of one glyph of that shape.
constexpr std::size_t GlyphBytes(int width, int height) {
  return static_cast<std::size_t>(RowBytes(width)) * static_cast<std::size_t>(height);
}

// The most bytes any glyph takes: 32 rows of 4 bytes.
inline constexpr std::size_t kMaxGlyphBytes = GlyphBytes(kMaxGlyphSide, kMaxGlyphSide);

}  // namespace kestrova
