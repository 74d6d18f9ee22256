#pragma once

#include <cstdint>

#include "font/font_store.h"

namespace kestrova {

// Whole-glyph reshaping, at every glyph shape. Each sets `modified`,
// even when no bit changes (sliding a blank glyph, clearing one that is already blank).

// One column left or right, one row down or up; what leaves one edge comes back at the
// opposite one, so nothing is lost.
void SlideLeft(FontStore& font, std::uint8_t code);
void SlideRight(FontStore& font, std::uint8_t code);
void SlideDown(FontStore& font, std::uint8_t code);
void SlideUp(FontStore& font, std::uint8_t code);

// Column 1 changes places with the last column, 2 with the one before it, and so on.
void MirrorGlyph(FontStore& font, std::uint8_t code);
// Row 1 changes places with the last row, 2 with the one before it, and so on.
void FlipGlyph(FontStore& font, std::uint8_t code);
void InvertGlyph(FontStore& font, std::uint8_t code);
void ClearGlyph(FontStore& font, std::uint8_t code);

}  // namespace kestrova
