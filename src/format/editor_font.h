#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/bitmap_font.h"

namespace kestrova {

// The editor's font: 256 glyphs, codes 0 to 255, 8 pixels wide and 8, 14 or 16 rows high.
// Every writer takes a font of this shape.
inline constexpr int kEditorCodeCount = 256;
inline constexpr int kEditorWidth = 8;
inline constexpr int kEditorMaxHeight = 16;

bool IsEditorHeight(int height);

// Makes any font read from a file the editor's shape, by the same rules for every format: the
// width must be 8; heights 8, 14 and 16 are taken as they are, and another height up to 16 is
// refused unless `pad`, which adds blank rows at the bottom up to the next of those heights;
// codes beyond 255 are left out with one notice; codes the font lacks are blank.
ReadResult FitToEditorFont(BitmapFont font, bool pad);

// The notice for codes beyond 255, for readers that count them instead of keeping them.
std::string CodesLeftOutNotice(std::size_t count);

// The fitted font as the editor's glyph table: code-major, `height` bytes per glyph.
std::vector<std::uint8_t> EditorTable(const BitmapFont& fitted);

// A fitted font made from such a table.
BitmapFont EditorFontFromTable(std::span<const std::uint8_t> table, int height);

}  // namespace kestrova
