#pragma once

#include "console/console.h"
#include "font/font_store.h"

namespace kestrova {

// Writes the current table into fontFile where it lies: a raw font from offset 0, a console font
// at its glyphs' offset with every other byte kept, and a compressed console font whole through
// a new file renamed over the old one, which becomes fontFile. Then records the file's identity as
// the write left it, clears modified and regenerates the assembler include file (column-major when
// glcdMode is on). Ends the program when the include file cannot be created, or through the
// input/output failure report when a write fails.
void SaveFont(FontStore& font, Console& console, bool glcdMode);

}  // namespace kestrova
