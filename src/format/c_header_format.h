#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/include_format.h"

namespace kestrova {

struct CHeaderOptions {
  std::string identifier;  // the array's name; a C identifier, see IsCIdentifier
  bool glcd = false;       // the used pixel columns in pages of 8 rows, as GLCD mode exports
  bool lsbFirst = false;   // every byte with its bit order mirrored
  int firstCode = 0;       // the codes written, both included
  int lastCode = 255;
  GlcdOrder glcdOrder = GlcdOrder::Page;
  // Each row's pixels in the low `width` bits of its bytes, read as one big-endian number with
  // the leftmost pixel highest, instead of from bit 7 of the first byte. Rows only, not GLCD.
  bool alignRight = false;
  bool progmem = false;  // the array in flash on AVR, through PROGMEM
};

// A C header holding the fitted font as `static const unsigned char IDENTIFIER[COUNT][BYTES]`,
// one glyph per line with its code, character and pixel pictures in a comment, and the first
// code as IDENTIFIER_FIRST_CODE in upper case. BYTES is the glyph's rows times RowBytes, each
// row's picture as wide as the glyph; in GLCD mode it is the GlcdLayout's bytes, each pictured
// bit 7 first. It compiles as C99 and as C++. Empty with
// `error` set when the options cannot be met.
std::string FormatCHeader(const BitmapFont& fitted, const CHeaderOptions& options,
                          std::string& error);

// The lines that let an array be declared PROGMEM: AVR's own definition, an empty one
// elsewhere, so that one header builds for the device and for a test on the host.
std::string ProgmemPreamble();

// The character of a code for a comment: printable ASCII quoted, any other code as the code
// point code page 437 gives it ("U+263A"), "none" for a code without one.
std::string CharacterComment(std::uint8_t code);

// "0x3C": a byte as C writes it in hex.
std::string HexByte(std::uint8_t byte);

// Whether `name` can name the array: letters, digits and "_", not starting with a digit, and
// not a keyword of C or C++.
bool IsCIdentifier(std::string_view name);

// An identifier made from a file name: its last component up to the first ".", every other
// character turned into "_", "font_" put before a leading digit or "_" or a keyword; "font" when
// nothing is left.
std::string IdentifierFromFileName(std::string_view fileName);

}  // namespace kestrova
