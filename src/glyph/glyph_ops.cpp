#include "glyph/glyph_ops.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace kestrova {

namespace {

// Rows 1 and 8 change places, 2 and 7, and so on.
std::uint64_t RowsFlipped(std::uint64_t x) { return __builtin_bswap64(x); }

// An 8-row glyph as one 64-bit matrix: row 1 in the most significant byte, and in each byte
// bit 7 is column 1, so bit 63 - (8 * (row - 1) + (column - 1)) is pixel (row, column).
std::uint64_t Packed(std::span<const std::uint8_t, 8> rows) {
  std::uint64_t matrix;
  std::memcpy(&matrix, rows.data(), sizeof matrix);
  return std::endian::native == std::endian::little ? RowsFlipped(matrix) : matrix;
}

void Unpack(std::uint64_t matrix, std::span<std::uint8_t, 8> rows) {
  if (std::endian::native == std::endian::little) matrix = RowsFlipped(matrix);
  std::memcpy(rows.data(), &matrix, sizeof matrix);
}

// Pixel (r, c) moves to (c, r); three rounds of block swaps instead of 64 single-bit moves.
std::uint64_t Transposed(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

std::uint64_t ColumnsMirrored(std::uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Counter-clockwise: new pixel (r, c) is old pixel (c, 9 - r), the transpose turned upside down.
std::uint64_t TurnedLeft(std::uint64_t glyph) { return RowsFlipped(Transposed(glyph)); }

// Clockwise: new pixel (r, c) is old pixel (9 - c, r), the transpose mirrored left to right.
std::uint64_t TurnedRight(std::uint64_t glyph) { return ColumnsMirrored(Transposed(glyph)); }

// Builds the turned glyph whole from the untouched one before writing it back. `source`
// gives, for new pixel (row, column), the old pixel that moves there.
template <typename Source>
void TurnSquareGlyph(FontStore& font, std::uint8_t code, Source source) {
  const int side = font.width;
  auto glyph = CurrentGlyph(font, code);
  std::array<std::uint8_t, kMaxGlyphBytes> turned{};
  auto result = std::span(turned).first(glyph.size());
  for (int row = 1; row <= side; ++row)
    for (int column = 1; column <= side; ++column) {
      auto [oldRow, oldColumn] = source(row, column);
      SetGlyphPixel(result, side, row, column, GlyphPixel(glyph, side, oldRow, oldColumn));
    }
  std::ranges::copy(result, glyph.begin());
}

// 8x8 glyphs take the 64-bit path: every all-glyph turn of the classic fonts stays cheap.
bool IsEightByEight(const FontStore& font) {
  return font.width == kPixelsPerByte && font.height == kPixelsPerByte;
}

std::span<std::uint8_t, 8> EightByEightGlyph(FontStore& font, std::uint8_t code) {
  return CurrentGlyph(font, code).first<8>();
}

}  // namespace

void TurnGlyphRight(std::span<std::uint8_t, 8> rows) { Unpack(TurnedRight(Packed(rows)), rows); }

bool PixelIsOn(const FontStore& font, std::uint8_t code, int row, int column) {
  return GlyphPixel(CurrentGlyph(font, code), font.width, row, column);
}

bool TogglePixel(FontStore& font, std::uint8_t code, int row, int column) {
  const bool on = !PixelIsOn(font, code, row, column);
  SetGlyphPixel(CurrentGlyph(font, code), font.width, row, column, on);
  font.modified = true;
  return on;
}

void SetPixel(FontStore& font, std::uint8_t code, int row, int column) {
  SetGlyphPixel(CurrentGlyph(font, code), font.width, row, column, true);
  font.modified = true;
}

void ClearPixel(FontStore& font, std::uint8_t code, int row, int column) {
  SetGlyphPixel(CurrentGlyph(font, code), font.width, row, column, false);
  font.modified = true;
}

void PaintPixel(FontStore& font, std::uint8_t code, int row, int column, bool value) {
  if (value)
    SetPixel(font, code, row, column);
  else
    ClearPixel(font, code, row, column);
}

bool CanTurnGlyphs(const FontStore& font) { return font.width == font.height; }

// Counter-clockwise: new pixel (r, c) is old pixel (c, N + 1 - r).
void RotLeft(FontStore& font, std::uint8_t code) {
  const int side = font.width;
  if (IsEightByEight(font)) {
    auto glyph = EightByEightGlyph(font, code);
    Unpack(TurnedLeft(Packed(glyph)), glyph);
  } else if (CanTurnGlyphs(font)) {
    TurnSquareGlyph(font, code, [side](int row, int column) {
      return std::pair{column, side + 1 - row};
    });
  }
  font.modified = true;
}

// Clockwise: new pixel (r, c) is old pixel (N + 1 - c, r).
void RotRight(FontStore& font, std::uint8_t code) {
  const int side = font.width;
  if (IsEightByEight(font)) {
    TurnGlyphRight(EightByEightGlyph(font, code));
  } else if (CanTurnGlyphs(font)) {
    TurnSquareGlyph(font, code, [side](int row, int column) {
      return std::pair{side + 1 - column, row};
    });
  }
  font.modified = true;
}

void RotAllLeft(FontStore& font) {
  for (int code = 0; code < kGlyphCount; ++code) RotLeft(font, static_cast<std::uint8_t>(code));
}

void RotAllRight(FontStore& font) {
  for (int code = 0; code < kGlyphCount; ++code) RotRight(font, static_cast<std::uint8_t>(code));
}

void CopyGlyph(FontStore& font, std::uint8_t target, std::uint8_t source) {
  auto from = CurrentGlyph(font, source);
  std::ranges::copy(from, CurrentGlyph(font, target).begin());
  font.modified = true;
}

void FontToClipboard(const FontStore& font, GlyphClipboard& clipboard, std::uint8_t code) {
  std::ranges::copy(CurrentGlyph(font, code), clipboard.glyph.begin());
}

void Paste(FontStore& font, const GlyphClipboard& clipboard, std::uint8_t code) {
  auto glyph = CurrentGlyph(font, code);
  std::copy_n(clipboard.glyph.begin(), glyph.size(), glyph.begin());
  font.modified = true;
}

void SwapWithClipboard(FontStore& font, GlyphClipboard& clipboard, std::uint8_t code) {
  auto glyph = CurrentGlyph(font, code);
  std::swap_ranges(glyph.begin(), glyph.end(), clipboard.glyph.begin());
  font.modified = true;
}

}  // namespace kestrova
