#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/bitmap_font.h"

namespace kestrova {

// The editor's font: 256 glyphs, codes 0 to 255, each cell from 1x1 to 32x32. Every writer
// takes a font of this shape. The editor itself opens the shapes 8x8, 8x14 and 8x16, which
// --pad reaches from shorter 8-pixel-wide fonts.
inline constexpr int kEditorCodeCount = 256;
inline constexpr int kEditorWidth = 8;
inline constexpr int kEditorMaxHeight = 16;

bool IsEditorHeight(int height);

// Makes any font read from a file the editor's shape, by the same rules for every format: a
// cell from 1x1 to 32x32 is taken as it is, any other is refused naming its shape; with `pad`,
// an 8-pixel-wide font of another height below 16 gets blank rows at the bottom up to the next
// of 8, 14 and 16 (other fonts are not padded); codes beyond 255 are left out with one notice;
// codes the font lacks are blank. A Unicode table stays, with an entry for each of the 256 codes
// (an empty one where the font had none).
ReadResult FitToEditorFont(BitmapFont font, bool pad);

// The notice for codes beyond 255, for readers that count them instead of keeping them.
std::string CodesLeftOutNotice(std::size_t count);

// The fitted font as the editor's glyph table: code-major, GlyphBytes(width, height) bytes per
// glyph.
std::vector<std::uint8_t> EditorTable(const BitmapFont& fitted);

// A fitted font made from such a table of 256 glyphs of `width` x `height`; the bits past the
// last column of each row are cleared.
BitmapFont EditorFontFromTable(std::span<const std::uint8_t> table, int width, int height);

}  // namespace kestrova
