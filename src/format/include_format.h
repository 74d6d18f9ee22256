#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"

namespace kestrova {

// Exactly `width` characters: the text filled up with `fill`, or its first `width` characters.
std::string PadRight(std::string_view text, std::size_t width, char fill);

// The row drawn bit 7 first: "@" for a set bit, "." for a clear one.
std::string PixelPicture(std::uint8_t byte);

// The range of rows every block exports from `table` (256 glyphs of `height` bytes). Without
// GLCD mode all rows; with it, `table` holds the turned 8-row glyphs and the range is the
// leftmost to the rightmost pixel column used anywhere in the font (8 and 1 when there is no
// pixel at all, so that the range is empty).
int FirstExportRow(std::span<const std::uint8_t> table, int height, bool glcdMode);
int LastExportRow(std::span<const std::uint8_t> table, int height, bool glcdMode);

// The 8-row table with every glyph turned a quarter turn clockwise, as GLCD mode exports it.
std::array<std::uint8_t, 256 * 8> TurnedTable(std::span<const std::uint8_t> table8);

// Makes `text` the whole assembler include file of the glyph table, reusing its storage. GLCD
// mode applies to 8-row tables only (another height is written by rows, as the editor never
// lets GLCD mode on for it); it writes the glyphs turned, leaving `table` as it is.
void FormatInclude(std::span<const std::uint8_t> table, int height, bool glcdMode,
                   std::string& text);
std::string FormatInclude(std::span<const std::uint8_t> table, int height, bool glcdMode);

// Takes an include file written by rows back into a font: each "ASCII_<code>" label starts a
// glyph whose rows are its "fcb" lines. Errors name the line.
ReadResult ParseInclude(std::string_view text);

}  // namespace kestrova
