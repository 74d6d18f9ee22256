#include "glyph/glyph_transforms.h"

#include <algorithm>

namespace kestrova {

namespace {

std::uint32_t MirroredBits(std::uint32_t bits, int width) {
  std::uint32_t mirrored = 0;
  for (int bit = 0; bit < width; ++bit, bits >>= 1) mirrored = mirrored << 1 | (bits & 1);
  return mirrored;
}

// Changes every row as a number of `width` bits (RowBits); what a change pushes past the
// width is dropped, so the pad bits stay 0.
template <typename RowChange>
void ChangeEveryRow(FontStore& font, std::uint8_t code, RowChange change) {
  const int width = font.width;
  const auto rowBytes = static_cast<std::size_t>(RowBytes(width));
  auto glyph = CurrentGlyph(font, code);
  for (std::size_t start = 0; start < glyph.size(); start += rowBytes) {
    auto row = glyph.subspan(start, rowBytes);
    StoreRowBits(row, width, change(RowBits(row, width), width) & RowMask(width));
  }
  font.modified = true;
}

// Rotates the glyph's rows by whole rows: `rows` from the top come to the bottom.
void RotateRows(FontStore& font, std::uint8_t code, int rows) {
  auto glyph = CurrentGlyph(font, code);
  std::ranges::rotate(glyph, glyph.begin() + rows * RowBytes(font.width));
  font.modified = true;
}

}  // namespace

// Column 1 is the row's highest bit: a left slide moves every bit up and wraps the top one
// round to bit 0, the rightmost column.
void SlideLeft(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code,
                 [](std::uint32_t bits, int width) { return bits << 1 | bits >> (width - 1); });
}

void SlideRight(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint32_t bits, int width) {
    return bits >> 1 | (bits & 1) << (width - 1);
  });
}

void SlideDown(FontStore& font, std::uint8_t code) { RotateRows(font, code, font.height - 1); }

void SlideUp(FontStore& font, std::uint8_t code) { RotateRows(font, code, 1); }

void MirrorGlyph(FontStore& font, std::uint8_t code) { ChangeEveryRow(font, code, MirroredBits); }

void FlipGlyph(FontStore& font, std::uint8_t code) {
  for (int top = 1, bottom = font.height; top < bottom; ++top, --bottom)
    std::ranges::swap_ranges(GlyphRow(font, code, top), GlyphRow(font, code, bottom));
  font.modified = true;
}

void InvertGlyph(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint32_t bits, int) { return ~bits; });
}

void ClearGlyph(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint32_t, int) { return std::uint32_t{0}; });
}

}  // namespace kestrova
