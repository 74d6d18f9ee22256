#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/bitmap_font.h"

namespace kestrova {

// BDF is text of a dozen lines a glyph, so a font that covers much of Unicode runs to megabytes
// (Unifont's is about 10 MB) though only its codes 0 to 255 are kept. The reader takes it a
// line at a time and holds only the kept glyphs, so its memory does not grow with the text.
// These bound the work a hostile text can make it do: no BDF line comes near the first (a row
// of the widest box read is 250 hex digits), and the second is far more than any real font.
inline constexpr std::size_t kMaxBdfLineBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxBdfTextBytes = std::size_t{128} << 20;

// A BDF font being read: the text is fed to it in pieces as they come (a line may be split
// between pieces), and each whole line moves it on.
struct BdfReading {
  enum class Stage { BeforeStart, Font, GlyphHead, Bitmap, Ended, Failed };
  struct Box {
    long width = 0;
    long height = 0;
    long x = 0;
    long y = 0;
  };

  Stage stage = Stage::BeforeStart;
  std::string partLine;  // the start of a line whose end has not come yet
  std::size_t textBytes = 0;
  std::size_t lineNumber = 0;
  std::string error;  // "line N: why", once Failed

  // The font's header, and the cell chosen from it at the first glyph.
  std::optional<Box> fontBox;
  std::optional<long> ascent;
  std::optional<long> descent;
  bool cellChosen = false;
  int cellAscent = 0;  // rows above the baseline
  int cellLeft = 0;    // the x of the cell's first column, relative to a glyph's origin

  // The glyph being read.
  std::string glyphName;  // "glyph \"NAME\" (line N)", for messages
  std::size_t glyphLine = 0;
  std::optional<long> encoding;
  std::size_t encodingLine = 0;
  std::optional<Box> box;
  std::vector<std::uint8_t>* rows = nullptr;  // where its ink goes, when it is kept
  long bitmapRow = 0;

  BitmapFont font;                                     // the kept glyphs, codes 0 to 255
  std::map<std::uint32_t, std::size_t> encodingLines;  // the STARTCHAR line of each kept code
  std::size_t beyond255 = 0;
  std::size_t unencoded = 0;
};

// X11's Bitmap Distribution Format. Reading places each glyph by its ENCODING in the font's
// cell, as X11 draws it: the cell is FONTBOUNDINGBOX wide and FONT_ASCENT + FONT_DESCENT high
// (the bounding box's height without them), the baseline FONT_ASCENT rows from the top, and
// each glyph's BBX offsets are taken from the origin on the baseline. Glyphs without an encoding
// and codes beyond 255 are counted and left out. Errors name the line.
//
// FeedBdf takes the next piece of the text; it returns false once it needs no more (the font
// ended at ENDFONT or was refused), and what follows is not read. FinishBdf, after the last
// piece, gives the font or the error.
bool FeedBdf(BdfReading& reading, std::string_view piece);
ReadResult FinishBdf(BdfReading& reading);

// The whole text at once.
ReadResult ParseBdf(std::string_view text);

// A BDF 2.1 font of the fitted font, every glyph as a full cell with ENCODING = code.
std::string FormatBdf(const BitmapFont& fitted);

}  // namespace kestrova
