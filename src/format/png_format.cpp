/*
 * Reads a font from a PNG sheet of 16 x 16 glyph cells and writes a font back out as such a sheet,
 * calling libpng through function pointers looked up from the shared library on first use. Each
 * read or write fills one PngSession and runs its libpng work in stages through RunGuarded, which
 * catches libpng's longjmp errors; PngSessionEnd frees libpng's structures on every way out.
 * Reading must run StartReading, then SetUpGreyAndAlpha, then ReadSheet, since each stage sets the
 * sizes that the next stage and ParsePng's buffers depend on. Reading judges each scale x scale
 * square by its middle pixel, and writing turns each glyph pixel into such a square in 1-bit grey.
 */
#include "format/png_format.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "format/shared_library.h"

namespace kestrova {
namespace {

// A 16 x 16 grid of cells gives one cell to each of the 256 codes.
constexpr int kSheetCells = 16;  // cells across and down
constexpr int kSheetCodes = kSheetCells * kSheetCells;
// Decoding an interlaced image needs all of it at once; anything past this is not a sheet.
constexpr std::size_t kMaxInterlacedBytes = std::size_t{2} << 20;
// Passed to set_chunk_malloc_max, so libpng refuses to allocate more than 1 MiB for any single
// chunk.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
// The pixel data as stored: a 16-row sheet at the largest scale in 8-bit grey fits, while 16-bit
// colour at the largest size, which would take seconds to decode, does not.
constexpr std::size_t kMaxStoredPixelBytes = std::size_t{256} << 20;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

// The part of libpng this file uses, looked up when a PNG is first read or written.
// clang-format off
#define KESTROVA_LIBPNG_FUNCTIONS(X) \
  X(create_read_struct) X(create_write_struct) X(create_info_struct) X(destroy_read_struct) \
  X(destroy_write_struct) X(set_read_fn) X(set_write_fn) X(get_io_ptr) \
  X(get_error_ptr) X(set_user_limits) X(set_chunk_malloc_max) X(read_info) \
  X(get_IHDR) X(get_valid) X(set_palette_to_rgb) X(set_expand_gray_1_2_4_to_8) \
  X(set_tRNS_to_alpha) X(set_strip_16) X(set_rgb_to_gray_fixed) X(set_add_alpha) \
  X(set_interlace_handling) X(read_update_info) X(get_channels) X(get_bit_depth) \
  X(get_rowbytes) X(read_row) X(read_end) X(set_IHDR) \
  X(write_info) X(write_row) X(write_end)
// clang-format on

struct Libpng {
// Each listed function becomes a field with the exact type of libpng's own declaration, null until
// it is looked up.
#define KESTROVA_LIBPNG_POINTER(name) decltype(::png_##name)* name = nullptr;
  KESTROVA_LIBPNG_FUNCTIONS(KESTROVA_LIBPNG_POINTER)
#undef KESTROVA_LIBPNG_POINTER
  std::string error;
};

// Lookup failures build up in `error`; ParsePng and WritePng return that text before calling any
// of the pointers.
Libpng LoadLibpng() {
  Libpng libpng;
  const SharedLibrary& library = OpenSharedLibrary("libpng16.so.16");
#define KESTROVA_LIBPNG_LOOKUP(name) \
  libpng.name = LibraryFunction<decltype(::png_##name)>(library, "png_" #name, libpng.error);
  KESTROVA_LIBPNG_FUNCTIONS(KESTROVA_LIBPNG_LOOKUP)
#undef KESTROVA_LIBPNG_LOOKUP
  return libpng;
}

const Libpng& LoadedLibpng() {
  // The library is loaded only once, on first use, and C++ makes the initialisation of a
  // function-local static run once even when threads race to it.
  static const Libpng libpng = LoadLibpng();
  return libpng;
}

// The glyphs of a sheet, 256 of them in code order, each `cellHeight` rows of
// RowBytes(cellWidth) bytes.
struct InkSheet {
  // Not owned: it points into a vector that belongs to ParsePng or WritePng and outlives the
  // session.
  std::uint8_t* bits = nullptr;
  int cellWidth = 0;
  int cellHeight = 0;
  // Image pixels per glyph pixel, in each direction.
  int scale = 0;

  // Returns the byte that holds pixel `column`, not the column'th byte; callers pick out the bit
  // with ColumnBit. Glyphs lie one after another, so code 65, row 3 of 8-row cells is row 65 * 8 +
  // 3 = 523 of the table, and column 9 lies in byte 1 of that row.
  std::uint8_t& Byte(int code, int glyphRow, int column) const {
    return bits[(static_cast<std::size_t>(code) * cellHeight + glyphRow) * RowBytes(cellWidth) +
                column / 8];
  }
};

// Everything the libpng calls touch. libpng reports errors by a longjmp back over its own frames
// and ours, so this holds plain data only and the stages it goes through create no C++ object.
struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::jmp_buf jump;
  // A fixed buffer rather than a std::string, because a longjmp skips destructors.
  char message[200] = {};
  const unsigned char* input = nullptr;
  std::size_t inputSize = 0;
  // Bytes handed to libpng so far; error messages report it as the place where reading stopped.
  std::size_t inputAt = 0;
  const PngOutput* output = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  // Stays 1 unless the image is interlaced, in which case set_interlace_handling supplies libpng's
  // pass count.
  int passes = 1;
  int channels = 0;
  // Bytes per row as stored until SetUpGreyAndAlpha runs, and bytes per grey-and-alpha row after
  // it.
  std::size_t rowBytes = 0;
  unsigned char* rows = nullptr;  // one row, or the whole image when it is interlaced
  InkSheet sheet;
};

// Ends libpng's part of a session whichever way it went.
struct PngSessionEnd {
  PngSession& session;
  // Picks the destroy call that matches the create call the session used.
  bool writing;
  ~PngSessionEnd() {
    const Libpng& libpng = LoadedLibpng();
    // png is still null when CreatePngStructs failed at its first step, so there is nothing to
    // free.
    if (session.png == nullptr) return;
    if (writing)
      libpng.destroy_write_struct(&session.png, &session.info);
    else
      libpng.destroy_read_struct(&session.png, &session.info, nullptr);
  }
};

// Only valid while a stage runs under RunGuarded, because the jump lands in its setjmp. Messages
// longer than the buffer are cut to 199 characters.
[[noreturn]] void Fail(PngSession& session, const char* message) {
  std::snprintf(session.message, sizeof session.message, "%s", message);
  std::longjmp(session.jump, 1);
}

// The session was registered as the error pointer in CreatePngStructs.
PngSession& SessionOfError(png_structp png) {
  return *static_cast<PngSession*>(LoadedLibpng().get_error_ptr(png));
}

// The session was registered as the I/O pointer through set_read_fn or set_write_fn.
PngSession& SessionOfIo(png_structp png) {
  return *static_cast<PngSession*>(LoadedLibpng().get_io_ptr(png));
}

// libpng requires its error handler not to return, and the longjmp in Fail meets that.
void OnPngError(png_structp png, png_const_charp message) { Fail(SessionOfError(png), message); }

// Warnings are dropped; only errors stop a read or write.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromInput(png_structp png, png_bytep data, std::size_t length) {
  PngSession& session = SessionOfIo(png);
  // Written as a subtraction so the check cannot overflow; inputAt never passes inputSize. It is
  // moved to the end so that the error names the end of the file.
  if (length > session.inputSize - session.inputAt) {
    session.inputAt = session.inputSize;
    Fail(session, "the file ends early");
  }
  std::memcpy(data, session.input + session.inputAt, length);
  session.inputAt += length;
}

void WriteToOutput(png_structp png, png_bytep data, std::size_t length) {
  PngSession& session = SessionOfIo(png);
  // A false from the output, for example FormatPng after a failed allocation, ends the whole write
  // through Fail.
  if (!(*session.output)(std::string_view(reinterpret_cast<const char*>(data), length)))
    Fail(session, "the output cannot take it");
}

// Bytes go straight to the output, so there is nothing held back to flush.
void FlushNothing(png_structp) {}

using PngStage = void (*)(PngSession&);

// Runs a stage of libpng calls; false when libpng gave up, with its reason in the session.
bool RunGuarded(PngSession& session, PngStage stage) {
  // setjmp returns 0 when first called and nonzero when Fail jumps back. Any C++ object made
  // inside a stage would never be destroyed.
  if (setjmp(session.jump) != 0) return false;
  stage(session);
  return true;
}

// Makes libpng's structures for the session with create_read_struct or create_write_struct;
// libpng then reports its errors through the session.
void CreatePngStructs(PngSession& session, decltype(Libpng::create_read_struct) create) {
  // Passing the session as the error pointer lets OnPngError find it again.
  session.png = create(PNG_LIBPNG_VER_STRING, &session, OnPngError, OnPngWarning);
  if (session.png == nullptr) Fail(session, "libpng cannot start");
  session.info = LoadedLibpng().create_info_struct(session.png);
  if (session.info == nullptr) Fail(session, "libpng cannot start");
}

// The widest sheet possible: 16 cells of cellWidth pixels at the largest scale.
png_uint_32 MaxSheetWidth(int cellWidth) { return kSheetCells * cellWidth * kMaxPngScale; }
png_uint_32 MaxSheetHeight() { return kSheetCells * kMaxPngCellHeight * kMaxPngScale; }

void StartReading(PngSession& session) {
  const Libpng& libpng = LoadedLibpng();
  CreatePngStructs(session, libpng.create_read_struct);
  // With these limits, libpng itself refuses images larger than any sheet.
  libpng.set_user_limits(session.png, MaxSheetWidth(session.sheet.cellWidth), MaxSheetHeight());
  libpng.set_chunk_malloc_max(session.png, kMaxChunkBytes);
  libpng.set_read_fn(session.png, &session, ReadFromInput);
  libpng.read_info(session.png, session.info);
  libpng.get_IHDR(session.png, session.info, &session.width, &session.height, &session.bitDepth,
                  &session.colorType, &session.interlace, nullptr, nullptr);
  session.rowBytes = libpng.get_rowbytes(session.png, session.info);
}

// Turns every kind of pixel into 8-bit grey and alpha.
void SetUpGreyAndAlpha(PngSession& session) {
  const Libpng& libpng = LoadedLibpng();
  png_structp png = session.png;
  bool transparency = libpng.get_valid(png, session.info, PNG_INFO_tRNS) != 0;
  // Palette pixels become RGB and grey below 8 bits becomes 8-bit grey. tRNS becomes a real alpha
  // channel and 16-bit samples drop to 8 bits. Colour becomes grey, where negative weights ask for
  // libpng's default weights.
  if (session.colorType == PNG_COLOR_TYPE_PALETTE) libpng.set_palette_to_rgb(png);
  if (session.colorType == PNG_COLOR_TYPE_GRAY && session.bitDepth < 8)
    libpng.set_expand_gray_1_2_4_to_8(png);
  if (transparency) libpng.set_tRNS_to_alpha(png);
  if (session.bitDepth == 16) libpng.set_strip_16(png);
  if ((session.colorType & PNG_COLOR_MASK_COLOR) != 0)
    libpng.set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);
  // Images with no alpha of any kind get an opaque alpha byte after each grey byte, so every row
  // reads as grey and alpha pairs.
  if ((session.colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
    libpng.set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (session.interlace != PNG_INTERLACE_NONE) session.passes = libpng.set_interlace_handling(png);
  // Once the update runs, channels, depth and row bytes describe the rows as transformed, which
  // ParsePng checks and uses to size its buffers.
  libpng.read_update_info(png, session.info);
  session.channels = libpng.get_channels(png, session.info);
  session.bitDepth = libpng.get_bit_depth(png, session.info);
  session.rowBytes = libpng.get_rowbytes(png, session.info);
}

// Marks the ink of one image row, judging each scale x scale square by its middle pixel.
void SampleRow(PngSession& session, png_uint_32 y, const unsigned char* row) {
  const InkSheet& sheet = session.sheet;
  // Only the middle row of each band of `scale` rows counts. With scale 3, rows 1, 4, 7 and so on
  // are sampled.
  if (static_cast<int>(y % sheet.scale) != sheet.scale / 2) return;
  int cellRow = static_cast<int>(y / sheet.scale);
  int glyphRow = cellRow % sheet.cellHeight;
  // cellRow / cellHeight is the grid row, and times 16 it gives the code of that row's leftmost
  // cell. With cellHeight 8, cellRow 20 is glyph row 4 of codes 32 to 47.
  int firstCode = cellRow / sheet.cellHeight * kSheetCells;
  int columns = kSheetCells * sheet.cellWidth;
  for (int column = 0; column < columns; ++column) {
    // Two bytes per pixel, grey then alpha, taken at the middle column of the square.
    const unsigned char* pixel = row + 2 * (column * sheet.scale + sheet.scale / 2);
    unsigned grey = pixel[0];
    unsigned alpha = pixel[1];
    // Puts the pixel on white paper: grey 0 at alpha 200 gives 55, which is ink, while at alpha
    // 100 it gives 155, which is paper.
    unsigned overWhite = (grey * alpha + 255 * (255 - alpha)) / 255;
    if (overWhite >= 128) continue;
    int cellColumn = column % sheet.cellWidth;
    sheet.Byte(firstCode + column / sheet.cellWidth, glyphRow, cellColumn) |= ColumnBit(cellColumn);
  }
}

void ReadSheet(PngSession& session) {
  const Libpng& libpng = LoadedLibpng();
  // A non-interlaced image is read one row at a time into a single reused buffer and sampled at
  // once. Interlaced passes keep filling in the whole image, which can only be sampled after the
  // last pass.
  bool whole = session.interlace != PNG_INTERLACE_NONE;
  for (int pass = 0; pass < session.passes; ++pass) {
    for (png_uint_32 y = 0; y < session.height; ++y) {
      unsigned char* row = session.rows + (whole ? y * session.rowBytes : 0);
      libpng.read_row(session.png, row, nullptr);
      if (!whole) SampleRow(session, y, row);
    }
  }
  if (whole)
    for (png_uint_32 y = 0; y < session.height; ++y)
      SampleRow(session, y, session.rows + y * session.rowBytes);
  libpng.read_end(session.png, nullptr);
}

png_uint_32 BigEndian32(std::string_view bytes, std::size_t at) {
  png_uint_32 value = 0;
  // Big-endian, as PNG stores its integers; the caller makes sure the four bytes exist.
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::string SizeText(png_uint_32 width, png_uint_32 height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Why an image of this size is not a sheet of cells `cellWidth` wide, naming the size nearest
// to it that would be; empty when it is one.
std::string SheetSizeError(png_uint_32 width, png_uint_32 height, int cellWidth) {
  png_uint_32 sheetWidth = kSheetCells * cellWidth;
  // scale 0 marks a width that is not a whole multiple, and the && below then skips the division.
  png_uint_32 scale = width % sheetWidth == 0 ? width / sheetWidth : 0;
  if (scale != 0 && height % (kSheetCells * scale) == 0 &&
      height / (kSheetCells * scale) <= static_cast<png_uint_32>(kMaxPngCellHeight))
    return "";
  // Suggests the nearest sheet. For cellWidth 8 and a 260 x 250 image, scale is (260 + 64) / 128 =
  // 2 and cell height (250 + 16) / 32 = 8 (within the clamp), so the suggestion is 256 x 256.
  png_uint_32 nearScale = std::max<png_uint_32>(1, (width + sheetWidth / 2) / sheetWidth);
  png_uint_32 cellHeight = std::clamp<png_uint_32>(
      (height + kSheetCells * nearScale / 2) / (kSheetCells * nearScale), 1, kMaxPngCellHeight);
  return "image is " + SizeText(width, height) + " pixels, not a sheet of 16 x 16 cells " +
         std::to_string(cellWidth) + " pixels wide: it should be " +
         SizeText(sheetWidth * nearScale, kSheetCells * cellHeight * nearScale) + " (" +
         SizeText(cellWidth, cellHeight) + " cells at scale " + std::to_string(nearScale) + ")";
}

// The size the header claims, refused before libpng is asked to decode anything. A file without
// a header where PNG puts it is left to libpng to refuse.
std::string HeaderSizeError(std::string_view bytes, int cellWidth) {
  constexpr std::size_t kIhdrEnd = 24;
  // PNG puts IHDR's type at byte 12, its width at 16 and its height at 20, so 24 bytes hold both
  // sizes.
  if (bytes.size() < kIhdrEnd || bytes.substr(12, 4) != "IHDR") return "";
  png_uint_32 width = BigEndian32(bytes, 16);
  png_uint_32 height = BigEndian32(bytes, 20);
  // The limit is checked before the nearest-sheet check, so huge images get the limit in the
  // message rather than a suggestion.
  if (width > MaxSheetWidth(cellWidth) || height > MaxSheetHeight())
    return "image of " + SizeText(width, height) +
           " pixels is larger than any font sheet (at most " +
           SizeText(MaxSheetWidth(cellWidth), MaxSheetHeight()) + ")";
  return SheetSizeError(width, height, cellWidth);
}

BitmapFont FontOfSheet(const InkSheet& sheet) {
  BitmapFont font;
  font.width = sheet.cellWidth;
  font.height = sheet.cellHeight;
  std::size_t glyphBytes = static_cast<std::size_t>(sheet.cellHeight) * RowBytes(sheet.cellWidth);
  for (int code = 0; code < kSheetCodes; ++code) {
    // Glyphs are contiguous in the table, so each glyph starts at its row 0, byte 0.
    const std::uint8_t* glyph = &sheet.Byte(code, 0, 0);
    font.glyphs[static_cast<std::uint32_t>(code)].assign(glyph, glyph + glyphBytes);
  }
  return font;
}

// A font flattened into a sheet's glyph table, blank where a code is missing.
std::vector<std::uint8_t> SheetBitsOfFont(const BitmapFont& font) {
  std::size_t glyphBytes = static_cast<std::size_t>(font.height) * RowBytes(font.width);
  // Zero bytes mean blank glyphs for any code the font lacks.
  std::vector<std::uint8_t> bits(kSheetCodes * glyphBytes);
  for (const auto& [code, glyph] : font.glyphs) {
    // Stops at the first code of 256 or more, which has no cell.
    if (code >= static_cast<std::uint32_t>(kSheetCodes)) break;
    // A short glyph leaves its remaining rows blank, and a long one is cut to the cell.
    std::copy_n(glyph.begin(), std::min(glyphBytes, glyph.size()),
                bits.begin() + static_cast<std::ptrdiff_t>(code * glyphBytes));
  }
  return bits;
}

// One image row of the sheet, 1 bit per pixel, 0 for ink and 1 for paper.
void FillRow(PngSession& session, png_uint_32 y) {
  const InkSheet& sheet = session.sheet;
  // Zeroing marks the whole row as ink, so only paper pixels need a set bit.
  std::memset(session.rows, 0, session.rowBytes);
  int cellRow = static_cast<int>(y / sheet.scale);
  int glyphRow = cellRow % sheet.cellHeight;
  int firstCode = cellRow / sheet.cellHeight * kSheetCells;
  for (png_uint_32 x = 0; x < session.width; ++x) {
    int column = static_cast<int>(x / sheet.scale);
    int cellColumn = column % sheet.cellWidth;
    bool ink = (sheet.Byte(firstCode + column / sheet.cellWidth, glyphRow, cellColumn) &
                ColumnBit(cellColumn)) != 0;
    // Pixel x goes in byte x / 8, with the same bit order as glyph rows.
    if (!ink) session.rows[x / 8] |= ColumnBit(static_cast<long>(x));
  }
}

void WriteSheet(PngSession& session) {
  const Libpng& libpng = LoadedLibpng();
  CreatePngStructs(session, libpng.create_write_struct);
  libpng.set_write_fn(session.png, &session, WriteToOutput, FlushNothing);
  // 1-bit grey, where 0 is black ink and 1 is white paper, written without interlacing.
  libpng.set_IHDR(session.png, session.info, session.width, session.height, 1, PNG_COLOR_TYPE_GRAY,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  libpng.write_info(session.png, session.info);
  for (png_uint_32 y = 0; y < session.height; ++y) {
    // The buffer holds the last filled row, which is written `scale` times in all.
    if (y % session.sheet.scale == 0) FillRow(session, y);  // the next scale - 1 rows repeat it
    libpng.write_row(session.png, session.rows);
  }
  libpng.write_end(session.png, nullptr);
}

}  // namespace

// Cheap checks come first, so libpng only ever sees data with the right signature and a plausible
// size.
ReadResult ParsePng(std::string_view bytes, int cellWidth) {
  ReadResult result;
  const Libpng& libpng = LoadedLibpng();
  if (!libpng.error.empty()) {
    result.error = libpng.error;
    return result;
  }
  if (!IsGlyphSide(cellWidth)) {
    result.error = "cells " + std::to_string(cellWidth) + " pixels wide cannot be read";
    return result;
  }
  if (bytes.substr(0, kPngSignature.size()) != kPngSignature) {
    result.error = "not a PNG image: wrong signature at byte 0";
    return result;
  }
  // An empty string means success here, so a header that is not a sheet ends the read before any
  // decoding.
  result.error = HeaderSizeError(bytes, cellWidth);
  if (!result.Ok()) return result;

  PngSession session;
  // Declared after the session, so it is destroyed first and still sees the session when it frees
  // libpng's structures.
  PngSessionEnd end{session, false};
  session.input = reinterpret_cast<const unsigned char*>(bytes.data());
  session.inputSize = bytes.size();
  session.sheet.cellWidth = cellWidth;
  auto libpngError = [&] {
    return "PNG cannot be read at byte " + std::to_string(session.inputAt) + ": " + session.message;
  };
  if (!RunGuarded(session, StartReading)) {
    result.error = libpngError();
    return result;
  }
  // Uses the stored row size from StartReading, before any transformation is set up.
  if (session.rowBytes * session.height > kMaxStoredPixelBytes) {
    result.error = "image of " + SizeText(session.width, session.height) + " pixels at " +
                   std::to_string(session.bitDepth) + " bits a sample holds more data than any " +
                   "font sheet (at most " + std::to_string(kMaxStoredPixelBytes >> 20) + " MiB)";
    return result;
  }
  // The header check has already accepted these sizes, so both divisions are exact.
  session.sheet.scale = static_cast<int>(session.width / (kSheetCells * cellWidth));
  session.sheet.cellHeight = static_cast<int>(session.height / kSheetCells / session.sheet.scale);
  if (!RunGuarded(session, SetUpGreyAndAlpha)) {
    result.error = libpngError();
    return result;
  }
  // Any pixel format the transformations could not bring to two 8-bit channels is refused here.
  if (session.channels != 2 || session.bitDepth != 8) {
    result.error = "PNG pixels of colour type " + std::to_string(session.colorType) +
                   " cannot be turned into grey and alpha";
    return result;
  }
  bool interlaced = session.interlace != PNG_INTERLACE_NONE;
  if (interlaced && session.rowBytes * session.height > kMaxInterlacedBytes) {
    result.error = "interlaced image of " + SizeText(session.width, session.height) +
                   " pixels is too large to read; save it without interlacing";
    return result;
  }
  // Sized only now, because SetUpGreyAndAlpha has set the row size of the transformed pixels.
  std::vector<unsigned char> rows(session.rowBytes * (interlaced ? session.height : 1));
  // Starts all blank, since SampleRow only ever sets ink bits.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(kSheetCodes) * session.sheet.cellHeight *
                                 RowBytes(cellWidth));
  session.rows = rows.data();
  session.sheet.bits = bits.data();
  if (!RunGuarded(session, ReadSheet)) {
    result.error = libpngError();
    return result;
  }
  result.font = FontOfSheet(session.sheet);
  return result;
}

// Sends the PNG bytes to `output` as libpng produces them and returns the error text, empty on
// success.
std::string WritePng(const BitmapFont& fitted, int scale, const PngOutput& output) {
  const Libpng& libpng = LoadedLibpng();
  if (!libpng.error.empty()) return libpng.error;
  if (scale < 1 || scale > kMaxPngScale)
    return "PNG scale " + std::to_string(scale) + " is out of range (1 to " +
           std::to_string(kMaxPngScale) + ")";
  std::vector<std::uint8_t> bits = SheetBitsOfFont(fitted);
  PngSession session;
  PngSessionEnd end{session, true};
  session.output = &output;
  // For an 8 x 16 font at scale 2, the sheet is 256 x 512 pixels with rows of 32 bytes.
  session.width = static_cast<png_uint_32>(kSheetCells * fitted.width * scale);
  session.height = static_cast<png_uint_32>(kSheetCells * fitted.height * scale);
  session.rowBytes = (session.width + 7) / 8;
  std::vector<unsigned char> row(session.rowBytes);
  session.rows = row.data();
  session.sheet = InkSheet{bits.data(), fitted.width, fitted.height, scale};
  if (!RunGuarded(session, WriteSheet))
    return std::string("PNG cannot be written: ") + session.message;
  return "";
}

PngResult FormatPng(const BitmapFont& fitted, int scale) {
  PngResult result;
  // Turns a failed allocation into false, so no exception unwinds through libpng's frames;
  // WriteToOutput then ends the session through Fail.
  PngOutput append = [&result](std::string_view bytes) {
    try {
      result.bytes.append(bytes);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  result.error = WritePng(fitted, scale, append);
  // A failed write leaves no partial PNG behind.
  if (!result.Ok()) result.bytes.clear();
  return result;
}

}  // namespace kestrova
