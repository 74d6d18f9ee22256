/*
 * Reads X11 BDF text into a BitmapFont with a line-driven state machine, and writes a fitted font
 * back out as BDF. FeedBdf cuts each piece into lines and carries a split line in partLine.
 * ReadLine then hands each whole line to the reader for the current stage: ReadFontLine for the
 * header, ReadGlyphLine until BITMAP, and ReadBitmapLine until ENDCHAR. All of them share one
 * BdfReading, which holds the header values, the cell, the glyph in progress and the kept glyphs.
 * The first Failure moves the reading to Failed, and after that no line is read; FinishBdf turns
 * the reading into a ReadResult.
 */
#include "format/bdf_format.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "format/editor_font.h"

namespace kestrova {

namespace {

// Sizes and offsets beyond this are refused rather than believed; a cell is at most this wide
// and high, which bounds what a font can make this reader allocate.
constexpr long kLargestSize = 64;
// Bounds every offset and each BBX width and height, so a BITMAP row of the widest accepted glyph
// is at most 1000 / 4 = 250 hex digits.
constexpr long kLargestOffset = 1000;
// The highest Unicode code point. ENCODING may range from -1 up to it, though only codes 0 to 255
// are kept.
constexpr long kLargestEncoding = 0x10FFFF;

// A refusal not yet applied: the line it is charged to and why. Fail turns it into the reading's
// error.
struct Failure {
  std::size_t line;
  std::string message;
};

// The words of one line, as views into the text.
struct Words {
  std::vector<std::string_view> words;

  // An empty line has no keyword, which every caller takes as nothing to do.
  std::string_view Keyword() const { return words.empty() ? std::string_view() : words[0]; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits on runs of spaces and tabs only, so leading, trailing and repeated blanks give no empty
// words; "  BBX 8\t16 " gives BBX, 8 and 16. The views point into the line, so they live only as
// long as it does.
Words SplitWords(std::string_view line) {
  Words result;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (end > at) result.words.push_back(line.substr(at, end - at));
    at = end;
  }
  return result;
}

// The numbers after a keyword: exactly `count` of them, each from `low` to `high`.
class NumberReader {
 public:
  NumberReader(const Words& words, std::size_t line) : words_(words), line_(line) {}

  // Parses the first `count` words after the keyword into `numbers`, replacing what it held, and
  // passes over any extra words. A number is an optional sign followed by digits only, so "0x10",
  // "1e3" and "-" are refused.
  std::optional<Failure> Take(std::size_t count, std::vector<long>& numbers) const {
    std::string keyword(words_.Keyword());
    if (words_.words.size() < count + 1)
      return Failure{line_, keyword + " needs " + std::to_string(count) +
                                (count == 1 ? " number" : " numbers")};
    numbers.clear();
    for (std::size_t i = 1; i <= count; ++i) {
      std::string_view word = words_.words[i];
      bool negative = word.starts_with('-');
      std::string_view digits = word.substr(negative || word.starts_with('+') ? 1 : 0);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return Failure{line_, keyword + ": \"" + std::string(word) + "\" is not a number"};
      // Nine digits at most keeps std::stol within range even where long has 32 bits, so it cannot
      // throw; every limit checked later is far below this.
      if (digits.size() > 9)
        return Failure{line_, keyword + ": " + std::string(word) + " is too large"};
      long value = std::stol(std::string(digits));
      numbers.push_back(negative ? -value : value);
    }
    return std::nullopt;
  }

  // Inclusive range check, where `what` names the value in the message. A value below `low` that
  // is also below zero is reported as negative rather than too small.
  std::optional<Failure> Check(long value, long low, long high, std::string_view what) const {
    if (value < low)
      return Failure{line_, std::string(what) + " " + std::to_string(value) +
                                (value < 0 ? " is negative" : " is too small")};
    if (value > high)
      return Failure{line_, std::string(what) + " " + std::to_string(value) + " is too large"};
    return std::nullopt;
  }

