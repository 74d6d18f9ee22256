#include "format/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "format/shared_library.h"

namespace kestrova {
namespace {

// FreeType's functions, looked up once when the first font is read.
struct FreeTypeApi {
  decltype(::FT_New_Library)* newLibrary = nullptr;
  decltype(::FT_Add_Default_Modules)* addDefaultModules = nullptr;
  decltype(::FT_Done_Library)* doneLibrary = nullptr;
  decltype(::FT_New_Memory_Face)* newMemoryFace = nullptr;
  decltype(::FT_Done_Face)* doneFace = nullptr;
  decltype(::FT_Select_Charmap)* selectCharmap = nullptr;
  decltype(::FT_Set_Charmap)* setCharmap = nullptr;
  decltype(::FT_Get_Char_Index)* getCharIndex = nullptr;
  decltype(::FT_Set_Pixel_Sizes)* setPixelSizes = nullptr;
  decltype(::FT_Select_Size)* selectSize = nullptr;
  decltype(::FT_Load_Glyph)* loadGlyph = nullptr;
  decltype(::FT_Render_Glyph)* renderGlyph = nullptr;
  std::string error;
};

const FreeTypeApi& LoadFreeType() {
  static const FreeTypeApi api = [] {
    FreeTypeApi api;
    const SharedLibrary& library = OpenSharedLibrary("libfreetype.so.6");
    std::string& e = api.error;
    api.newLibrary = LibraryFunction<decltype(::FT_New_Library)>(library, "FT_New_Library", e);
    api.addDefaultModules =
        LibraryFunction<decltype(::FT_Add_Default_Modules)>(library, "FT_Add_Default_Modules", e);
    api.doneLibrary = LibraryFunction<decltype(::FT_Done_Library)>(library, "FT_Done_Library", e);
    api.newMemoryFace =
        LibraryFunction<decltype(::FT_New_Memory_Face)>(library, "FT_New_Memory_Face", e);
    api.doneFace = LibraryFunction<decltype(::FT_Done_Face)>(library, "FT_Done_Face", e);
    api.selectCharmap =
        LibraryFunction<decltype(::FT_Select_Charmap)>(library, "FT_Select_Charmap", e);
    api.setCharmap = LibraryFunction<decltype(::FT_Set_Charmap)>(library, "FT_Set_Charmap", e);
    api.getCharIndex =
        LibraryFunction<decltype(::FT_Get_Char_Index)>(library, "FT_Get_Char_Index", e);
    api.setPixelSizes =
        LibraryFunction<decltype(::FT_Set_Pixel_Sizes)>(library, "FT_Set_Pixel_Sizes", e);
    api.selectSize = LibraryFunction<decltype(::FT_Select_Size)>(library, "FT_Select_Size", e);
    api.loadGlyph = LibraryFunction<decltype(::FT_Load_Glyph)>(library, "FT_Load_Glyph", e);
    api.renderGlyph = LibraryFunction<decltype(::FT_Render_Glyph)>(library, "FT_Render_Glyph", e);
    return api;
  }();
  return api;
}

// Everything FreeType allocates for one font comes out of a fixed budget, so that a hostile
// font (a PCF whose gzip stream claims huge tables, say) fails with FT_Err_Out_Of_Memory
// instead of taking the machine's memory. Unifont, the largest font of the tests, needs less
// than 4 MB.
constexpr std::size_t kFreeTypeMemoryBudget = 8u * 1024 * 1024;
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

struct MemoryBudget {
  std::size_t used = 0;
};

std::size_t& BlockSize(void* userBlock) {
  return *reinterpret_cast<std::size_t*>(static_cast<char*>(userBlock) - kBlockHeader);
}

bool Affordable(const MemoryBudget& budget, long size) {
  return size > 0 && static_cast<std::size_t>(size) <= kFreeTypeMemoryBudget - budget.used;
}

void* BudgetAlloc(FT_Memory memory, long size) {
  auto& budget = *static_cast<MemoryBudget*>(memory->user);
  if (!Affordable(budget, size)) return nullptr;
  char* block = static_cast<char*>(std::malloc(kBlockHeader + static_cast<std::size_t>(size)));
  if (block == nullptr) return nullptr;
  budget.used += static_cast<std::size_t>(size);
  BlockSize(block + kBlockHeader) = static_cast<std::size_t>(size);
  return block + kBlockHeader;
}

void BudgetFree(FT_Memory memory, void* userBlock) {
  if (userBlock == nullptr) return;
  static_cast<MemoryBudget*>(memory->user)->used -= BlockSize(userBlock);
  std::free(static_cast<char*>(userBlock) - kBlockHeader);
}

void* BudgetRealloc(FT_Memory memory, long, long newSize, void* userBlock) {
  if (userBlock == nullptr) return BudgetAlloc(memory, newSize);
  auto& budget = *static_cast<MemoryBudget*>(memory->user);
  std::size_t oldSize = BlockSize(userBlock);
  budget.used -= oldSize;
  if (!Affordable(budget, newSize)) {
    budget.used += oldSize;
    return nullptr;
  }
  char* block = static_cast<char*>(std::realloc(static_cast<char*>(userBlock) - kBlockHeader,
                                                kBlockHeader + static_cast<std::size_t>(newSize)));
  if (block == nullptr) {
    budget.used += oldSize;
    return nullptr;
  }
  budget.used += static_cast<std::size_t>(newSize);
  BlockSize(block + kBlockHeader) = static_cast<std::size_t>(newSize);
  return block + kBlockHeader;
}

// One FreeType library and face over the font's bytes, released together.
struct OpenFace {
  const FreeTypeApi& api;
  MemoryBudget budget;
  FT_MemoryRec_ memory{&budget, BudgetAlloc, BudgetFree, BudgetRealloc};
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  explicit OpenFace(const FreeTypeApi& freeType) : api(freeType) {}
  ~OpenFace() {
    if (face != nullptr) api.doneFace(face);
    if (library != nullptr) api.doneLibrary(library);
  }
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;
};

std::string FreeTypeErrorText(FT_Error error) {
  switch (error) {
    case FT_Err_Unknown_File_Format:
      return "not a TrueType, OpenType or PCF font";
    case FT_Err_Out_Of_Memory:
      return "needs more memory than any font should";
    default:
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(error) & 0xFFu);
      return std::string("damaged or truncated font (FreeType error ") + code + ")";
  }
}

// Whether the bytes begin as one of the containers FreeType is given here: sfnt (TrueType,
// OpenType, OTB), a collection, WOFF, PCF or gzip. FreeType refuses a truncated font as an
// unknown format; the signature tells a damaged font from something else.
bool HasFontSignature(std::string_view bytes) {
  static constexpr std::string_view kSignatures[] = {{"\x00\x01\x00\x00", 4},
                                                     "OTTO",
                                                     "true",
                                                     "typ1",
                                                     "ttcf",
                                                     "wOFF",
                                                     "\x01"
                                                     "fcp",
                                                     "\x1f\x8b"};
  for (std::string_view signature : kSignatures)
    if (bytes.substr(0, signature.size()) == signature) return true;
  return false;
}

std::string OpenFontFace(std::string_view bytes, OpenFace& open) {
  const FreeTypeApi& api = open.api;
  if (FT_Error error = api.newLibrary(&open.memory, &open.library))
    return "FreeType cannot start: " + FreeTypeErrorText(error);
  api.addDefaultModules(open.library);
  FT_Error error = api.newMemoryFace(open.library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &open.face);
  if (error != 0) {
    open.face = nullptr;
    if (error == FT_Err_Unknown_File_Format && HasFontSignature(bytes))
      return "damaged or truncated font";
    return FreeTypeErrorText(error);
  }
  return {};
}

// How codes become the font's glyphs: through Unicode and the code page, or, in a font without
// a Unicode map, by the font's own numbers.
struct CharacterMap {
  bool unicode = false;
  CodePage codePage = CodePage::Cp437;
};

// The number the font knows code `code` by: the code itself in a font numbered by its own codes,
// which may have a glyph for code 0 like any other; in a Unicode map, 0 for no character.
FT_ULong CharacterCode(const CharacterMap& map, int code) {
  if (!map.unicode) return static_cast<FT_ULong>(code);
  if (code == 0) return 0;
  return CharacterOfCode(map.codePage, static_cast<std::uint8_t>(code));
}

// Whether the font can have a glyph for `code`: in a Unicode map character 0 is none.
bool HasCharacter(const CharacterMap& map, int code) {
  return !map.unicode || CharacterCode(map, code) != 0;
}

std::string ChooseCharacterMap(const FreeTypeApi& api, FT_Face face, CodePage codePage,
                               CharacterMap& map) {
  map.codePage = codePage;
  if (api.selectCharmap(face, FT_ENCODING_UNICODE) == 0) {
    map.unicode = true;
    return {};
  }
  if (face->num_charmaps < 1 || face->charmaps == nullptr) return "has no character map";
  if (api.setCharmap(face, face->charmaps[0]) != 0) return "its character map cannot be used";
  return {};
}

// The font's line at the chosen size in whole pixels: the ascender rounded up and the descender
// rounded down, as FreeType gives them for that size.
struct Line {
  long ascender = 0;
  long descender = 0;

