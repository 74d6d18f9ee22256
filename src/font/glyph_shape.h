#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrova {

// A glyph is `width` pixels by `height` rows, each side from 1 to kMaxGlyphSide. A row is
// RowBytes(width) bytes; the leftmost pixel is bit 7 of its first byte, and the bits past the
// last column of its last byte are always 0. Rows and columns count from 1.
inline constexpr int kMaxGlyphSide = 32;
inline constexpr int kPixelsPerByte = 8;

// The width of a font whose file does not state one: the raw fonts of 8x8, 8x14 and 8x16.
inline constexpr int kDefaultGlyphWidth = 8;

constexpr bool IsGlyphSide(int side) { return side >= 1 && side <= kMaxGlyphSide; }

constexpr int RowBytes(int width) { return (width + kPixelsPerByte - 1) / kPixelsPerByte; }

// The bytes of one glyph of that shape.
constexpr std::size_t GlyphBytes(int width, int height) {
  return static_cast<std::size_t>(RowBytes(width)) * static_cast<std::size_t>(height);
}

// The most bytes any glyph takes: 32 rows of 4 bytes.
inline constexpr std::size_t kMaxGlyphBytes = GlyphBytes(kMaxGlyphSide, kMaxGlyphSide);

// The byte of a row that holds `column`, and the column's bit in it.
constexpr std::size_t ColumnByte(int column) {
  return static_cast<std::size_t>((column - 1) / kPixelsPerByte);
}
constexpr std::uint8_t ColumnMask(int column) {
  return static_cast<std::uint8_t>(0x80u >> ((column - 1) % kPixelsPerByte));
}

// The pixels of a row as one number: the leftmost pixel in bit width - 1, the rightmost in
// bit 0, so that sliding and mirroring a row are plain bit operations.
constexpr std::uint32_t RowBits(std::span<const std::uint8_t> row, int width) {
  std::uint32_t bits = 0;
  for (std::uint8_t byte : row) bits = bits << kPixelsPerByte | byte;
  return bits >> (RowBytes(width) * kPixelsPerByte - width);
}

constexpr void StoreRowBits(std::span<std::uint8_t> row, int width, std::uint32_t bits) {
  bits <<= RowBytes(width) * kPixelsPerByte - width;
  for (std::size_t i = row.size(); i-- > 0; bits >>= kPixelsPerByte)
    row[i] = static_cast<std::uint8_t>(bits);
}

// The mask, in the last byte of a row, of the bits that hold pixels.
constexpr std::uint8_t LastByteMask(int width) {
  return static_cast<std::uint8_t>(0xFFu << (RowBytes(width) * kPixelsPerByte - width));
}

// Clears the bits past the last column of every row of `rows` (whole rows of `width` pixels),
// which a file may hold but no glyph uses.
constexpr void ClearPadBits(std::span<std::uint8_t> rows, int width) {
  const std::uint8_t mask = LastByteMask(width);
  if (mask == 0xFF) return;
  const auto rowBytes = static_cast<std::size_t>(RowBytes(width));
  for (std::size_t last = rowBytes - 1; last < rows.size(); last += rowBytes) rows[last] &= mask;
}

// The mask of the `width` pixels of RowBits.
constexpr std::uint32_t RowMask(int width) {
  return width >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << width) - 1;
}

// Pixel (row, column) of a glyph's bytes.
constexpr bool GlyphPixel(std::span<const std::uint8_t> glyph, int width, int row, int column) {
  std::size_t at = static_cast<std::size_t>(row - 1) * RowBytes(width) + ColumnByte(column);
  return (glyph[at] & ColumnMask(column)) != 0;
}

constexpr void SetGlyphPixel(std::span<std::uint8_t> glyph, int width, int row, int column,
                             bool on) {
  std::size_t at = static_cast<std::size_t>(row - 1) * RowBytes(width) + ColumnByte(column);
  if (on)
    glyph[at] |= ColumnMask(column);
  else
    glyph[at] &= static_cast<std::uint8_t>(~ColumnMask(column));
}

}  // namespace kestrova
