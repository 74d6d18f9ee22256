/*
 * Writes a fitted 256-code bitmap font as an Adafruit GFX C header. FormatGfxFont checks the
 * identifier and the code range, then places the baseline through ChooseGfxBaseline. For each code
 * it crops the glyph to the box around its ink (InkBoxOf) and packs that box's bits (PackedBox).
 * It appends a bitmap block and a glyph-table line for each code, and a running byte offset ties
 * each table entry to its bytes. The two arrays are then wrapped in a header comment, an include
 * guard, a baseline macro and the GFXfont record.
 */
#include "format/gfx_font_format.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "font/glyph_shape.h"
#include "format/c_header_format.h"
#include "format/editor_font.h"

namespace kestrova {

namespace {

// GFX keeps a glyph's bitmap offset in 16 bits, its box and advance in 8 bits unsigned and its
// offsets in 8 bits signed. Of these only the vertical offset depends on more than the cell.
constexpr int kMaxBitmapBytes = 65535;
// Only the vertical offset is checked at run time; the static_asserts below cover the bitmap
// offset, the columns and the advance for any cell.
constexpr int kMinOffset = -128;
constexpr int kMaxOffset = 127;
static_assert(kEditorCodeCount * kMaxGlyphBytes <= kMaxBitmapBytes,
              "every glyph of the largest cell fits GFX's 16-bit bitmap offsets");
static_assert(kMaxGlyphSide <= kMaxOffset, "every column and advance of a cell fits 8 bits");

constexpr int kBytesPerBitmapLine = 12;

// The box around a glyph's ink, in rows and columns from 0 at the cell's top left; empty when
// the glyph has no ink.
struct InkBox {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width == 0; }
};

InkBox InkBoxOf(std::span<const std::uint8_t> glyph, int width, int height) {
  // Each bound starts past the opposite side, so any inked pixel pulls it in. A bottom still at -1
  // means no pixel was set. GlyphPixel is called with rows and columns counted from 1.
  int top = height, bottom = -1, left = width, right = -1;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (GlyphPixel(glyph, width, row + 1, column + 1)) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
      }
  if (bottom < 0) return {};
  // For example, ink in rows 3 to 9 and columns 1 to 5 gives top 3, left 1, width 5 and height 7.
  return {top, left, right - left + 1, bottom - top + 1};
}

// The box's pixels row after row, each bit the next pixel from bit 7 down, the last byte
// padded with zero bits.
std::vector<std::uint8_t> PackedBox(std::span<const std::uint8_t> glyph, int width,
                                    const InkBox& box) {
  std::vector<std::uint8_t> bytes;
  // The bit count never restarts at a new row, so rows share bytes: a 5 x 7 box takes 35 bits,
  // which is 5 bytes with 5 zero bits at the end.
  int bit = 0;
  for (int row = box.top; row < box.top + box.height; ++row)
    for (int column = box.left; column < box.left + box.width; ++column, ++bit) {
      if (bit % kPixelsPerByte == 0) bytes.push_back(0);
      if (GlyphPixel(glyph, width, row + 1, column + 1))
        bytes.back() |= static_cast<std::uint8_t>(0x80u >> (bit % kPixelsPerByte));
    }
  return bytes;
}

std::span<const std::uint8_t> GlyphOf(const BitmapFont& fitted, int code) {
  // at() throws std::out_of_range when the font has no glyph for the code.
  return fitted.glyphs.at(static_cast<std::uint32_t>(code));
}

std::optional<int> RowCapitalsAndDigitsStandOn(const BitmapFont& fitted) {
  // Keyed by the row just below a glyph's lowest ink (top + height), counting the glyphs that end
  // there.
  std::map<int, int> glyphsStandingOn;
  int inked = 0;
  for (std::string_view range : {"AZ", "09"})
    for (int code = range[0]; code <= range[1]; ++code) {
      InkBox box = InkBoxOf(GlyphOf(fitted, code), fitted.width, fitted.height);
      if (box.Empty()) continue;
      ++inked;
      ++glyphsStandingOn[box.top + box.height];
    }
  for (const auto& [rows, count] : glyphsStandingOn)
    if (2 * count > inked) return rows;
  return std::nullopt;
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Commented(int code) {
  return std::to_string(code) + " " + CharacterComment(static_cast<std::uint8_t>(code));
}

// One glyph's bytes in the bitmap array: its code in a comment, then its bytes, a few a line.
std::string BitmapLines(int code, const std::vector<std::uint8_t>& bytes) {
  // A glyph without ink gets only its comment line, because its packed bytes are empty.
  std::string text = "    /* " + Commented(code) + " */";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % kBytesPerBitmapLine == 0) text += "\n   ";
    text += " " + HexByte(bytes[i]) + ",";
  }
  return text + "\n";
}

struct GlyphEntry {
  std::size_t bitmapOffset = 0;
  InkBox box;
  int xAdvance = 0;
  int yOffset = 0;
};

std::string GlyphLine(int code, const GlyphEntry& entry) {
  // The fields follow GFXglyph's order, as named in the comment written above the glyph array.
  return "    {" + std::to_string(entry.bitmapOffset) + ", " + std::to_string(entry.box.width) +
         ", " + std::to_string(entry.box.height) + ", " + std::to_string(entry.xAdvance) + ", " +
         std::to_string(entry.box.left) + ", " + std::to_string(entry.yOffset) + "}, /* " +
         Commented(code) + " */\n";
}

