#include "cli/font_formats.h"

#include <algorithm>
#include <array>

#include "cli/cli_files.h"
#include "format/bdf_format.h"
#include "format/c_header_format.h"
#include "format/editor_font.h"
#include "format/freetype_font.h"
#include "format/gfx_font_format.h"
#include "format/gzip_stream.h"
#include "format/include_format.h"
#include "format/png_format.h"
#include "format/psf_format.h"
#include "format/raw_format.h"

namespace kestrova {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
                      return lower(a) == lower(b);
                    });
}

// Without --width or --height a raw font's size decides its height, as in the editor.
ReadResult ReadRaw(std::string_view bytes, const ConvertOptions& options) {
  if ((options.given & (kOptionWidth | kOptionHeight)) == 0) return ParseRaw(bytes);
  ShapeRequest request{.width = options.width};
  if ((options.given & kOptionHeight) != 0) request.height = options.height;
  return ParseRaw(bytes, request);
}
ReadResult ReadPsf(std::string_view bytes, const ConvertOptions&) { return ParsePsf(bytes); }
ReadResult ReadPng(std::string_view bytes, const ConvertOptions& options) {
  return ParsePng(bytes, options.width);
}
ReadResult ReadBdf(std::string_view bytes, const ConvertOptions&) { return ParseBdf(bytes); }

// A plain PSF through a pipe is read to its end to learn its size, which is bounded like the
// inflated size of a compressed one.
constexpr std::size_t kMaxPsfPipeBytes = std::size_t{64} << 20;

// BDF is read as it comes, a chunk at a time, up to ENDFONT.
ReadResult ReadBdfInput(const std::string& name, const ConvertOptions&) {
  BdfReading reading;
  ReadResult result;
  auto feed = [&reading](std::string_view chunk) { return FeedBdf(reading, chunk); };
  if (!ReadInputChunks(name, feed, result.error)) return result;
  return FinishBdf(reading);
}

// A plain PSF is read only as far as its first 256 glyphs; the rest is counted (a file's size
// is known without reading it), but for a Unicode table that lies past them, which a file gives
// from its offset on (a pipe has gone by it, and the font is read without it). A compressed one
// is inflated from the whole compressed input, which is held up to the cap of every bitmap input.
ReadResult ReadPsfInput(const std::string& name, const ConvertOptions&) {
  ReadResult result;
  std::string start;
  std::size_t size = 0;
  if (!ReadInputStart(name, kMaxInputBytes, kMaxPsfPipeBytes, start, size, result.error))
    return result;
  if (!IsGzip(start)) {
    std::string table;
    std::string unread;
    if (PsfTableLiesPast(start, size))
      ReadInputAt(name, *PsfTableOffset(start, size), kMaxPsfTableBytes, table, unread);
    return ParsePsfStart(start, size, table);
  }
  if (size > start.size()) {
    result.error = "compressed font of more than " + std::to_string(kMaxInputBytes >> 20) +
                   " MB, the most read compressed; decompress it with gzip -d to convert it";
    return result;
  }
  return ParsePsf(start);
}
ReadResult ReadInclude(std::string_view bytes, const ConvertOptions&) {
  return ParseInclude(bytes);
}

ReadResult ReadFreeType(std::string_view bytes, const ConvertOptions& options) {
  FreeTypeOptions drawing;
  drawing.width = options.width;
  drawing.height = options.height;
  drawing.size = options.size;
  drawing.codePage = options.codePage;
  return ParseFreeTypeFont(bytes, drawing);
}

std::string WriteRaw(const BitmapFont& fitted, const ConvertOptions&, std::string&) {
  return FormatRaw(fitted);
}

// The editor shows codes as code page 437, so that is what the Unicode table says they are,
// unless --codepage names another. A name ending in ".gz" gets the font gzip-compressed, as the
// console tools read it.
std::string WritePsf(const BitmapFont& fitted, const ConvertOptions& options, std::string& error) {
  std::string psf = FormatPsf(fitted, options.codePage);
  if (!EndsWithIgnoringCase(options.outputName, ".gz")) return psf;
  GzipResult compressed = DeflateGzip(psf);
  error = compressed.error;
  return std::move(compressed.bytes);
}

std::string WritePng(const BitmapFont& fitted, const ConvertOptions& options, std::string& error) {
  PngResult png = FormatPng(fitted, options.scale);
  error = png.error;
  return std::move(png.bytes);
}

std::string WritePngOutput(const BitmapFont& fitted, const ConvertOptions& options,
                           const std::function<bool(std::string_view bytes)>& out) {
  return WritePng(fitted, options.scale, out);
}

std::string WriteBdf(const BitmapFont& fitted, const ConvertOptions&, std::string&) {
  return FormatBdf(fitted);
}

