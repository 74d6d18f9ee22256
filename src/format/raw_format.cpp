#include "format/raw_format.h"

#include <span>

#include "format/editor_font.h"

namespace kestrova {

ReadResult ParseRaw(std::string_view bytes) {
  ReadResult result;
  std::size_t height = bytes.size() / kEditorCodeCount;
  if (!IsEditorHeight(static_cast<int>(height))) {
    result.error = std::to_string(bytes.size()) +
                   " bytes is not a raw font size: 2048, 3584 or 4096 bytes (8, 14 or 16 rows), "
                   "or up to 255 bytes more";
    return result;
  }
  std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      height * kEditorCodeCount);
  result.font = EditorFontFromTable(table, static_cast<int>(height));
  return result;
}

std::string FormatRaw(const BitmapFont& fitted) {
  std::vector<std::uint8_t> table = EditorTable(fitted);
  return std::string(table.begin(), table.end());
}

}  // namespace kestrova