  long Height() const { return ascender - descender; }
};

long FloorPixels(FT_Pos value) { return value >= 0 ? value / 64 : -((-value + 63) / 64); }
long CeilPixels(FT_Pos value) { return -FloorPixels(-value); }

Line LineAtSize(FT_Face face) {
  return {CeilPixels(face->size->metrics.ascender), FloorPixels(face->size->metrics.descender)};
}

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kCodeCount = 256;

// Codes 32 to 126 first: their advances decide whether a size fits, so a size that does not is
// given up before the rest are drawn.
std::vector<int> DrawingOrder() {
  std::vector<int> order;
  for (int code = kFirstPrintable; code <= kLastPrintable; ++code) order.push_back(code);
  for (int code = 0; code < kCodeCount; ++code)
    if (code < kFirstPrintable || code > kLastPrintable) order.push_back(code);
  return order;
}

// The font's 256 codes drawn at one size.
struct Drawing {
  BitmapFont font;
  long widestAdvance = 0;  // pixels, over the codes 32 to 126
  int cutGlyphs = 0;
  int missingCodes = 0;
  bool tooWide = false;  // an advance for 32 to 126 passed the limit; drawing stopped there
  std::string error;
};

Drawing DrawingError(std::string error) {
  Drawing drawing;
  drawing.error = std::move(error);
  return drawing;
}

// Choosing a size draws glyphs at several sizes; a hostile font could make each glyph huge or
// slow to load, so one font gets a fixed amount of work. DejaVu Sans, whose size search tries
// five sizes, loads under 1000 glyphs, and 256 glyphs at 255 pixels cover 17 million pixels.
constexpr long kMaxGlyphLoads = 16 * 256;
constexpr long long kMaxPixelsRendered = 1LL << 26;
constexpr std::string_view kTooMuchWork =
    "needs far more drawing than any font: damaged or hostile";

// One font being drawn: FreeType's face, how codes find its glyphs, the cell, and the work left.
struct Drawer {
  const FreeTypeApi& api;
  FT_Face face;
  CharacterMap map;
  const FreeTypeOptions& options;
  long glyphLoadsLeft = kMaxGlyphLoads;
  long long pixelsLeft = kMaxPixelsRendered;
};

// Loads a glyph for monochrome drawing; says what went wrong, or nothing.
std::string LoadGlyph(Drawer& drawer, FT_UInt index) {
  if (drawer.glyphLoadsLeft-- <= 0) return std::string(kTooMuchWork);
  if (FT_Error error = drawer.api.loadGlyph(drawer.face, index, FT_LOAD_TARGET_MONO))
    return FreeTypeErrorText(error);
  return {};
}

// Renders the loaded glyph unless it comes as a bitmap already, charging its area first.
std::string RenderGlyph(Drawer& drawer) {
  FT_GlyphSlot slot = drawer.face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_BITMAP) return {};
  auto pixels = [](FT_Pos extent) { return std::max<long long>(extent, 0) / 64 + 2; };
  drawer.pixelsLeft -= pixels(slot->metrics.width) * pixels(slot->metrics.height);
  if (drawer.pixelsLeft < 0) return std::string(kTooMuchWork);
  if (FT_Error error = drawer.api.renderGlyph(slot, FT_RENDER_MODE_MONO))
    return FreeTypeErrorText(error);
  return {};
}

