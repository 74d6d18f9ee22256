#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"

namespace kestrova {

// How a GLCD export lays out a glyph's 8-row pages: every page's columns left to right, top
// page first (the order SSD1306-type displays fill), or every column's pages together.
enum class GlcdOrder { Page, Column };

// Exactly `width` characters: the text filled up with `fill`, or its first `width` characters.
std::string PadRight(std::string_view text, std::size_t width, char fill);

// The byte drawn bit 7 first: "@" for a set bit, "." for a clear one.
std::string PixelPicture(std::uint8_t byte);

// The first `width` pixels of a row of RowBytes(width) bytes, leftmost first.
std::string RowPicture(std::span<const std::uint8_t> row, int width);

// What a GLCD export writes of each glyph of a font of `width` x `height`: the pixel columns
// from the leftmost to the rightmost used anywhere in the font (none when no pixel is set), in
// pages of 8 rows, each byte one column of one page with the page's top row in bit 0.
struct GlcdLayout {
  int width = 0;
  int height = 0;
  int firstColumn = 0;  // counted from 0 at the left
  int columns = 0;
  int pages = 0;
  GlcdOrder order = GlcdOrder::Page;

  std::size_t GlyphBytes() const {
    return static_cast<std::size_t>(columns) * static_cast<std::size_t>(pages);
  }
};

// The layout of `table`: 256 glyphs of GlyphBytes(width, height) bytes, as FormatInclude takes.
GlcdLayout GlcdLayoutOf(std::span<const std::uint8_t> table, int width, int height,
                        GlcdOrder order);

// The GLCD bytes of one glyph into `out`, which holds layout.GlyphBytes() bytes.
void GlcdGlyphBytes(std::span<const std::uint8_t> glyph, const GlcdLayout& layout,
                    std::span<std::uint8_t> out);

// Makes `text` the whole assembler include file of the glyph table, reusing its storage.
// `table` holds 256 glyphs of GlyphBytes(width, height) bytes, glyph after glyph, rows top first,
// the leftmost pixel in bit 7 of a row's first byte. Each row is one "fcb" line of its bytes in
// decimal, joined by ","; GLCD mode writes the GlcdLayout's bytes instead, one per line, leaving
// `table` as it is.
void FormatInclude(std::span<const std::uint8_t> table, int width, int height, bool glcdMode,
                   GlcdOrder order, std::string& text);
std::string FormatInclude(std::span<const std::uint8_t> table, int width, int height, bool glcdMode,
                          GlcdOrder order = GlcdOrder::Page);

// Takes an include file written by rows back into a font: each "ASCII_<code>" label starts a
// glyph whose rows are its "fcb" lines. The width is that of the rows' pictures, or 8 pixels a
// byte where no row has one. Errors name the line.
ReadResult ParseInclude(std::string_view text);

}  // namespace kestrova
