// Any text as an include file: reading ends with a font or one error, never a crash, and the
// font comes back unchanged through the writer at its own width and height.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "font/glyph_shape.h"
#include "format/include_format.h"
#include "fuzz_checks.h"

namespace {

using namespace kestrova;

// The 256 glyphs of the font one after the other, codes it lacks blank, as the writer takes them.
std::vector<std::uint8_t> TableOf(const BitmapFont& font) {
  std::size_t glyphBytes = GlyphBytes(font.width, font.height);
  std::vector<std::uint8_t> table(256 * glyphBytes, 0);
  for (const auto& [code, rows] : font.glyphs)
    std::copy(rows.begin(), rows.end(),
              table.begin() + static_cast<std::ptrdiff_t>(code * glyphBytes));
  return table;
}

// The bits past the last pixel of every row are clear.
bool PadBitsClear(const BitmapFont& font) {
  auto rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  int pixelsInLastByte = font.width - (static_cast<int>(rowBytes) - 1) * 8;
  auto pad = static_cast<std::uint8_t>(0xFFu >> pixelsInLastByte);
  for (const auto& [code, rows] : font.glyphs)
    for (std::size_t last = rowBytes - 1; last < rows.size(); last += rowBytes)
      if ((rows[last] & pad) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova::fuzz;
  ReadResult read = ParseInclude(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.Ok()) {
    Check(read.error.find('\n') == std::string::npos);
    return 0;
  }
  Check(IsGlyphSide(read.font.width) && IsGlyphSide(read.font.height));
  CheckByteCodedGlyphs(read.font);
  Check(PadBitsClear(read.font));
  std::vector<std::uint8_t> table = TableOf(read.font);
  ReadResult again = ParseInclude(FormatInclude(table, read.font.width, read.font.height, false));
  Check(again.Ok() && again.font.width == read.font.width &&
        again.font.height == read.font.height && TableOf(again.font) == table);
  return 0;
}