long AdvancePixels(FT_GlyphSlot slot) { return (slot->advance.x + 32) / 64; }

bool BitmapIsUsable(const FT_Bitmap& bitmap) {
  if (bitmap.rows == 0 || bitmap.width == 0) return true;
  if (bitmap.buffer == nullptr) return false;
  unsigned long pitch = static_cast<unsigned long>(
      bitmap.pitch < 0 ? -static_cast<long>(bitmap.pitch) : bitmap.pitch);
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      return pitch >= (bitmap.width + 7u) / 8u;
    case FT_PIXEL_MODE_GRAY:
      return pitch >= bitmap.width;
    case FT_PIXEL_MODE_BGRA:
      return pitch >= 4ul * bitmap.width;
    default:
      return false;
  }
}

const unsigned char* BitmapRow(const FT_Bitmap& bitmap, unsigned row) {
  long pitch = bitmap.pitch;
  const unsigned char* top = bitmap.buffer;
  if (pitch < 0) top -= pitch * static_cast<long>(bitmap.rows - 1);
  return top + pitch * static_cast<long>(row);
}

// Grey and colour bitmaps (some fonts embed them) count as ink where they are at least half on.
bool PixelIsInk(const FT_Bitmap& bitmap, const unsigned char* row, unsigned column) {
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      return (row[column / 8] & ColumnBit(column)) != 0;
    case FT_PIXEL_MODE_GRAY:
      return row[column] >= 128;
    default:
      return row[4 * column + 3] >= 128;
  }
}

