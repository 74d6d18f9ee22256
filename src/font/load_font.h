#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "font/font_store.h"
#include "font/raw_shape.h"

namespace kestrova {

inline constexpr std::string_view kEditorUsage = "Usage: KESTROVA <fontfile> [<character>]";

// Whether LoadFont found the font file or made a new, empty one.
enum class FontSource { Existing, Created };

// Resolves the font file name from command-line argument 1 (empty when absent), finds the
// shape from the file's size or asks for the height, and opens the file, or creates it empty
// when it does not exist. Without a shape request only 8x8, 8x14 and 8x16 are taken, by their
// size; with one, the file must hold the shape asked for (RawFileShape), and a new font takes
// it, asking for the height only when the request leaves it open. An existing font's glyph table is
// read; a created one must be saved and then read back with ReadGlyphTable by the caller. On return
// fileName, height and fontFile are set and modified is false. Every failure ends the program
// (EndProgram, or the input/output failure report).
FontSource LoadFont(FontStore& font, Console& console, std::string_view argument1,
                    const ShapeRequest& request = {});

// Reads the current glyph table from offset 0 of fontFile, records the file's identity and
// clears modified.
void ReadGlyphTable(FontStore& font);

// After the first save of a font file that LoadFont created has failed: removes the file when
// it holds less than the whole glyph table, so that the next run asks for the height again
// instead of finding a file too short to read. Only the file behind fontFile is removed, and
// only while fileName still names it.
void RemoveUnfilledFontFile(const FontStore& font);

// The size of the named file in bytes, or 0 when it does not exist. Any other failure writes
// "ERROR opening file <name>" and ends the program with exit code 1.
off_t ProbeFileSize(Console& console, const std::string& fileName);

// Argument 1 as the font file name: ".fon" is added when the name holds no "." anywhere. The
// name is kept whole, however long, so that it always names the file the user gave.
std::string ResolveFontFileName(std::string_view argument1);

// The new-font size prompt: 8, 14 or 16, or the end of the program (exit code 0) on Esc.
std::uint8_t AskFontHeight(Console& console);

// "ERROR(<code>): Could not open file <name>" and the code's reason line, if it has one; then
// the program ends with the code as its exit code.
[[noreturn]] void ReportOpenError(Console& console, int code, const std::string& fileName);

}  // namespace kestrova