 private:
  const Words& words_;
  std::size_t line_;
};

// The value of one hex digit in either case, or -1 for any other character so that the caller can
// refuse the row.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

using Stage = BdfReading::Stage;
using Box = BdfReading::Box;

// Fixes the cell once, at the first STARTCHAR or at ENDFONT; header lines after that no longer
// change it. Width and left edge always come from FONTBOUNDINGBOX. Height and baseline come from
// FONT_ASCENT + FONT_DESCENT when both are stated and sum above zero, and otherwise from the box:
// FONTBOUNDINGBOX 8 16 0 -4 gives an 8x16 cell with the baseline 16 + -4 = 12 rows from the top.
std::optional<Failure> ChooseCell(BdfReading& reading) {
  if (reading.cellChosen) return std::nullopt;
  if (!reading.fontBox)
    return Failure{reading.lineNumber, "no FONTBOUNDINGBOX before the first glyph"};
  const Box& fontBox = *reading.fontBox;
  BitmapFont& font = reading.font;
  font.width = static_cast<int>(fontBox.width);
  reading.cellLeft = static_cast<int>(fontBox.x);
  if (reading.ascent && reading.descent && *reading.ascent + *reading.descent > 0) {
    long height = *reading.ascent + *reading.descent;
    // Each property alone is at most kLargestSize, but their sum can reach twice that, so the sum
    // is checked again.
    if (height > kLargestSize)
      return Failure{reading.lineNumber,
                     "FONT_ASCENT + FONT_DESCENT " + std::to_string(height) + " is too large"};
    font.height = static_cast<int>(height);
    reading.cellAscent = static_cast<int>(*reading.ascent);
  } else {
    font.height = static_cast<int>(fontBox.height);
    reading.cellAscent = static_cast<int>(fontBox.height + fontBox.y);
  }
  // A stated ascent names the baseline for writers that place glyphs on it.
  if (reading.ascent) font.ascent = reading.cellAscent;
  reading.cellChosen = true;
  return std::nullopt;
}

// Resets every per-glyph field so that nothing of the previous glyph, such as its ENCODING or BBX,
// carries into this one. The name is empty when STARTCHAR has no word after it.
void StartGlyph(BdfReading& reading, const Words& words) {
  std::string name = words.words.size() > 1 ? std::string(words.words[1]) : "";
  reading.glyphName = "glyph \"" + name + "\" (line " + std::to_string(reading.lineNumber) + ")";
  reading.glyphLine = reading.lineNumber;
  reading.encoding.reset();
  reading.encodingLine = 0;
  reading.box.reset();
  reading.rows = nullptr;
  reading.bitmapRow = 0;
  reading.stage = Stage::GlyphHead;
}

// A line of the font's header, before, between and after the glyphs.
std::optional<Failure> ReadFontLine(BdfReading& reading, std::string_view line) {
  // Blank lines and COMMENT lines are skipped in every header stage, even before STARTFONT.
  // Keywords not handled below, such as SIZE, CHARS and other properties, are passed over. A
  // FONTBOUNDINGBOX or property stated again replaces the earlier value until the cell is chosen.
  Words words = SplitWords(line);
  std::string_view keyword = words.Keyword();
  if (keyword.empty() || keyword == "COMMENT") return std::nullopt;
  if (reading.stage == Stage::BeforeStart) {
    if (keyword != "STARTFONT") return Failure{reading.lineNumber, "not a BDF font (no STARTFONT)"};
    reading.stage = Stage::Font;
    return std::nullopt;
  }
  NumberReader numbers(words, reading.lineNumber);
  std::vector<long> values;
  if (keyword == "FONTBOUNDINGBOX") {
    if (auto failure = numbers.Take(4, values)) return failure;
    if (auto failure = numbers.Check(values[0], 1, kLargestSize, "FONTBOUNDINGBOX width"))
      return failure;
    if (auto failure = numbers.Check(values[1], 1, kLargestSize, "FONTBOUNDINGBOX height"))
      return failure;
    for (long offset : {values[2], values[3]})
      if (auto failure =
              numbers.Check(offset, -kLargestOffset, kLargestOffset, "FONTBOUNDINGBOX offset"))
        return failure;
    reading.fontBox = Box{values[0], values[1], values[2], values[3]};
  } else if (keyword == "FONT_ASCENT" || keyword == "FONT_DESCENT") {
    if (auto failure = numbers.Take(1, values)) return failure;
    // Both properties share the range 0 to kLargestSize, and the keyword picks which field is set.
    if (auto failure = numbers.Check(values[0], 0, kLargestSize, keyword)) return failure;
    (keyword == "FONT_ASCENT" ? reading.ascent : reading.descent) = values[0];
  } else if (keyword == "STARTCHAR") {
    if (auto failure = ChooseCell(reading)) return failure;
    StartGlyph(reading, words);
  } else if (keyword == "ENDFONT") {
    // A font with no glyphs still needs a cell, so ENDFONT chooses one too and fails when there
    // was no FONTBOUNDINGBOX.
    if (auto failure = ChooseCell(reading)) return failure;
    reading.stage = Stage::Ended;
  }
  return std::nullopt;
}

// Counts a glyph that is left out, or makes room in the font for one that is kept.
std::optional<Failure> StartBitmap(BdfReading& reading) {
  // Only called at BITMAP after an ENCODING was seen, so the optional holds a value. The stage
  // moves to Bitmap even for glyphs left out, so their rows are still checked and counted while
  // rows stays null.
  long encoding = *reading.encoding;
  reading.stage = Stage::Bitmap;
  if (encoding > 255) {
    ++reading.beyond255;
    return std::nullopt;
  }
  if (encoding < 0) {
    ++reading.unencoded;
    return std::nullopt;
  }
  auto code = static_cast<std::uint32_t>(encoding);
  // Two glyphs on one code in 0 to 255 refuse the whole font. The message points at the repeating
  // ENCODING line and at the first glyph's STARTCHAR line.
  if (auto earlier = reading.encodingLines.find(code); earlier != reading.encodingLines.end())
    return Failure{reading.encodingLine, reading.glyphName + " repeats ENCODING " +
                                             std::to_string(code) + " of the glyph of line " +
                                             std::to_string(earlier->second) +
                                             "; either could be meant, so neither is taken"};
  reading.encodingLines[code] = reading.glyphLine;
  // The pointer into the map stays valid while later glyphs are inserted, since std::map does not
  // move its elements. The glyph starts as a blank cell of height rows of RowBytes(width) bytes.
  reading.rows = &reading.font.glyphs[code];
  reading.rows->assign(static_cast<std::size_t>(reading.font.height) *
                           static_cast<std::size_t>(RowBytes(reading.font.width)),
                       0);
  return std::nullopt;
}

// A line of a glyph before its BITMAP.
std::optional<Failure> ReadGlyphLine(BdfReading& reading, std::string_view line) {
  // Lines other than ENCODING, BBX, BITMAP and the three that end a glyph too early are passed
  // over, SWIDTH and DWIDTH among them. A later ENCODING or BBX in the same glyph replaces the
  // earlier one.
  Words words = SplitWords(line);
  std::string_view keyword = words.Keyword();
  NumberReader numbers(words, reading.lineNumber);
  std::vector<long> values;
  if (keyword == "ENCODING") {
    if (auto failure = numbers.Take(1, values)) return failure;
    if (auto failure = numbers.Check(values[0], -1, kLargestEncoding, "ENCODING")) return failure;
    reading.encoding = values[0];
    reading.encodingLine = reading.lineNumber;
  } else if (keyword == "BBX") {
    if (auto failure = numbers.Take(4, values)) return failure;
    // BBX width and height are bounded by kLargestOffset, not kLargestSize, so a glyph's box may
    // be larger than the cell as long as its ink lands inside the cell.
    if (auto failure = numbers.Check(values[0], 0, kLargestOffset, "BBX width")) return failure;
    if (auto failure = numbers.Check(values[1], 0, kLargestOffset, "BBX height")) return failure;
    for (long offset : {values[2], values[3]})
      if (auto failure = numbers.Check(offset, -kLargestOffset, kLargestOffset, "BBX offset"))
        return failure;
    reading.box = Box{values[0], values[1], values[2], values[3]};
  } else if (keyword == "BITMAP") {
    if (!reading.encoding)
      return Failure{reading.lineNumber, reading.glyphName + " has no ENCODING"};
    if (!reading.box) return Failure{reading.lineNumber, reading.glyphName + " has no BBX"};
    return StartBitmap(reading);
  } else if (keyword == "STARTCHAR" || keyword == "ENDFONT" || keyword == "ENDCHAR") {
    return Failure{reading.lineNumber, reading.glyphName + " has no BITMAP"};
  }
  return std::nullopt;
}

// One row of hex digits, its ink placed in the cell when the glyph is kept.
std::optional<Failure> ReadBitmapRow(BdfReading& reading, std::string_view line) {
  // Each hex digit holds four pixels, with the first in its high bit. A row needs an even number
  // of digits, enough to cover the BBX width; bits past the width are padding and are ignored.
  const Box& box = *reading.box;
  const BitmapFont& font = reading.font;
  const std::string& glyphName = reading.glyphName;
  if (line.size() % 2 != 0 || static_cast<long>(line.size()) * 4 < box.width)
    return Failure{reading.lineNumber, glyphName + ": a BITMAP row of " +
                                           std::to_string(box.width) + " pixels needs " +
                                           std::to_string((box.width + 7) / 8 * 2) + " hex digits"};
  // The glyph's top row sits box.y + box.height above the baseline, and the baseline is cellAscent
  // rows down. With cellAscent 12 and BBX 5 7 1 0, the first row lands on cell row 5, and its
  // columns start at 1 - cellLeft.
  long cellRow = reading.cellAscent - (box.y + box.height) + reading.bitmapRow;
  long firstColumn = box.x - reading.cellLeft;
  // Every digit is checked even for a glyph left out, so a bad row refuses the font whether or not
  // the glyph is kept.
  for (long column = 0; column < static_cast<long>(line.size()) * 4; ++column) {
    int digit = HexDigit(line[static_cast<std::size_t>(column / 4)]);
    if (digit < 0)
      return Failure{reading.lineNumber,
                     glyphName + ": \"" + std::string(line) + "\" is not a row of hex digits"};
    bool ink = (digit >> (3 - column % 4) & 1) != 0;
    // Only set pixels within the width of a kept glyph are placed. Blank pixels may lie outside
    // the cell freely.
    if (!ink || column >= box.width || reading.rows == nullptr) continue;
    long cellColumn = firstColumn + column;
    // Ink outside the cell refuses the font rather than being clipped.
    if (cellRow < 0 || cellRow >= font.height || cellColumn < 0 || cellColumn >= font.width)
      return Failure{reading.lineNumber, glyphName + " (ENCODING " +
                                             std::to_string(*reading.encoding) +
                                             ") does not fit the " + std::to_string(font.width) +
                                             "x" + std::to_string(font.height) + " cell"};
    std::size_t offset =
        static_cast<std::size_t>(cellRow) * static_cast<std::size_t>(RowBytes(font.width)) +
        static_cast<std::size_t>(cellColumn / 8);
    (*reading.rows)[offset] |= ColumnBit(cellColumn);
  }
  ++reading.bitmapRow;
  return std::nullopt;
}

// A line between BITMAP and ENDCHAR.
std::optional<Failure> ReadBitmapLine(BdfReading& reading, std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  // Blanks around the line are trimmed first, so both the keyword tests and the hex row see it
  // without indentation.
  const std::string& glyphName = reading.glyphName;
  long height = reading.box->height;
  if (line == "ENDCHAR") {
    // The row count must match the BBX height exactly. With BBX height 7, six rows fail here at
    // ENDCHAR, and an eighth row fails at that row.
    if (reading.bitmapRow != height)
      return Failure{reading.lineNumber, glyphName + " has " + std::to_string(reading.bitmapRow) +
                                             " BITMAP rows where its BBX says " +
                                             std::to_string(height)};
    reading.stage = Stage::Font;
    return std::nullopt;
  }
  // Only these two are taken as a missing ENDCHAR; any other line is read as a bitmap row.
  if (line == "ENDFONT" || line.starts_with("STARTCHAR"))
    return Failure{reading.lineNumber, glyphName + " has no ENDCHAR"};
  if (reading.bitmapRow == height)
    return Failure{reading.lineNumber, glyphName + " has more BITMAP rows than its BBX height " +
                                           std::to_string(height)};
  return ReadBitmapRow(reading, line);
}

// Drops the partial font and the pointer into it, so a failed reading never yields half a font.
// The message takes the form "line N: why".
void Fail(BdfReading& reading, const Failure& failure) {
  reading.stage = Stage::Failed;
  reading.error = "line " + std::to_string(failure.line) + ": " + failure.message;
  reading.font = BitmapFont{};
  reading.encodingLines.clear();
  reading.rows = nullptr;
}

// One whole line, without its line end.
void ReadLine(BdfReading& reading, std::string_view line) {
  // The line is counted before it is read, so lineNumber is this line's 1-based number while it is
  // handled. A trailing carriage return is cut so that CRLF text reads like LF text.
  ++reading.lineNumber;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::optional<Failure> failure;
  switch (reading.stage) {
    case Stage::BeforeStart:
    case Stage::Font:
      failure = ReadFontLine(reading, line);
      break;
    case Stage::GlyphHead:
      failure = ReadGlyphLine(reading, line);
      break;
    case Stage::Bitmap:
      failure = ReadBitmapLine(reading, line);
      break;
    case Stage::Ended:
    case Stage::Failed:
      break;
  }
  if (failure) Fail(reading, *failure);
}

// True while more text could still change the result.
bool Reading(const BdfReading& reading) {
  return reading.stage != Stage::Ended && reading.stage != Stage::Failed;
}

std::string LineTooLong() {
  return "longer than " + std::to_string(kMaxBdfLineBytes) +
         " bytes, the longest line that is read";
}

std::string TextTooLong() {
  return "the text goes on past " + std::to_string(kMaxBdfTextBytes >> 20) +
         " MiB without ENDFONT, the most that is read";
}

// Where the text ends without ENDFONT: on the line after the last.
Failure EndedEarly(const BdfReading& reading) {
  // One past the last counted line, where the missing text would have been.
  std::size_t line = reading.lineNumber + 1;
  switch (reading.stage) {
    case Stage::BeforeStart:
      return Failure{line, "not a BDF font (no STARTFONT)"};
    case Stage::GlyphHead:
    case Stage::Bitmap:
      return Failure{line, "the text ends inside " + reading.glyphName + ": no ENDCHAR"};
    default:
      return Failure{line, "the text ends before ENDFONT"};
  }
}

std::string Hex(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace

bool FeedBdf(BdfReading& reading, std::string_view piece) {
  while (Reading(reading) && !piece.empty()) {
    std::size_t end = piece.find('\n');
    std::string_view part = piece.substr(0, end);
    std::size_t taken = end == std::string_view::npos ? piece.size() : end + 1;
    if (reading.partLine.size() + part.size() > kMaxBdfLineBytes) {
      Fail(reading, Failure{reading.lineNumber + 1, LineTooLong()});
      break;
    }
    // textBytes counts newlines too, so this limit applies to the raw text fed in.
    if (reading.textBytes + taken > kMaxBdfTextBytes) {
      Fail(reading, Failure{reading.lineNumber + 1, TextTooLong()});
      break;
    }
    reading.textBytes += taken;
    piece.remove_prefix(taken);
    if (end == std::string_view::npos) {
      reading.partLine.append(part);
    } else if (reading.partLine.empty()) {
      ReadLine(reading, part);
    } else {
      reading.partLine.append(part);
      ReadLine(reading, reading.partLine);
      reading.partLine.clear();
    }
  }
  return Reading(reading);
}

ReadResult FinishBdf(BdfReading& reading) {
  // Text that ends without a newline leaves its last line in partLine, and it is read here before
  // checking that ENDFONT was reached.
  if (Reading(reading) && !reading.partLine.empty()) {
    ReadLine(reading, reading.partLine);
    reading.partLine.clear();
  }
  if (Reading(reading)) Fail(reading, EndedEarly(reading));
  ReadResult result;
  if (reading.stage == Stage::Failed) {
    result.error = reading.error;
    return result;
  }
  result.font = std::move(reading.font);
  // Only a reading that reached ENDFONT gets this far. The counts of glyphs left out become
  // notices next to the font.
  if (reading.beyond255 > 0) result.notices.push_back(CodesLeftOutNotice(reading.beyond255));
  if (reading.unencoded > 0)
    result.notices.push_back(std::to_string(reading.unencoded) +
                             (reading.unencoded == 1 ? " glyph" : " glyphs") +
                             " without an encoding (ENCODING -1) left out");
  return result;
}

ReadResult ParseBdf(std::string_view text) {
  BdfReading reading;
  FeedBdf(reading, text);
  return FinishBdf(reading);
}

// Writes every glyph as a full cell, with one box shared by FONTBOUNDINGBOX and each BBX. The
// baseline is placed a quarter of the height, rounded down, above the bottom: an 8x16 font gets
// descent 4, ascent 12 and the box "8 16 0 -4".
std::string FormatBdf(const BitmapFont& fitted) {
  int height = fitted.height;
  int descent = height / 4;
  int ascent = height - descent;
  std::string size = std::to_string(fitted.width) + " " + std::to_string(height) + " 0 " +
                     std::to_string(-descent);
  std::string text = "STARTFONT 2.1\n";
  text += "COMMENT Written by Kestrova " KESTROVA_VERSION "; codes are code page 437\n";
  text += "FONT -Kestrova-Fixed-Medium-R-Normal--" + std::to_string(height) + "-" +
          std::to_string(height * 10) + "-72-72-C-" + std::to_string(fitted.width * 10) +
          "-IBM-CP437\n";
  text += "SIZE " + std::to_string(height) + " 72 72\n";
  text += "FONTBOUNDINGBOX " + size + "\n";
  text += "STARTPROPERTIES 3\n";
  text += "FONT_ASCENT " + std::to_string(ascent) + "\n";
  text += "FONT_DESCENT " + std::to_string(descent) + "\n";
  text += "SPACING \"C\"\n";
  text += "ENDPROPERTIES\n";
  text += "CHARS " + std::to_string(fitted.glyphs.size()) + "\n";
  // The scalable width of a cell in thousandths of the point size, which at 72 dpi is the
  // height in pixels.
  std::string scalableWidth = std::to_string(fitted.width * 1000 / height);
  // For an 8x16 cell SWIDTH is 8 * 1000 / 16 = 500. The map keeps its codes ascending, so glyphs
  // are written in code order.
  for (const auto& [code, rows] : fitted.glyphs) {
    text += "STARTCHAR C" + std::to_string(code) + "\n";
    text += "ENCODING " + std::to_string(code) + "\n";
    text += "SWIDTH " + scalableWidth + " 0\n";
    text += "DWIDTH " + std::to_string(fitted.width) + " 0\n";
    text += "BBX " + size + "\n";
    text += "BITMAP\n";
    std::size_t rowBytes = static_cast<std::size_t>(RowBytes(fitted.width));
    // Only whole rows are written. Each byte becomes two uppercase hex digits, which keeps the
    // reader's order of leftmost pixel in the high bit.
    for (std::size_t offset = 0; offset + rowBytes <= rows.size(); offset += rowBytes) {
      for (std::size_t i = 0; i < rowBytes; ++i) text += Hex(rows[offset + i]);
      text += '\n';
    }
    text += "ENDCHAR\n";
  }
  text += "ENDFONT\n";
  return text;
}

}  // namespace kestrova