// Whether any pixel from column `from` up to `to` of a bitmap row is ink; blank bytes of a
// monochrome row are passed over whole.
bool RowHasInk(const FT_Bitmap& bitmap, const unsigned char* row, long from, long to) {
  for (long c = std::max(from, 0L); c < to; ++c) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && c % 8 == 0 && c + 8 <= to && row[c / 8] == 0) {
      c += 7;
      continue;
    }
    if (PixelIsInk(bitmap, row, static_cast<unsigned>(c))) return true;
  }
  return false;
}

// Places the glyph slot's bitmap in the cell with its top `ascender - bitmap_top` rows down and
// its left bearing from the first column; says whether any ink fell outside.
bool PlaceBitmap(FT_GlyphSlot slot, long ascender, int width, int height,
                 std::vector<std::uint8_t>& cell) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const long top = ascender - slot->bitmap_top;
  const long left = slot->bitmap_left;
  const long columns = bitmap.width;
  const long firstInside = std::clamp(-left, 0L, columns);  // bitmap columns inside the cell
  const long endInside = std::clamp(width - left, firstInside, columns);
  bool cut = false;
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const unsigned char* row = BitmapRow(bitmap, r);
    const long y = top + static_cast<long>(r);
    if (y < 0 || y >= height) {
      cut = cut || RowHasInk(bitmap, row, 0, columns);
      continue;
    }
    cut =
        cut || RowHasInk(bitmap, row, 0, firstInside) || RowHasInk(bitmap, row, endInside, columns);
    for (long c = firstInside; c < endInside; ++c) {
      if (!PixelIsInk(bitmap, row, static_cast<unsigned>(c))) continue;
      const long x = left + c;
      cell[static_cast<std::size_t>(y * RowBytes(width) + x / 8)] |= ColumnBit(x);
    }
  }
  return cut;
}

std::string GlyphError(int code, const std::string& why) {
  return "the glyph of code " + std::to_string(code) + " cannot be drawn: " + why;
}

// Draws every code at the face's current size. With `advanceLimit`, stops as soon as one of the
// codes 32 to 126 advances further.
Drawing DrawCodes(Drawer& drawer, std::optional<long> advanceLimit) {
  const FreeTypeOptions& options = drawer.options;
  Drawing drawing;
  drawing.font.width = options.width;
  drawing.font.height = options.height;
  const long ascender = LineAtSize(drawer.face).ascender;
  drawing.font.ascent = static_cast<int>(ascender);
  const std::size_t cellBytes =
      static_cast<std::size_t>(RowBytes(options.width)) * static_cast<std::size_t>(options.height);
  for (int code : DrawingOrder()) {
    std::vector<std::uint8_t>& cell = drawing.font.glyphs[static_cast<std::uint32_t>(code)];
    cell.assign(cellBytes, 0);
    if (!HasCharacter(drawer.map, code)) continue;
    FT_ULong character = CharacterCode(drawer.map, code);
    FT_UInt index = drawer.api.getCharIndex(drawer.face, character);
    if (index == 0) {
      ++drawing.missingCodes;
      continue;
    }
    if (std::string why = LoadGlyph(drawer, index); !why.empty())
      return DrawingError(GlyphError(code, why));
    FT_GlyphSlot slot = drawer.face->glyph;
    if (code >= kFirstPrintable && code <= kLastPrintable) {
      drawing.widestAdvance = std::max(drawing.widestAdvance, AdvancePixels(slot));
      if (advanceLimit && drawing.widestAdvance > *advanceLimit) {
        drawing.tooWide = true;
        return drawing;
      }
    }
    if (std::string why = RenderGlyph(drawer); !why.empty())
      return DrawingError(GlyphError(code, why));
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || !BitmapIsUsable(slot->bitmap))
      return DrawingError("the glyph of code " + std::to_string(code) +
                          " comes as a kind of bitmap that cannot be drawn in one bit");
    if (PlaceBitmap(slot, ascender, options.width, options.height, cell)) ++drawing.cutGlyphs;
  }
  return drawing;
}

