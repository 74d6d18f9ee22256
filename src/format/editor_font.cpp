#include "format/editor_font.h"

#include <algorithm>

namespace kestrova {

namespace {

int NextEditorHeight(int height) {
  for (int supported : {8, 14, 16})
    if (height <= supported) return supported;
  return 0;
}

std::string SizeText(const BitmapFont& font) {
  return std::to_string(font.width) + "x" + std::to_string(font.height);
}

}  // namespace

bool IsEditorHeight(int height) { return height == 8 || height == 14 || height == 16; }

std::string CodesLeftOutNotice(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " code" : " codes") +
         " beyond 255 left out (the editor's fonts hold codes 0 to 255)";
}

ReadResult FitToEditorFont(BitmapFont font, bool pad) {
  ReadResult result;
  if (font.width != kEditorWidth) {
    result.error = "the glyphs are " + SizeText(font) + "; only 8 pixels wide can be loaded";
    return result;
  }
  int height = font.height;
  if (!IsEditorHeight(height)) {
    if (height < 1 || height > kEditorMaxHeight) {
      result.error = "the glyphs are " + SizeText(font) + "; only 8x8, 8x14 and 8x16 can be loaded";
      return result;
    }
    if (!pad) {
      result.error = "the glyphs are " + SizeText(font) +
                     "; only 8x8, 8x14 and 8x16 can be loaded (--pad adds blank rows up to 8x" +
                     std::to_string(NextEditorHeight(height)) + ")";
      return result;
    }
    height = NextEditorHeight(height);
  }

  std::size_t rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  std::size_t beyond = 0;
  result.font.width = font.width;
  result.font.height = height;
  for (auto& [code, rows] : font.glyphs) {
    if (code >= kEditorCodeCount) {
      ++beyond;
      continue;
    }
    rows.resize(static_cast<std::size_t>(height) * rowBytes, 0);
    result.font.glyphs.emplace(code, std::move(rows));
  }
  for (std::uint32_t code = 0; code < kEditorCodeCount; ++code)
    result.font.glyphs.try_emplace(code, static_cast<std::size_t>(height) * rowBytes, 0);
  if (beyond > 0) result.notices.push_back(CodesLeftOutNotice(beyond));
  return result;
}

std::vector<std::uint8_t> EditorTable(const BitmapFont& fitted) {
  std::vector<std::uint8_t> table;
  table.reserve(static_cast<std::size_t>(kEditorCodeCount) *
                static_cast<std::size_t>(fitted.height));
  for (const auto& [code, rows] : fitted.glyphs)
    table.insert(table.end(), rows.begin(), rows.end());
  return table;
}

BitmapFont EditorFontFromTable(std::span<const std::uint8_t> table, int height) {
  BitmapFont font;
  font.width = kEditorWidth;
  font.height = height;
  auto glyphBytes = static_cast<std::size_t>(height);
  for (std::uint32_t code = 0; code < kEditorCodeCount; ++code) {
    auto glyph = table.subspan(code * glyphBytes, glyphBytes);
    font.glyphs.emplace(code, std::vector<std::uint8_t>(glyph.begin(), glyph.end()));
  }
  return font;
}

}  // namespace kestrova
