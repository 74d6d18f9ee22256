#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/bitmap_font.h"

namespace kestrova {

// How glyphs are drawn as text: code page 437's half blocks, one character a pixel wide and two
// pixels tall, or two ASCII characters a pixel ("##" and "  ") where the locale is not UTF-8.
enum class PictureStyle : std::uint8_t { HalfBlocks, Ascii };

// The codes typed keys would give for `text`: in a UTF-8 locale each character's code page 437
// code, characters without one left out; otherwise each byte.
std::vector<std::uint8_t> CodesOfText(std::string_view text, bool utf8);

// The glyphs of `codes` side by side without gaps: height / 2 lines of half blocks (height lines
// in ASCII), each ended by a line feed and without trailing spaces.
std::string DrawCodes(const BitmapFont& font, std::span<const std::uint8_t> codes,
                      PictureStyle style);

// Every glyph of the font in code order, `perLine` to a band; each band follows a line that
// holds the code of its first glyph.
std::string DrawFontTable(const BitmapFont& font, int perLine, PictureStyle style);

// 16 glyphs a band where the output is no terminal; on a terminal, as many glyphs of
// `glyphWidth` pixels (16, 8, 4, 2 or 1) as fit its columns, counting no fewer than 64: for
// glyphs 8 pixels wide, 16 from 128 columns on, else 8.
int GlyphsPerBand(bool outputIsTerminal, int terminalColumns, int glyphWidth);

}  // namespace kestrova