std::string WriteInclude(const BitmapFont& fitted, const ConvertOptions& options, std::string&) {
  return FormatInclude(EditorTable(fitted), fitted.width, fitted.height, options.glcd,
                       options.glcdOrder);
}

std::string WriteCHeader(const BitmapFont& fitted, const ConvertOptions& options,
                         std::string& error) {
  CHeaderOptions header;
  header.identifier = options.name;
  header.glcd = options.glcd;
  header.lsbFirst = options.lsbFirst;
  header.alignRight = options.alignRight;
  header.progmem = options.progmem;
  header.firstCode = options.firstCode;
  header.lastCode = options.lastCode;
  header.glcdOrder = options.glcdOrder;
  return FormatCHeader(fitted, header, error);
}

// A GFX font holds the printable ASCII codes unless --codes says otherwise.
std::string WriteGfx(const BitmapFont& fitted, const ConvertOptions& options, std::string& error) {
  GfxFontOptions gfx;
  gfx.identifier = options.name;
  if ((options.given & kOptionCodes) != 0) {
    gfx.firstCode = options.firstCode;
    gfx.lastCode = options.lastCode;
  }
  gfx.baseline = options.baseline;
  return FormatGfxFont(fitted, gfx, error);
}

constexpr std::string_view kRawExtensions[] = {".fon", ".f08", ".f14", ".f16", ".bin", ".rom"};
constexpr std::string_view kPsfExtensions[] = {".psf", ".psfu", ".psf.gz", ".psfu.gz"};
constexpr std::string_view kBdfExtensions[] = {".bdf"};
constexpr std::string_view kIncludeExtensions[] = {".inc"};
constexpr std::string_view kCExtensions[] = {".h", ".c"};
constexpr std::string_view kPngExtensions[] = {".png"};
constexpr std::string_view kTrueTypeExtensions[] = {".ttf", ".otf", ".ttc", ".otb", ".woff"};
constexpr std::string_view kPcfExtensions[] = {".pcf", ".pcf.gz"};
// A GFX font is a C header too, so only --to gfx asks for one.
constexpr std::span<const std::string_view> kNoExtensions;

constexpr unsigned kPadding = kOptionPad;
constexpr unsigned kCell = kOptionWidth | kOptionHeight;
constexpr unsigned kGlcd = kOptionGlcd | kOptionGlcdOrder;
constexpr unsigned kDrawing = kCell | kOptionSize | kOptionCodePage;
constexpr std::size_t kBitmapCap = kMaxInputBytes;
constexpr std::size_t kOutlineCap = kFreeTypeMaxFontBytes;

const FontFormat kFormats[] = {
    {"raw", kRawExtensions, ReadRaw, WriteRaw, kCell, 0, kBitmapCap},
    {"psf", kPsfExtensions, ReadPsf, WritePsf, kPadding, kOptionCodePage, kBitmapCap, ReadPsfInput},
    {"bdf", kBdfExtensions, ReadBdf, WriteBdf, kPadding, 0, kMaxBdfTextBytes, ReadBdfInput},
    {"inc", kIncludeExtensions, ReadInclude, WriteInclude, kPadding, kGlcd, kBitmapCap},
    {"c", kCExtensions, nullptr, WriteCHeader, 0,
     kGlcd | kOptionLsbFirst | kOptionCodes | kOptionName | kOptionProgmem | kOptionAlign,
     kBitmapCap},
    {"gfx", kNoExtensions, nullptr, WriteGfx, 0, kOptionCodes | kOptionName | kOptionBaseline,
     kBitmapCap},
    {"png", kPngExtensions, ReadPng, WritePng, kPadding | kOptionWidth, kOptionScale, kBitmapCap,
     nullptr, WritePngOutput},
    {"ttf", kTrueTypeExtensions, ReadFreeType, nullptr, kDrawing, 0, kOutlineCap},
    {"pcf", kPcfExtensions, ReadFreeType, nullptr, kDrawing, 0, kOutlineCap},
};

}  // namespace

std::span<const FontFormat> FontFormats() { return kFormats; }

const FontFormat* FormatNamed(std::string_view name) {
  for (const FontFormat& format : kFormats)
    if (format.name == name) return &format;
  return nullptr;
}

// The longest matching extension decides, so that ".psf.gz" is not taken for another ".gz".
const FontFormat* FormatOfFileName(std::string_view fileName) {
  const FontFormat* best = nullptr;
  std::size_t bestLength = 0;
  for (const FontFormat& format : kFormats)
    for (std::string_view extension : format.extensions)
      if (extension.size() > bestLength && EndsWithIgnoringCase(fileName, extension)) {
        best = &format;
        bestLength = extension.size();
      }
  return best;
}

std::string FormatNames() {
  std::string names;
  for (const FontFormat& format : kFormats)
    names += (names.empty() ? "" : ", ") + std::string(format.name);
  return names;
}

}  // namespace kestrova
