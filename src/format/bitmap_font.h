#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "font/glyph_shape.h"

namespace kestrova {

// What one code of a font shows, as a PSF's Unicode table says: the characters it is drawn for,
// and the sequences of characters (a letter and its combining marks) that it shows as one.
struct UnicodeEntry {
  std::u32string characters;
  std::vector<std::u32string> sequences;

  bool operator==(const UnicodeEntry&) const = default;
};

// A font as a file holds it: one cell size and any number of glyphs by code. Every reader makes
// one; fitting it to the editor's 256 glyphs of one cell up to 32x32 comes after, in one place,
// so that every format is refused, padded and cut by the same rules.
struct BitmapFont {
  int width = 0;   // pixels per row
  int height = 0;  // rows per glyph
  // Each glyph is `height` rows of RowBytes(width) bytes; the leftmost pixel is bit 7 of a
  // row's first byte.
  std::map<std::uint32_t, std::vector<std::uint8_t>> glyphs;
  // The rows of the cell above the baseline, when the file states where its baseline is.
  std::optional<int> ascent = std::nullopt;
  // Each code's entry from code 0 on, when the file says which characters its glyphs are; a
  // PSF writer keeps them, the other writers have no place for them.
  std::optional<std::vector<UnicodeEntry>> unicode = std::nullopt;
};

// The mask of pixel `column` (counted from 0 at the left) in its byte of a row, which is byte
// column / 8.
constexpr std::uint8_t ColumnBit(long column) {
  return static_cast<std::uint8_t>(0x80u >> (column % 8));
}

// What a reader made of its input: the font, or one line saying what is wrong and where (a
// line number in text, a byte offset in binary data), and notices of what was left out.
struct ReadResult {
  BitmapFont font;
  std::string error;
  std::vector<std::string> notices;

  bool Ok() const { return error.empty(); }
};

}  // namespace kestrova
