#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"

namespace kestrova {

// TrueType, OpenType (outline or bitmap-only), WOFF and X11 PCF (plain or gzip-compressed),
// drawn by FreeType into cells of the editor's width.
inline constexpr int kFreeTypeCellWidth = 8;
inline constexpr int kFreeTypeMaxSize = 255;                             // pixels
inline constexpr std::size_t kFreeTypeMaxFontBytes = 32u * 1024 * 1024;  // more than any font

struct FreeTypeOptions {
  int width = kFreeTypeCellWidth;
  int height = 16;          // rows: 8, 14 or 16
  std::optional<int> size;  // pixels, 1 to kFreeTypeMaxSize; chosen from the font when absent
  CodePage codePage = CodePage::Cp437;  // the character of each code in a Unicode-indexed font
};

// Whether the cell can be this many rows high.
bool IsFreeTypeCellHeight(int height);

// The font's 256 codes drawn monochrome into cells of `options.width` x `options.height`, with
// notices counting the glyphs cut at the cell's edges and the codes whose character the font
// lacks; or one line saying why the bytes are not a font that can be drawn so.
ReadResult ParseFreeTypeFont(std::string_view bytes, const FreeTypeOptions& options);

}  // namespace kestrova