// The widest advance of the codes 32 to 126 at the face's current size, or 0 when it has none
// of them.
long WidestAdvance(Drawer& drawer) {
  long widest = 0;
  for (int code = kFirstPrintable; code <= kLastPrintable; ++code) {
    FT_UInt index = drawer.api.getCharIndex(drawer.face, CharacterCode(drawer.map, code));
    if (index != 0 && LoadGlyph(drawer, index).empty())
      widest = std::max(widest, AdvancePixels(drawer.face->glyph));
  }
  return widest;
}

// A strike's pixel height is its ppem; a PCF without a pixel size gives only its height.
int StrikePixels(const FT_Bitmap_Size& strike) {
  return strike.y_ppem > 0 ? static_cast<int>((strike.y_ppem + 32) / 64) : strike.height;
}

constexpr int kMaxStrikesListed = 16;

// The strikes as advance width x pixel height ("6x12, 8x14, 8x16"), by what the glyphs really
// advance rather than the width a strike declares.
std::string StrikeList(Drawer& drawer) {
  FT_Face face = drawer.face;
  std::string list;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (i == kMaxStrikesListed) return list + ", ...";
    const FT_Bitmap_Size& strike = face->available_sizes[i];
    long advance = drawer.api.selectSize(face, i) == 0 ? WidestAdvance(drawer) : 0;
    if (advance == 0) advance = strike.width;
    if (!list.empty()) list += ", ";
    list += std::to_string(advance) + "x" + std::to_string(StrikePixels(strike));
  }
  return list;
}

bool LineFits(const Drawer& drawer) {
  return LineAtSize(drawer.face).Height() <= drawer.options.height;
}

// Of the font's strikes, from the tallest down, the first whose line fits the cell and whose
// glyphs for 32 to 126 advance no more than the cell is wide.
std::optional<Drawing> DrawTallestFittingStrike(Drawer& drawer) {
  FT_Face face = drawer.face;
  std::vector<int> strikes;
  for (int i = 0; i < face->num_fixed_sizes; ++i) strikes.push_back(i);
  std::stable_sort(strikes.begin(), strikes.end(), [face](int a, int b) {
    return StrikePixels(face->available_sizes[a]) > StrikePixels(face->available_sizes[b]);
  });
  for (int i : strikes) {
    if (drawer.api.selectSize(face, i) != 0 || !LineFits(drawer)) continue;
    Drawing drawing = DrawCodes(drawer, drawer.options.width);
    if (!drawing.tooWide) return drawing;
  }
  return std::nullopt;
}

// The largest whole pixel size, from the largest the font's line could possibly fit down, at
// which the line fits the cell and the codes 32 to 126 advance no more than the cell is wide.
std::optional<Drawing> DrawLargestFittingSize(Drawer& drawer) {
  FT_Face face = drawer.face;
  long size = kFreeTypeMaxSize;
  long emHeight = static_cast<long>(face->ascender) - static_cast<long>(face->descender);
  if (emHeight > 0 && face->units_per_EM > 0)
    size = std::min(size,
                    drawer.options.height * static_cast<long>(face->units_per_EM) / emHeight + 1);
  for (; size >= 1; --size) {
    auto pixels = static_cast<FT_UInt>(size);
    if (drawer.api.setPixelSizes(face, pixels, pixels) != 0 || !LineFits(drawer)) continue;
    Drawing drawing = DrawCodes(drawer, drawer.options.width);
    if (!drawing.tooWide) return drawing;
  }
  return std::nullopt;
}

std::string CellText(const FreeTypeOptions& options) {
  return std::to_string(options.width) + " x " + std::to_string(options.height);
}

