#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"
#include "format/editor_font.h"
#include "format/include_format.h"

namespace kestrova {

// The options of a conversion, each one bit so that a format can say which it takes.
enum ConvertOption : unsigned {
  kOptionGlcd = 1u << 0,
  kOptionLsbFirst = 1u << 1,
  kOptionCodes = 1u << 2,
  kOptionName = 1u << 3,
  kOptionPad = 1u << 4,
  kOptionScale = 1u << 5,
  kOptionHeight = 1u << 6,
  kOptionSize = 1u << 7,
  kOptionCodePage = 1u << 8,
  kOptionWidth = 1u << 9,
  kOptionGlcdOrder = 1u << 10,
  kOptionProgmem = 1u << 11,
  kOptionAlign = 1u << 12,
  kOptionBaseline = 1u << 13,
};

struct ConvertOptions {
  unsigned given = 0;  // the ConvertOption bits given on the command line
  bool glcd = false;
  GlcdOrder glcdOrder = GlcdOrder::Page;
  bool lsbFirst = false;
  bool progmem = false;
  bool alignRight = false;
  bool pad = false;
  int firstCode = 0;
  int lastCode = 255;
  std::optional<int> baseline;  // the cell rows above the baseline of a GFX font
  std::string name;             // the C identifier, from --name or the file names
  int scale = 1;
  std::string outputName;  // the OUTPUT argument, "-" for standard output
  // The cell of an input without one of its own: a raw font's (with neither option given, its
  // size decides as the editor does), a PNG sheet's width, and the cell a TrueType, OpenType or
  // PCF font is drawn into.
  int width = kEditorWidth;
  int height = kEditorMaxHeight;
  // Drawing a TrueType, OpenType or PCF font: the pixel size (the font's own choice when
  // absent), and the character of each code, which also names the codes in a PSF's Unicode
  // table.
  std::optional<int> size;
  CodePage codePage = CodePage::Cp437;
};

// A file format the converter knows. A reader makes a font from the input (fitting comes after
// it, the same for all); a writer makes the output's bytes from a fitted font, or
// sets `error`. The option bits say which options apply when reading and when writing.
struct FontFormat {
  std::string_view name;
  std::span<const std::string_view> extensions;
  ReadResult (*read)(std::string_view bytes, const ConvertOptions& options);
  std::string (*write)(const BitmapFont& fitted, const ConvertOptions& options, std::string& error);
  unsigned readOptions;
  unsigned writeOptions;
  std::size_t maxInputBytes;  // the most the input may hold
  // A reader that takes the named input itself ("-" for standard input) in bounded memory,
  // whatever its size; where there is none, the whole input is read and given to `read`.
  ReadResult (*readInput)(const std::string& name, const ConvertOptions& options) = nullptr;
  // A writer that hands the output to `out` a piece at a time as it makes it, for an output that
  // can be larger than is worth holding; it returns the error, or "". Where there is none,
  // `write` makes the whole output first.
  std::string (*writeOutput)(const BitmapFont& fitted, const ConvertOptions& options,
                             const std::function<bool(std::string_view bytes)>& out) = nullptr;
};

std::span<const FontFormat> FontFormats();

// The format of that name, or of the file name's extension (any case); nullptr when none.
const FontFormat* FormatNamed(std::string_view name);
const FontFormat* FormatOfFileName(std::string_view fileName);

// The names of all formats, "raw, psf, ...", for messages.
std::string FormatNames();

}  // namespace kestrova
