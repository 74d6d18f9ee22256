#include "cli/font_picture.h"

#include <algorithm>
#include <string>

#include "console/code_page_437.h"
#include "console/key_decoder.h"
#include "font/font_store.h"

namespace kestrova {

namespace {

// Bands hold a power of two of glyphs, at most 16 so that a band's codes stay one hexadecimal
// digit apart. A terminal is taken to be at least 64 columns wide, as narrow as any is used,
// which keeps 8 glyphs 8 pixels wide to a band on the narrowest.
constexpr int kWidestBand = 16;
constexpr int kNarrowestColumns = 64;

bool PixelOn(const BitmapFont& font, std::uint8_t code, int row, int column) {
  auto glyph = font.glyphs.find(code);
  if (glyph == font.glyphs.end() || row >= font.height) return false;
  std::size_t index = static_cast<std::size_t>(row * RowBytes(font.width) + column / 8);
  return index < glyph->second.size() && (glyph->second[index] & ColumnBit(column)) != 0;
}

void TrimTrailingSpaces(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

// One text line of the glyphs: pixel rows `row` and, for half blocks, `row` + 1.
std::string DrawLine(const BitmapFont& font, std::span<const std::uint8_t> codes, int row,
                     PictureStyle style) {
  std::string line;
  for (std::uint8_t code : codes)
    for (int column = 0; column < font.width; ++column) {
      bool top = PixelOn(font, code, row, column);
      if (style == PictureStyle::Ascii)
        line += top ? "##" : "  ";
      else
        line += GlyphUtf8(HalfBlockByte(top, PixelOn(font, code, row + 1, column)));
    }
  TrimTrailingSpaces(line);
  return line + '\n';
}

}  // namespace

std::vector<std::uint8_t> CodesOfText(std::string_view text, bool utf8) {
  std::vector<std::uint8_t> codes;
  KeyDecoder decoder;
  while (!text.empty()) {
    const auto first = static_cast<std::uint8_t>(text.front());
    if (!utf8 || first < 0x80) {
      codes.push_back(first);
      text.remove_prefix(1);
      continue;
    }
    DecodedInput typed = DecodeInput(decoder, text, true);
    if (typed.kind == DecodedInput::Kind::Key && typed.key.kind == KeyEvent::Kind::Character)
      codes.push_back(typed.key.code);
    text.remove_prefix(typed.length);
  }
  return codes;
}

std::string DrawCodes(const BitmapFont& font, std::span<const std::uint8_t> codes,
                      PictureStyle style) {
  const int rowsPerLine = style == PictureStyle::Ascii ? 1 : 2;
  std::string picture;
  for (int row = 0; row < font.height; row += rowsPerLine)
    picture += DrawLine(font, codes, row, style);
  return picture;
}

std::string DrawFontTable(const BitmapFont& font, int perLine, PictureStyle style) {
  std::string table;
  for (int first = 0; first < kGlyphCount; first += perLine) {
    std::vector<std::uint8_t> band;
    for (int code = first; code < first + perLine && code < kGlyphCount; ++code)
      band.push_back(static_cast<std::uint8_t>(code));
    table += std::to_string(first) + '\n';
    table += DrawCodes(font, band, style);
  }
  return table;
}

int GlyphsPerBand(bool outputIsTerminal, int terminalColumns, int glyphWidth) {
  if (!outputIsTerminal) return kWidestBand;
  const int columns = std::max(terminalColumns, kNarrowestColumns);
  int band = kWidestBand;
  while (band > 1 && band * glyphWidth > columns) band /= 2;
  return band;
}

}  // namespace kestrova
