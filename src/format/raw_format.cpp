/*
 * Reads the editor's raw glyph table into a font, with a shape taken from the size alone or from a
 * request, and writes a fitted font back as that table. Both readers check the size first and then
 * hand the bytes to FontOfTable, which sees only the first 256 glyphs.
 */
#include "format/raw_format.h"

#include <span>

#include "format/editor_font.h"

namespace kestrova {

namespace {

ReadResult FontOfTable(std::string_view bytes, int width, int height) {
  ReadResult result;
  // The caller must already have checked that `bytes` holds this many bytes; anything after them
  // is never looked at.
  std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      kEditorCodeCount * GlyphBytes(width, height));
  result.font = EditorFontFromTable(table, width, height);
  return result;
}

}  // namespace

ReadResult ParseRaw(std::string_view bytes) {
  // Integer division drops the extra bytes: 3684 bytes gives 3684 / 256 = 14 rows.
  std::size_t height = bytes.size() / kEditorCodeCount;
  if (!IsEditorHeight(static_cast<int>(height))) {
    ReadResult result;
    result.error = std::to_string(bytes.size()) +
                   " bytes is not a raw font size: 2048, 3584 or 4096 bytes (8, 14 or 16 rows), "
                   "or up to 255 bytes more";
    return result;
  }
  return FontOfTable(bytes, kEditorWidth, static_cast<int>(height));
}

ReadResult ParseRaw(std::string_view bytes, const ShapeRequest& request) {
  RawShape shape = RawFileShape(bytes.size(), request);
  if (!shape.Ok()) {
    ReadResult result;
    result.error = shape.error;
    return result;
  }
  return FontOfTable(bytes, shape.width, shape.height);
}

std::string FormatRaw(const BitmapFont& fitted) {
  std::vector<std::uint8_t> table = EditorTable(fitted);
  return std::string(table.begin(), table.end());
}

}  // namespace kestrova
