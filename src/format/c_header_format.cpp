/*
 * Writes the fitted font as a C header holding one static const unsigned char array of the glyphs
 * from firstCode to lastCode, with an include guard made from the upper-cased identifier.
 * FormatCHeader checks its options and lays the font out as a blank-filled table with GlyphTable.
 * For each code it then builds a GlyphLine, from rows with RowsLine or from GLCD column bytes with
 * GlcdLine, and writes its values with a comment naming the code, the character and the pixel
 * pictures. A top comment, built from the same options by the layout-comment helpers, describes
 * the byte layout in words.
 */
#include "format/c_header_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "font/glyph_shape.h"
#include "format/code_pages.h"
#include "format/editor_font.h"
#include "format/include_format.h"

namespace kestrova {

namespace {

// The keywords of C99 and C++20, which cannot name an array.
constexpr std::string_view kKeywords[] = {
    "_Bool",        "_Complex",      "_Imaginary",  "alignas",  "alignof",   "and",
    "and_eq",       "asm",           "auto",        "bitand",   "bitor",     "bool",
    "break",        "case",          "catch",       "char",     "char8_t",   "char16_t",
    "char32_t",     "class",         "compl",       "concept",  "const",     "consteval",
    "constexpr",    "constinit",     "const_cast",  "continue", "co_await",  "co_return",
    "co_yield",     "decltype",      "default",     "delete",   "do",        "double",
    "dynamic_cast", "else",          "enum",        "explicit", "export",    "extern",
    "false",        "float",         "for",         "friend",   "goto",      "if",
    "inline",       "int",           "long",        "mutable",  "namespace", "new",
    "noexcept",     "not",           "not_eq",      "nullptr",  "operator",  "or",
    "or_eq",        "private",       "protected",   "public",   "register",  "reinterpret_cast",
    "requires",     "restrict",      "return",      "short",    "signed",    "sizeof",
    "static",       "static_assert", "static_cast", "struct",   "switch",    "template",
    "this",         "thread_local",  "throw",       "true",     "try",       "typedef",
    "typeid",       "typename",      "union",       "unsigned", "using",     "virtual",
    "void",         "volatile",      "wchar_t",     "while",    "xor",       "xor_eq"};

// An exact, case-sensitive match against the list, so "Int" is not a keyword.
bool IsKeyword(std::string_view name) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

bool IsIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Reverses a byte's bit order: bit 0 goes to bit 7, bit 1 to bit 6 and so on, so 0x01 becomes 0x80
// and 0xC0 becomes 0x03.
std::uint8_t Mirrored(std::uint8_t byte) {
  std::uint8_t mirrored = 0;
  for (int bit = 0; bit < 8; ++bit)
    if ((byte >> bit & 1) != 0) mirrored |= static_cast<std::uint8_t>(0x80u >> bit);
  return mirrored;
}

// Always four uppercase digits, taken from the low 16 bits; 0xE9 gives "00E9".
std::string HexNumber(std::uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string digits;
  for (int shift = 12; shift >= 0; shift -= 4) digits += kDigits[value >> shift & 0x0F];
  return digits;
}

std::string LeftAlignedLayoutComment(int width, bool lsbFirst) {
  int rowBytes = RowBytes(width);
  if (rowBytes == 1)
    return std::string("one byte per row, top row first, ") +
           (lsbFirst ? "leftmost pixel in bit 0" : "leftmost pixel in bit 7");
  return std::to_string(rowBytes) + " bytes per row, top row first, each byte 8 pixels, " +
         (lsbFirst ? "leftmost pixel in bit 0 of the first"
                   : "leftmost pixel in bit 7 of the first");
}

// A one-byte row's pixels fill its low bits: with lsbFirst false and width 6 they are bits 5 to 0,
// leftmost in bit 5. Wider rows are described as one number because their pixels cross byte
// boundaries.
std::string RightAlignedLayoutComment(int width, bool lsbFirst) {
  int rowBytes = RowBytes(width);
  std::string w = std::to_string(width);
  if (rowBytes == 1) {
    std::string low = std::to_string(lsbFirst ? kPixelsPerByte - width : width - 1);
    std::string high = lsbFirst ? "7" : "0";
    return "one byte per row, top row first, the row's pixels in bits " + low + " to " + high +
           ", leftmost pixel in bit " + low;
  }
  return std::to_string(rowBytes) + " bytes per row, top row first, the row's " + w +
         " pixels in the low " + w +
         " bits of its bytes read as one big-endian number, leftmost pixel highest" +
         (lsbFirst ? ", then each byte mirrored (bit 7 and bit 0 swapped, and so on)" : "");
}

std::string RowLayoutComment(int width, bool lsbFirst, bool alignRight) {
  return alignRight ? RightAlignedLayoutComment(width, lsbFirst)
                    : LeftAlignedLayoutComment(width, lsbFirst);
}

// With lsbFirst each byte is mirrored by AddValue, so the top pixel moves from bit 0 to bit 7.
std::string GlcdLayoutComment(const GlcdLayout& layout, bool lsbFirst) {
  std::string bit = lsbFirst ? "bit 7" : "bit 0";
  if (layout.pages == 1)
    return "one byte per pixel column from the leftmost used to the rightmost used, top pixel in " +
           bit;
  std::string order = layout.order == GlcdOrder::Page
                          ? "page by page, top page first, each page's columns left to right"
                          : "column by column, each column's pages top first";
  return "one byte per pixel column of each page of 8 rows, from the leftmost used column to "
         "the rightmost used, top pixel of the page in " +
         bit + ", " + order;
}

// The fitted font's 256 glyphs one after the other, codes it lacks blank.
std::vector<std::uint8_t> GlyphTable(const BitmapFont& fitted) {
  // Codes at or above kEditorCodeCount are dropped, and a glyph's bytes beyond glyphBytes are cut.
  // A shorter glyph leaves the rest of its slot zero.
  std::size_t glyphBytes = GlyphBytes(fitted.width, fitted.height);
  std::vector<std::uint8_t> table(kEditorCodeCount * glyphBytes, 0);
  for (const auto& [code, rows] : fitted.glyphs)
    if (code < kEditorCodeCount)
      std::copy_n(rows.begin(), std::min(rows.size(), glyphBytes),
                  table.begin() + static_cast<std::ptrdiff_t>(code * glyphBytes));
  return table;
}

// What one glyph line shows: its bytes, and the picture of each row (or each GLCD byte).
struct GlyphLine {
  std::string values;
  std::string pictures;
};

void AddValue(GlyphLine& line, std::uint8_t byte, bool lsbFirst) {
  if (!line.values.empty()) line.values += ", ";
  line.values += HexByte(lsbFirst ? Mirrored(byte) : byte);
}

// A row's bytes with its pixels in the low `width` bits of the bytes taken as one number.
std::array<std::uint8_t, kMaxGlyphSide / kPixelsPerByte> RightAlignedRow(
    std::span<const std::uint8_t> row, int width) {
  // Fills from the last byte back: the last byte takes the number's lowest bits, and each earlier
  // byte takes the next kPixelsPerByte bits. Bytes past the row's size stay zero.
  std::array<std::uint8_t, kMaxGlyphSide / kPixelsPerByte> aligned{};
  std::uint32_t bits = RowBits(row, width);
  for (std::size_t i = row.size(); i-- > 0; bits >>= kPixelsPerByte)
    aligned[i] = static_cast<std::uint8_t>(bits);
  return aligned;
}

// Walks the glyph one row of RowBytes(width) bytes at a time. The right-aligned form is built for
// every row but used only with alignRight, and the picture always comes from the unaligned bytes.
GlyphLine RowsLine(std::span<const std::uint8_t> glyph, int width, const CHeaderOptions& options) {
  GlyphLine line;
  auto rowBytes = static_cast<std::size_t>(RowBytes(width));
  for (std::size_t row = 0; row < glyph.size(); row += rowBytes) {
    auto bytes = glyph.subspan(row, rowBytes);
    auto aligned = RightAlignedRow(bytes, width);
    for (std::size_t k = 0; k < rowBytes; ++k)
      AddValue(line, options.alignRight ? aligned[k] : bytes[k], options.lsbFirst);
    line.pictures += " " + RowPicture(bytes, width);
  }
  return line;
}

// The buffer is sized for the largest glyph; only its first layout.GlyphBytes() bytes are filled
// and written, with one picture per byte.
GlyphLine GlcdLine(std::span<const std::uint8_t> glyph, const GlcdLayout& layout, bool lsbFirst) {
  std::array<std::uint8_t, kMaxGlyphBytes> bytes{};
  auto used = std::span(bytes).first(layout.GlyphBytes());
  GlcdGlyphBytes(glyph, layout, used);
  GlyphLine line;
  for (std::uint8_t byte : used) {
    AddValue(line, byte, lsbFirst);
    line.pictures += " " + PixelPicture(byte);
  }
  return line;
}

}  // namespace

std::string HexByte(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// A backslash is written as its code point too, since it could splice lines; quoting keeps "*"
// and "/" from forming a comment's end or start with their neighbours.
std::string CharacterComment(std::uint8_t code) {
  if (code > 32 && code < 127 && code != '\\') return {'\'', static_cast<char>(code), '\''};
  if (code == 32) return "' '";
  // Other codes, backslash and controls included, are named by their code page 437 character as
  // "U+" and four hex digits. A code that maps to 0 there is written as "none".
  char32_t character = CharacterOfCode(CodePage::Cp437, code);
  if (character == 0) return "none";
  return "U+" + HexNumber(static_cast<std::uint32_t>(character));
}

// On AVR the array goes to flash through avr/pgmspace.h. Elsewhere PROGMEM is defined as empty
// unless it already exists, so the same declaration compiles.
std::string ProgmemPreamble() {
  return "#ifdef __AVR__\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n"
         "#endif\n\n";
}

// Refuses an empty name, a leading digit, any character other than letters, digits and '_', and
// keywords. A leading '_' is allowed here.
bool IsCIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), IsIdentifierCharacter) && !IsKeyword(name);
}

