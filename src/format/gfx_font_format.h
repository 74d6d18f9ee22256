#pragma once

#include <optional>
#include <string>

#include "format/bitmap_font.h"

namespace kestrova {

struct GfxFontOptions {
  std::string identifier;  // the GFXfont's name, and the start of its arrays' names
  int firstCode = 32;      // the codes written, both included, every one in between
  int lastCode = 126;
  std::optional<int> baseline;  // the cell rows above the baseline, when given
};

// Where the baseline lies, as rows of the cell above it, and which rule placed it there.
struct GfxBaseline {
  int rows = 0;
  std::string rule;
};

// The given baseline; else the ascent the input states; else the row below the lowest ink
// that more than half of the inked glyphs of "A" to "Z" and "0" to "9" share; else the cell's
// bottom.
GfxBaseline ChooseGfxBaseline(const BitmapFont& fitted, std::optional<int> given);

// A C header holding the fitted font as an Adafruit GFX font: IDENTIFIERBitmaps (each glyph
// cropped to the box around its ink, its rows packed most significant bit first without
// padding between rows), IDENTIFIERGlyphs (offset, box, advance and the box's place relative
// to the cursor on the baseline) and the GFXfont IDENTIFIER, all PROGMEM. It builds after
// Adafruit_GFX.h, or after any gfxfont.h of the same layout. Empty with `error` set when the
// options cannot be met or an offset does not fit GFX's 8 bits.
std::string FormatGfxFont(const BitmapFont& fitted, const GfxFontOptions& options,
                          std::string& error);

}  // namespace kestrova
