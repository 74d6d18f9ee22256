/*
 * Fits fonts read from files to the editor's 256-code shape and converts between that shape and a
 * flat glyph table. FitToEditorFont refuses cells outside the glyph-side range, pads the height
 * only for 8-pixel-wide fonts when asked, and drops codes past 255 with one notice. It then gives
 * every code 0 to 255 a glyph of GlyphBytes bytes, so EditorTable finds one block per code.
 * EditorFontFromTable goes the other way, slicing one such block per code.
 */
#include "format/editor_font.h"

#include <algorithm>

namespace kestrova {

namespace {

// The heights the editor opens an 8-pixel-wide font at, which --pad pads up to.
constexpr int kPaddedHeights[] = {8, 14, 16};

// Rounds up to the first of 8, 14 and 16 not below `height`: 10 gives 14, 15 gives 16, and a
// height above 16 comes back unchanged.
int NextEditorHeight(int height) {
  for (int supported : kPaddedHeights)
    if (height <= supported) return supported;
  return height;
}

std::string SizeText(const BitmapFont& font) {
  return std::to_string(font.width) + "x" + std::to_string(font.height);
}

// The height a font has once fitted.
int FittedHeight(const BitmapFont& font, bool pad) {
  // An 8x10 font with `pad` fits at 8x14, while a 6x10 font stays 6x10 whatever `pad` says.
  if (!pad || font.width != kEditorWidth) return font.height;
  return NextEditorHeight(font.height);
}

}  // namespace

bool IsEditorHeight(int height) {
  return std::find(std::begin(kPaddedHeights), std::end(kPaddedHeights), height) !=
         std::end(kPaddedHeights);
}

std::string CodesLeftOutNotice(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " code" : " codes") +
         " beyond 255 left out (the editor's fonts hold codes 0 to 255)";
}

ReadResult FitToEditorFont(BitmapFont font, bool pad) {
  ReadResult result;
  if (!IsGlyphSide(font.width) || !IsGlyphSide(font.height)) {
    result.error = "the glyphs are " + SizeText(font) + "; cells from 1x1 to " +
                   std::to_string(kMaxGlyphSide) + "x" + std::to_string(kMaxGlyphSide) +
                   " can be loaded";
    return result;
  }
  const int height = FittedHeight(font, pad);
  const std::size_t glyphBytes = GlyphBytes(font.width, height);
  std::size_t beyond = 0;
  result.font.width = font.width;
  result.font.height = height;
  result.font.ascent = font.ascent;
  result.font.unicode = std::move(font.unicode);
  // Grows or cuts the Unicode table to exactly 256 entries; entries added here are
  // default-constructed, the empty ones for codes the font had no entry for.
  if (result.font.unicode) result.font.unicode->resize(kEditorCodeCount);
  for (auto& [code, rows] : font.glyphs) {
    if (code >= kEditorCodeCount) {
      ++beyond;
      continue;
    }
    // Appends zero bytes as blank bottom rows when the height was padded; a glyph longer than the
    // cell is cut to glyphBytes.
    rows.resize(glyphBytes, 0);
    result.font.glyphs.emplace(code, std::move(rows));
  }
  // try_emplace leaves the glyphs kept above untouched and adds glyphBytes zero bytes for each
  // code the font lacked.
  for (std::uint32_t code = 0; code < kEditorCodeCount; ++code)
    result.font.glyphs.try_emplace(code, glyphBytes, 0);
  if (beyond > 0) result.notices.push_back(CodesLeftOutNotice(beyond));
  return result;
}

std::vector<std::uint8_t> EditorTable(const BitmapFont& fitted) {
  std::vector<std::uint8_t> table;
  table.reserve(static_cast<std::size_t>(kEditorCodeCount) *
                GlyphBytes(fitted.width, fitted.height));
  for (const auto& [code, rows] : fitted.glyphs)
    table.insert(table.end(), rows.begin(), rows.end());
  return table;
}

BitmapFont EditorFontFromTable(std::span<const std::uint8_t> table, int width, int height) {
  BitmapFont font;
  font.width = width;
  font.height = height;
  const std::size_t glyphBytes = GlyphBytes(width, height);
  for (std::uint32_t code = 0; code < kEditorCodeCount; ++code) {
    // The table must hold 256 glyphs back to back, code `code` starting at byte code * glyphBytes.
    auto glyph = table.subspan(code * glyphBytes, glyphBytes);
    std::vector<std::uint8_t>& rows = font.glyphs[code];
    rows.assign(glyph.begin(), glyph.end());
    // Keeps only the first `width` columns of each row, so bits set in a row's unused columns are
    // not kept.
    ClearPadBits(rows, width);
  }
  return font;
}

}  // namespace kestrova
