#include "glyph/glyph_transforms.h"

#include <algorithm>
#include <bit>

#include "glyph/glyph_ops.h"

namespace kestrova {

namespace {

std::uint8_t MirroredRow(std::uint8_t row, int width) {
  std::uint8_t mirrored = 0;
  for (int column = 1; column <= width; ++column)
    if (row & ColumnMask(column)) mirrored |= ColumnMask(width + 1 - column);
  return mirrored;
}

template <typename RowChange>
void ChangeEveryRow(FontStore& font, std::uint8_t code, RowChange change) {
  for (std::uint8_t& row : CurrentGlyph(font, code)) row = change(row);
  font.modified = true;
}

}  // namespace

// A row is one byte whose bits are its pixels, column 1 the most significant: rotating the
// byte towards that bit slides the row left and wraps the leftmost pixel round to the right.
void SlideLeft(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint8_t row) { return std::rotl(row, 1); });
}

void SlideRight(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint8_t row) { return std::rotr(row, 1); });
}

void SlideDown(FontStore& font, std::uint8_t code) {
  auto glyph = CurrentGlyph(font, code);
  std::ranges::rotate(glyph, glyph.end() - 1);
  font.modified = true;
}

void SlideUp(FontStore& font, std::uint8_t code) {
  auto glyph = CurrentGlyph(font, code);
  std::ranges::rotate(glyph, glyph.begin() + 1);
  font.modified = true;
}

void MirrorGlyph(FontStore& font, std::uint8_t code) {
  const int width = GlyphWidth(font);
  ChangeEveryRow(font, code, [width](std::uint8_t row) { return MirroredRow(row, width); });
}

void FlipGlyph(FontStore& font, std::uint8_t code) {
  std::ranges::reverse(CurrentGlyph(font, code));
  font.modified = true;
}

void InvertGlyph(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint8_t row) { return static_cast<std::uint8_t>(~row); });
}

void ClearGlyph(FontStore& font, std::uint8_t code) {
  ChangeEveryRow(font, code, [](std::uint8_t) { return std::uint8_t{0}; });
}

}  // namespace kestrova
