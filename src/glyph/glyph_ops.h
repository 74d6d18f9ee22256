#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "font/font_store.h"

namespace kestrova {

// One glyph of any shape, blank at start. A font keeps one shape for the whole run, so one
// buffer serves every shape.
struct GlyphClipboard {
  std::array<std::uint8_t, kMaxGlyphBytes> glyph{};
};

// Whether pixel (row, column) of the glyph of `code` is on.
bool PixelIsOn(const FontStore& font, std::uint8_t code, int row, int column);

// Pixel operations. Each sets `modified`, even when no bit changes.
bool TogglePixel(FontStore& font, std::uint8_t code, int row, int column);
void SetPixel(FontStore& font, std::uint8_t code, int row, int column);
void ClearPixel(FontStore& font, std::uint8_t code, int row, int column);
void PaintPixel(FontStore& font, std::uint8_t code, int row, int column, bool value);

// Turns an 8x8 glyph a quarter turn clockwise, wherever it is kept: afterwards byte k holds
// column k, its top pixel in bit 0.
void TurnGlyphRight(std::span<std::uint8_t, 8> rows);

// Whether the quarter turns change glyphs of this font: only a square glyph can be turned in
// its own cell.
bool CanTurnGlyphs(const FontStore& font);

// Quarter turns of square glyphs of any size. On any other shape they change no glyph; they
// always set `modified`.
void RotLeft(FontStore& font, std::uint8_t code);
void RotRight(FontStore& font, std::uint8_t code);
void RotAllLeft(FontStore& font);
void RotAllRight(FontStore& font);

// Glyph copies. All but FontToClipboard set `modified`.
void CopyGlyph(FontStore& font, std::uint8_t target, std::uint8_t source);
void FontToClipboard(const FontStore& font, GlyphClipboard& clipboard, std::uint8_t code);
void Paste(FontStore& font, const GlyphClipboard& clipboard, std::uint8_t code);
void SwapWithClipboard(FontStore& font, GlyphClipboard& clipboard, std::uint8_t code);

}  // namespace kestrova
