#include "format/raw_format.h"

#include <span>

#include "format/editor_font.h"

namespace kestrova {

namespace {

ReadResult FontOfTable(std::string_view bytes, int width, int height) {
  ReadResult result;
  std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      kEditorCodeCount * GlyphBytes(width, height));
  result.font = EditorFontFromTable(table, width, height);
  return result;
}

std::string Bytes(std::size_t count) { return std::to_string(count) + " bytes"; }

std::string ShapeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The glyphs a file of this size holds at this row length: its whole quotient by 256 in rows,
// or 0 when that is not a whole number of rows from 1 to 32.
int RowsOfSize(std::size_t size, int width) {
  const std::size_t perGlyph = size / kEditorCodeCount;
  const auto rowBytes = static_cast<std::size_t>(RowBytes(width));
  if (perGlyph % rowBytes != 0 || perGlyph / rowBytes > static_cast<std::size_t>(kMaxGlyphSide))
    return 0;
  return static_cast<int>(perGlyph / rowBytes);
}

}  // namespace

ReadResult ParseRaw(std::string_view bytes) {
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

ReadResult ParseRaw(std::string_view bytes, const RawShape& shape) {
  ReadResult result;
  const int width = shape.width;
  if (!IsGlyphSide(width) || (shape.height && !IsGlyphSide(*shape.height))) {
    result.error = "raw glyphs of " + ShapeText(width, shape.height.value_or(0)) +
                   " cannot be read; cells are from 1x1 to " +
                   ShapeText(kMaxGlyphSide, kMaxGlyphSide);
    return result;
  }
  const std::size_t perGlyph = bytes.size() / kEditorCodeCount;
  if (shape.height) {
    const std::size_t needed = kEditorCodeCount * GlyphBytes(width, *shape.height);
    if (perGlyph * kEditorCodeCount != needed)
      result.error = Bytes(bytes.size()) + " is not a raw font of " +
                     ShapeText(width, *shape.height) + " glyphs: that shape needs " +
                     Bytes(needed) + ", or up to 255 bytes more";
    return result.Ok() ? FontOfTable(bytes, width, *shape.height) : result;
  }
  const int height = RowsOfSize(bytes.size(), width);
  if (height == 0) {
    const std::size_t perRow = kEditorCodeCount * static_cast<std::size_t>(RowBytes(width));
    result.error = Bytes(bytes.size()) + " is not a raw font of glyphs " + std::to_string(width) +
                   " pixels wide: that width needs " + Bytes(perRow) + " for each row, from " +
                   Bytes(perRow) + " (1 row) to " + Bytes(perRow * kMaxGlyphSide) + " (" +
                   std::to_string(kMaxGlyphSide) + " rows), or up to 255 bytes more";
    return result;
  }
  return FontOfTable(bytes, width, height);
}

std::string FormatRaw(const BitmapFont& fitted) {
  std::vector<std::uint8_t> table = EditorTable(fitted);
  return std::string(table.begin(), table.end());
}

}  // namespace kestrova
