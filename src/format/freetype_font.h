#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"
#include "format/editor_font.h"

namespace kestrova {

// TrueType, OpenType (outline or bitmap-only), WOFF and X11 PCF (plain or gzip-compressed),
// drawn by FreeType into cells of the editor's shape, 8 x 16 unless told otherwise.
inline constexpr int kFreeTypeMaxSize = 255;  // pixels
// Unifont, with a glyph for every character of Unicode's first plane, is 5 MB; fonts beyond
// 8 MB are made for scripts whose glyphs are wider than a cell.
inline constexpr std::size_t kFreeTypeMaxFontBytes = std::size_t{8} << 20;

struct FreeTypeOptions {
  int width = kEditorWidth;       // pixels, 1 to kMaxGlyphSide
  int height = kEditorMaxHeight;  // rows, 1 to kMaxGlyphSide
  std::optional<int> size;        // pixels, 1 to kFreeTypeMaxSize; chosen from the font when absent
  CodePage codePage = CodePage::Cp437;  // the character of each code in a Unicode-indexed font
};

// The font's 256 codes drawn monochrome into cells of `options.width` x `options.height`, with
// notices counting the glyphs cut at the cell's edges and the codes whose character the font
// lacks; or one line saying why the bytes are not a font that can be drawn so.
ReadResult ParseFreeTypeFont(std::string_view bytes, const FreeTypeOptions& options);

}  // namespace kestrova