// The strike of --size pixels, else the outlines at that size.
Drawing DrawAtGivenSize(Drawer& drawer, int size) {
  FT_Face face = drawer.face;
  for (int i = 0; i < face->num_fixed_sizes; ++i)
    if (StrikePixels(face->available_sizes[i]) == size) {
      if (FT_Error error = drawer.api.selectSize(face, i))
        return DrawingError(FreeTypeErrorText(error));
      return DrawCodes(drawer, std::nullopt);
    }
  if (!FT_IS_SCALABLE(face))
    return DrawingError("has no strike of " + std::to_string(size) + " pixels; its strikes are " +
                        StrikeList(drawer));
  auto pixels = static_cast<FT_UInt>(size);
  if (FT_Error error = drawer.api.setPixelSizes(face, pixels, pixels))
    return DrawingError(FreeTypeErrorText(error));
  return DrawCodes(drawer, std::nullopt);
}

Drawing DrawAtChosenSize(Drawer& drawer) {
  FT_Face face = drawer.face;
  if (face->num_fixed_sizes > 0 && face->available_sizes == nullptr)
    return DrawingError("damaged or truncated font");
  if (drawer.options.size) return DrawAtGivenSize(drawer, *drawer.options.size);
  if (face->num_fixed_sizes > 0) {
    if (auto drawing = DrawTallestFittingStrike(drawer)) return *drawing;
    if (!FT_IS_SCALABLE(face))
      return DrawingError("no strike fits an " + CellText(drawer.options) +
                          " cell; its strikes are " + StrikeList(drawer));
  }
  if (!FT_IS_SCALABLE(face)) return DrawingError("has neither outlines nor bitmap strikes");
  if (auto drawing = DrawLargestFittingSize(drawer)) return *drawing;
  return DrawingError("no size from 1 to " + std::to_string(kFreeTypeMaxSize) + " pixels fits an " +
                      CellText(drawer.options) + " cell");
}

std::string OptionsError(const FreeTypeOptions& options) {
  if (!IsGlyphSide(options.width))
    return "the width must be from 1 to " + std::to_string(kMaxGlyphSide) + " pixels";
  if (!IsGlyphSide(options.height))
    return "the height must be from 1 to " + std::to_string(kMaxGlyphSide) + " rows";
  if (options.size && (*options.size < 1 || *options.size > kFreeTypeMaxSize))
    return "the size must be a whole number of pixels from 1 to " +
           std::to_string(kFreeTypeMaxSize);
  return {};
}

int CodesWithCharacters(const CharacterMap& map) {
  int count = 0;
  for (int code = 0; code < kCodeCount; ++code) count += HasCharacter(map, code);
  return count;
}

std::string Counted(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::vector<std::string> DrawingNotices(const Drawing& drawing, const FreeTypeOptions& options) {
  std::vector<std::string> notices;
  if (drawing.cutGlyphs > 0)
    notices.push_back(Counted(drawing.cutGlyphs, "glyph had", "glyphs had") + " ink outside the " +
                      CellText(options) + " cell, which was cut off");
  if (drawing.missingCodes > 0)
    notices.push_back(Counted(drawing.missingCodes, "code is", "codes are") +
                      " blank: the font has no glyph for " +
                      (drawing.missingCodes == 1 ? "its character" : "their characters"));
  return notices;
}

}  // namespace

ReadResult ParseFreeTypeFont(std::string_view bytes, const FreeTypeOptions& options) {
  ReadResult result;
  result.error = OptionsError(options);
  if (!result.Ok()) return result;
  if (bytes.empty()) {
    result.error = "is empty";
    return result;
  }
  if (bytes.size() > kFreeTypeMaxFontBytes) {
    result.error =
        "more than " + std::to_string(kFreeTypeMaxFontBytes >> 20) + " MB, larger than any font";
    return result;
  }
  const FreeTypeApi& api = LoadFreeType();
  if (!api.error.empty()) {
    result.error = api.error;
    return result;
  }
  OpenFace open(api);
  result.error = OpenFontFace(bytes, open);
  if (!result.Ok()) return result;
  CharacterMap map;
  result.error = ChooseCharacterMap(api, open.face, options.codePage, map);
  if (!result.Ok()) return result;
  Drawer drawer{api, open.face, map, options};
  Drawing drawing = DrawAtChosenSize(drawer);
  if (drawing.error.empty() && drawing.missingCodes == CodesWithCharacters(map))
    drawing.error = "has a glyph for none of the 256 codes: damaged, or made for other characters";
  if (!drawing.error.empty()) {
    result.error = drawing.error;
    return result;
  }
  result.notices = DrawingNotices(drawing, options);
  result.font = std::move(drawing.font);
  return result;
}

}  // namespace kestrova
