// What the format readers' fuzzers check alike. A failed check traps, which libFuzzer reports
// as a crash and keeps the input of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/bitmap_font.h"

namespace kestrova::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every glyph holds exactly the rows of the font's cell size, with the bits past the width of
// each row clear.
inline void CheckGlyphSizes(const BitmapFont& font) {
  const auto rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  const auto padding =
      static_cast<std::uint8_t>(0xFF >> (font.width - 8 * (RowBytes(font.width) - 1)));
  for (const auto& [code, rows] : font.glyphs) {
    Check(rows.size() == static_cast<std::size_t>(font.height) * rowBytes);
    for (std::size_t end = rowBytes; end <= rows.size(); end += rowBytes)
      Check((rows[end - 1] & padding) == 0);
  }
}

// Codes that fit one byte, each with exactly the rows of the font's cell size.
inline void CheckByteCodedGlyphs(const BitmapFont& font) {
  for (const auto& glyph : font.glyphs) Check(glyph.first <= 255);
  CheckGlyphSizes(font);
}

// A refusal is one line and brings no font with it.
inline void CheckRefusal(const ReadResult& read) {
  Check(read.error.find('\n') == std::string::npos && read.font.glyphs.empty());
}

}  // namespace kestrova::fuzz
