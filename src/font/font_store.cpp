/*
 * Carves the fixed glyph array of a FontStore into views of the current shape (whole table, one
 * glyph, one row), closes the font file, and builds the image a console font is saved as. Every
 * view is a span into font.glyphs whose length follows width and height, so while no shape is
 * chosen the table and every glyph are empty. ContainerWithTable copies the container's bytes and
 * lays the current table over them at tableOffset.
 */
#include "font/font_store.h"

#include <unistd.h>

namespace kestrova {

// An explicit CloseFontFile at shutdown leaves fd at -1, so this call then does nothing.
FontFile::~FontFile() { CloseFontFile(*this); }

void CloseFontFile(FontFile& file) {
  if (file.IsOpen()) ::close(file.fd);
  // Reset even when already closed, so a later call never closes a descriptor number that has
  // since been reused.
  file.fd = -1;
}

std::size_t GlyphBytes(const FontStore& font) { return GlyphBytes(font.width, font.height); }

std::size_t TableSize(const FontStore& font) { return TableSize(font.width, font.height); }

std::span<std::uint8_t> CurrentTable(FontStore& font) {
  return std::span(font.glyphs).first(TableSize(font));
}

std::span<const std::uint8_t> CurrentTable(const FontStore& font) {
  return std::span(font.glyphs).first(TableSize(font));
}

std::span<std::uint8_t> CurrentGlyph(FontStore& font, std::uint8_t code) {
  // Glyph `code` starts at code times the glyph's bytes: in 8x16, glyph 65 covers bytes 1040 to
  // 1055.
  return CurrentTable(font).subspan(code * GlyphBytes(font), GlyphBytes(font));
}

std::span<const std::uint8_t> CurrentGlyph(const FontStore& font, std::uint8_t code) {
  return CurrentTable(font).subspan(code * GlyphBytes(font), GlyphBytes(font));
}

std::span<std::uint8_t> GlyphRow(FontStore& font, std::uint8_t code, int row) {
  const auto rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  // Rows count from 1, hence row - 1: at width 12 a row is 2 bytes, so row 3 is bytes 4 and 5 of
  // the glyph.
  return CurrentGlyph(font, code).subspan(static_cast<std::size_t>(row - 1) * rowBytes, rowBytes);
}

std::span<const std::uint8_t> GlyphRow(const FontStore& font, std::uint8_t code, int row) {
  const auto rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  return CurrentGlyph(font, code).subspan(static_cast<std::size_t>(row - 1) * rowBytes, rowBytes);
}

void ClearPadBits(FontStore& font) { ClearPadBits(CurrentTable(font), font.width); }

// The whole array is zeroed, not just the current table.
void ZeroFill(FontStore& font) { font.glyphs.fill(0); }

std::string ContainerWithTable(const FontStore& font) {
  std::string whole = font.container.bytes;
  const auto table = CurrentTable(font);
  // As many bytes go in as come out, so every byte outside the table keeps its offset.
  whole.replace(font.container.tableOffset, table.size(),
                reinterpret_cast<const char*>(table.data()), table.size());
  return whole;
}

}  // namespace kestrova
