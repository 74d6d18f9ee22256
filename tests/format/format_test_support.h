#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/editor_font.h"

namespace kestrova {

// A glyph table of 256 glyphs in which every byte value occurs, so that any lost, moved or
// changed byte shows.
inline std::vector<std::uint8_t> AllBytesTable(int height) {
  std::vector<std::uint8_t> table(static_cast<std::size_t>(kEditorCodeCount) *
                                  static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
  return table;
}

inline BitmapFont AllBytesFont(int height) {
  return EditorFontFromTable(AllBytesTable(height), kEditorWidth, height);
}

}  // namespace kestrova
