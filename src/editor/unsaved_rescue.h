#pragma once

#include <string>

#include "console/console.h"
#include "editor/undo_history.h"
#include "font/font_store.h"

namespace kestrova {

// On the way out after a hang-up or a termination: keeps unsaved glyphs in a rescue file beside
// the font and returns the one line that tells the user where they went, or why they could not
// be kept. Returns an empty line, writing nothing, when nothing is unsaved: leaving would not
// have asked to save.
std::string RescueUnsavedGlyphs(const FontStore& font, const UndoHistory& history);

// Puts the cursor in the first column of the screen's last row and shows it, so that a line
// written after the terminal is given back goes below the editor.
void ShowCursorOnLastRow(Console& console);

}  // namespace kestrova