// Takes the last '/'-separated part up to its first dot and turns other characters into '_'.
// "fonts/my-font.v2.bdf" gives "my_font", "8x16.psf" gives "font_8x16", "int.h" gives "font_int",
// and ".bdf" gives "font".
std::string IdentifierFromFileName(std::string_view fileName) {
  std::size_t slash = fileName.rfind('/');
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  std::string name(base.substr(0, base.find('.')));
  for (char& c : name)
    if (!IsIdentifierCharacter(c)) c = '_';
  if (name.empty()) return "font";
  // Names starting with "_" belong to the compiler.
  if (!IsCIdentifier(name) || name[0] == '_') name = "font_" + name;
  return name;
}

// Returns an empty string and sets `error` when the identifier or the code range is refused, or
// when GLCD output would use no column. On success `error` is left untouched.
std::string FormatCHeader(const BitmapFont& fitted, const CHeaderOptions& options,
                          std::string& error) {
  int width = fitted.width;
  int height = fitted.height;
  if (!IsCIdentifier(options.identifier)) {
    error = "\"" + options.identifier + "\" cannot name a C array";
    return {};
  }
  if (options.firstCode < 0 || options.lastCode > 255 || options.firstCode > options.lastCode) {
    error = "the codes must run from FIRST to LAST within 0 to 255";
    return {};
  }

  std::vector<std::uint8_t> table = GlyphTable(fitted);
  std::size_t glyphBytes = GlyphBytes(width, height);
  GlcdLayout layout;
  if (options.glcd) {
    layout = GlcdLayoutOf(table, width, height, options.glcdOrder);
    if (layout.columns == 0) {
      error = "--glcd: the font has no pixel set, so no column is used";
      return {};
    }
  }

  std::string upper = UpperCase(options.identifier);
  // The number of array entries: firstCode 32 and lastCode 126 give 95. Entries run in code order,
  // so a code minus the FIRST_CODE macro gives its entry.
  int count = options.lastCode - options.firstCode + 1;
  std::size_t bytes = options.glcd ? layout.GlyphBytes() : glyphBytes;
  std::string layoutComment = options.glcd
                                  ? GlcdLayoutComment(layout, options.lsbFirst)
                                  : RowLayoutComment(width, options.lsbFirst, options.alignRight);
  // KESTROVA_VERSION is joined to the neighbouring literal at compile time, so it must expand to a
  // string literal.
  std::string text = "/* " + options.identifier + ": " + std::to_string(width) + "x" +
                     std::to_string(height) + " glyphs, codes " +
                     std::to_string(options.firstCode) + " to " + std::to_string(options.lastCode) +
                     ", written by Kestrova " + KESTROVA_VERSION ".\n   Each glyph is " +
                     layoutComment + ". */\n";
  text += "#ifndef " + upper + "_H\n#define " + upper + "_H\n\n";
  if (options.progmem) text += ProgmemPreamble();
  text += "#define " + upper + "_FIRST_CODE " + std::to_string(options.firstCode) + "\n\n";
  text += "static const unsigned char " + options.identifier + "[" + std::to_string(count) + "][" +
          std::to_string(bytes) + "]" + (options.progmem ? " PROGMEM" : "") + " = {\n";
  for (int code = options.firstCode; code <= options.lastCode; ++code) {
    // Each glyph is sliced from the full table by its code, so codes before firstCode are skipped
    // rather than shifted.
    auto glyph = std::span<const std::uint8_t>(table).subspan(
        static_cast<std::size_t>(code) * glyphBytes, glyphBytes);
    GlyphLine line =
        options.glcd ? GlcdLine(glyph, layout, options.lsbFirst) : RowsLine(glyph, width, options);
    // One source line per glyph: its values in braces, then a comment with the code, its character
    // and the pictures.
    text += "    {" + line.values + "}, /* " + std::to_string(code) + " " +
            CharacterComment(static_cast<std::uint8_t>(code)) + line.pictures + " */\n";
  }
  text += "};\n\n#endif\n";
  return text;
}

}  // namespace kestrova
