#pragma once

#include <string_view>

#include "console/console.h"
#include "editor/editor_state.h"
#include "editor/undo_history.h"
#include "font/font_store.h"
#include "font/raw_shape.h"
#include "glyph/glyph_ops.h"

namespace kestrova {

inline constexpr std::string_view kSaveQuestion = "Font has changed.  Save changes? (y/N) ";

// Loads the font named by argument 1; a font file just created is saved at once, which writes
// its zero glyphs and its include file, and then read back. When that first save fails with
// an input/output failure, a font file it could not fill is removed before the report.
void OpenOrCreateFont(Console& console, FontStore& font, std::string_view argument1,
                      const ShapeRequest& request = {});

// The character code editing starts on: the code of the first character of argument 2, "0"
// without one. In a UTF-8 locale the character is read as typed text is, so "é" gives its code
// page 437 byte 130, as typing é does; a character the code page lacks, a broken one and any
// character in another locale give the first byte.
std::uint8_t StartCodeFrom(std::string_view argument2, bool utf8Locale);

// The program's whole run on an open console: loads or creates the font named by argument 1
// (in the shape `request` asks for, if any), edits it until F3, offers to save a changed font
// (editing goes on when that save is cancelled because the font file changed on disk), closes
// the font file and leaves the screen blank, light grey on black. Returns the exit code 0;
// every early end goes through
// EndProgram or the input/output failure report. `utf8Locale` tells how argument 2 is encoded.
int RunEditor(Console& console, FontStore& font, EditorState& editor, GlyphClipboard& clipboard,
              UndoHistory& history, std::string_view argument1, std::string_view argument2,
              bool utf8Locale, const ShapeRequest& request = {});

}  // namespace kestrova
