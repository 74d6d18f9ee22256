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

// Every glyph holds exactly the rows of the font's cell size.
inline void CheckGlyphSizes(const BitmapFont& font) {
  for (const auto& [code, rows] : font.glyphs)
    Check(rows.size() == static_cast<std::size_t>(font.height * RowBytes(font.width)));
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
