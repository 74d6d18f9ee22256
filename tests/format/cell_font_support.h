// Fonts of any cell for the writers' tests, made pixel by pixel, so that every expectation can
// be worked out from the pixels without the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/glyph_shape.h"
#include "format/bitmap_font.h"

namespace kestrova {

struct CellTable {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // 256 glyphs, rows top first, leftmost pixel in bit 7

  std::size_t GlyphSize() const { return GlyphBytes(width, height); }

  bool Pixel(int code, int row, int column) const {
    std::size_t offset = static_cast<std::size_t>(code) * GlyphSize() +
                         static_cast<std::size_t>(row * RowBytes(width) + column / 8);
    return (bytes[offset] & (0x80u >> (column % 8))) != 0;
  }

  void SetPixel(int code, int row, int column) {
    std::size_t offset = static_cast<std::size_t>(code) * GlyphSize() +
                         static_cast<std::size_t>(row * RowBytes(width) + column / 8);
    bytes[offset] = static_cast<std::uint8_t>(bytes[offset] | (0x80u >> (column % 8)));
  }
};

// Pixels scattered with no pattern of rows or columns, only in the columns from `inkFirst` to
// `inkLast` (counted from 0), so that GLCD output has unused columns to leave out.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline CellTable ScatteredTable(int width, int height, int inkFirst = 0, int inkLast = 31) {
  CellTable table{width, height, std::vector<std::uint8_t>(256 * GlyphBytes(width, height), 0)};
  std::uint32_t state = static_cast<std::uint32_t>(width * 977 + height);
  for (int code = 0; code < 256; ++code)
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) % 3 == 0 && column >= inkFirst && column <= inkLast)
          table.SetPixel(code, row, column);
      }
  return table;
}

inline BitmapFont FontOfTable(const CellTable& table) {
  BitmapFont font;
  font.width = table.width;
  font.height = table.height;
  for (std::uint32_t code = 0; code < 256; ++code) {
    auto start = table.bytes.begin() + static_cast<std::ptrdiff_t>(code * table.GlyphSize());
    font.glyphs.emplace(code, std::vector<std::uint8_t>(
                                  start, start + static_cast<std::ptrdiff_t>(table.GlyphSize())));
  }
  return font;
}

// What a GLCD reads of each glyph, worked out pixel by pixel: the columns from the leftmost to
// the rightmost holding a pixel in any glyph; each byte 8 rows of one column, the top in bit 0,
// rows below the glyph clear; page by page or column by column.
inline std::vector<std::vector<std::uint8_t>> GlcdReading(const CellTable& table,
                                                          bool columnOrder) {
  int first = table.width;
  int last = -1;
  for (int code = 0; code < 256; ++code)
    for (int row = 0; row < table.height; ++row)
      for (int column = 0; column < table.width; ++column)
        if (table.Pixel(code, row, column)) {
          first = column < first ? column : first;
          last = column > last ? column : last;
        }
  int pages = (table.height + 7) / 8;
  std::vector<std::vector<std::uint8_t>> glyphs(256);
  auto byteAt = [&](int code, int page, int column) {
    std::uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      int row = page * 8 + bit;
      if (row < table.height && table.Pixel(code, row, column))
        byte = static_cast<std::uint8_t>(byte | (1u << bit));
    }
    return byte;
  };
  for (int code = 0; code < 256; ++code) {
    auto& glyph = glyphs[static_cast<std::size_t>(code)];
    if (columnOrder) {
      for (int column = first; column <= last; ++column)
        for (int page = 0; page < pages; ++page) glyph.push_back(byteAt(code, page, column));
    } else {
      for (int page = 0; page < pages; ++page)
        for (int column = first; column <= last; ++column)
          glyph.push_back(byteAt(code, page, column));
    }
  }
  return glyphs;
}

}  // namespace kestrova
