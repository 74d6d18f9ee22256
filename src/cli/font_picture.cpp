#include "cli/font_picture.h"

#include <string>

#include "console/code_page_437.h"
#include "font/font_store.h"

namespace kestrova {

namespace {

constexpr int kWideTerminalColumns = 128;
constexpr int kWideBand = 16;
constexpr int kNarrowBand = 8;

// U+2580 upper half, U+2584 lower half, U+2588 full block, indexed by (top, bottom).
constexpr std::string_view kHalfBlocks[2][2] = {{" ", "\u2584"}, {"\u2580", "\u2588"}};

bool PixelOn(const BitmapFont& font, std::uint8_t code, int row, int column) {
  auto glyph = font.glyphs.find(code);
  if (glyph == font.glyphs.end() || row >= font.height) return false;
  std::size_t index = static_cast<std::size_t>(row * RowBytes(font.width) + column / 8);
  return index < glyph->second.size() && ((glyph->second[index] >> (7 - column % 8)) & 1) != 0;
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
        line += kHalfBlocks[top][PixelOn(font, code, row + 1, column)];
    }
  TrimTrailingSpaces(line);
  return line + '\n';
}

// Decodes one UTF-8 character at the start of `text`; its length, 0 when the bytes are no
// character.
std::size_t DecodeCharacter(std::string_view text, char32_t& character) {
  auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return 0;
  if (text.size() < length) return 0;
  character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = (character << 6) | (next & 0x3F);
  }
  return length;
}

}  // namespace

std::vector<std::uint8_t> CodesOfText(std::string_view text, bool utf8) {
  std::vector<std::uint8_t> codes;
  while (!text.empty()) {
    char32_t character = 0;
    std::size_t length = utf8 ? DecodeCharacter(text, character) : 1;
    if (!utf8) {
      codes.push_back(static_cast<std::uint8_t>(text[0]));
    } else if (length == 0) {
      length = 1;
    } else if (int code =
                   character < 0x80 ? static_cast<int>(character) : CodePageByteOf(character);
               code >= 0) {
      codes.push_back(static_cast<std::uint8_t>(code));
    }
    text.remove_prefix(length);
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

int GlyphsPerBand(bool outputIsTerminal, int terminalColumns) {
  return !outputIsTerminal || terminalColumns >= kWideTerminalColumns ? kWideBand : kNarrowBand;
}

}  // namespace kestrova