std::string HeaderComment(const BitmapFont& fitted, const GfxFontOptions& options,
                          const GfxBaseline& baseline) {
  return "/* " + options.identifier + ": an Adafruit GFX font of " + std::to_string(fitted.width) +
         "x" + std::to_string(fitted.height) + " cells, codes " +
         std::to_string(options.firstCode) + " to " + std::to_string(options.lastCode) +
         ", written by Kestrova " + KESTROVA_VERSION ".\n   The baseline is " +
         std::to_string(baseline.rows) + " rows below the top of the cell: " + baseline.rule +
         ".\n   Include it after Adafruit_GFX.h and select it with setFont(&" + options.identifier +
         "); GFX draws text\n   at the cursor's baseline. */\n";
}

}  // namespace

GfxBaseline ChooseGfxBaseline(const BitmapFont& fitted, std::optional<int> given) {
  // The rules are tried in order. The first that yields a row wins, and its rule text goes into
  // the header comment and into any yOffset error.
  if (given) return {*given, "as --baseline gives it"};
  if (fitted.ascent) return {*fitted.ascent, "the ascent the input states"};
  if (std::optional<int> rows = RowCapitalsAndDigitsStandOn(fitted))
    return {*rows, "the row most capitals and digits stand on"};
  return {fitted.height,
          "the cell's bottom, as the input states no line and its capitals and digits share none"};
}

std::string FormatGfxFont(const BitmapFont& fitted, const GfxFontOptions& options,
                          std::string& error) {
  if (!IsCIdentifier(options.identifier)) {
    error = "\"" + options.identifier + "\" cannot name a C array";
    return {};
  }
  if (options.firstCode < 0 || options.lastCode >= kEditorCodeCount ||
      options.firstCode > options.lastCode) {
    error = "the codes must run from FIRST to LAST within 0 to 255";
    return {};
  }
  const GfxBaseline baseline = ChooseGfxBaseline(fitted, options.baseline);
  std::string bitmaps;
  std::string glyphs;
  std::size_t offset = 0;
  for (int code = options.firstCode; code <= options.lastCode; ++code) {
    std::span<const std::uint8_t> glyph = GlyphOf(fitted, code);
    // The advance is always the full cell width and xOffset is the box's left column. yOffset
    // stays 0 for a glyph without ink.
    GlyphEntry entry{offset, InkBoxOf(glyph, fitted.width, fitted.height), fitted.width, 0};
    // Ink above the baseline gives a negative offset: a box top of 3 under a baseline of 12 gives
    // -9.
    if (!entry.box.Empty()) entry.yOffset = entry.box.top - baseline.rows;
    // Box tops lie within the cell, so only a baseline far from the cell can break this range. For
    // example, a given baseline of 200 with top 0 gives -200.
    if (entry.yOffset < kMinOffset || entry.yOffset > kMaxOffset) {
      error = "the glyph of code " + std::to_string(code) + " would need a yOffset of " +
              std::to_string(entry.yOffset) + " below a baseline " + std::to_string(baseline.rows) +
              " rows down (" + baseline.rule + "); GFX holds -128 to 127";
      return {};
    }
    std::vector<std::uint8_t> bytes = PackedBox(glyph, fitted.width, entry.box);
    // The next glyph's bitmapOffset points just past these bytes. A glyph without ink adds
    // nothing, so it shares its offset with the next glyph.
    offset += bytes.size();
    bitmaps += BitmapLines(code, bytes);
    glyphs += GlyphLine(code, entry);
  }
  // C allows no empty array: a font without ink keeps one zero byte that no glyph uses.
  if (offset == 0) bitmaps += "    0x00,\n";

  const std::string& name = options.identifier;
  // The upper-case name forms the include guard and the _BASELINE macro. Only a to z are changed,
  // which keeps the result a valid identifier.
  const std::string upper = UpperCase(name);
  std::string text = HeaderComment(fitted, options, baseline);
  text += "#ifndef " + upper + "_GFX_H\n#define " + upper + "_GFX_H\n\n";
  text += "#include <stdint.h>\n\n" + ProgmemPreamble();
  text += "/* The cell's rows above the baseline: setCursor(x, y + " + upper +
          "_BASELINE) draws a line\n   whose cells start at row y. */\n";
  text += "#define " + upper + "_BASELINE " + std::to_string(baseline.rows) + "\n\n";
  text += "const uint8_t " + name + "Bitmaps[] PROGMEM = {\n" + bitmaps + "};\n\n";
  text += "/* bitmapOffset, width, height, xAdvance, xOffset, yOffset */\n";
  text += "const GFXglyph " + name + "Glyphs[] PROGMEM = {\n" + glyphs + "};\n\n";
  text += "const GFXfont " + name + " PROGMEM = {(uint8_t *)" + name + "Bitmaps, (GFXglyph *)" +
          name + "Glyphs, " + std::to_string(options.firstCode) + ", " +
          std::to_string(options.lastCode) + ", " + std::to_string(fitted.height) + "};\n\n";
  text += "#endif\n";
  return text;
}

}  // namespace kestrova
