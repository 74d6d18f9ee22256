#include "format/include_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "font/glyph_shape.h"
#include "format/editor_font.h"

namespace kestrova {

namespace {

constexpr std::size_t kFieldWidth = 20;
constexpr std::string_view kTitle =
    "; Font created with Kestrova v" KESTROVA_VERSION " by Kestrova contributors\n";
constexpr std::string_view kKeyword = "fcb       ";

// "fcb" and 7 spaces, the value in its field and "; ": what a row line holds before its picture.
constexpr std::size_t kRowHeadWidth = kKeyword.size() + kFieldWidth + 2;
// The head, the picture of one byte and the line end.
constexpr std::size_t kByteTailWidth = kRowHeadWidth + kPixelsPerByte + 1;

using Label = std::array<char, kFieldWidth>;
using ByteTail = std::array<char, kByteTailWidth>;
using ByteLine = std::array<char, kFieldWidth + kByteTailWidth>;

struct Decimal {
  std::array<char, 3> digits;
  std::size_t size;
};

// Every line of the file is put together from these, made once, so that a save costs little
// more than the write of its bytes.
struct ExportPieces {
  std::string header;
  std::string trailer;
  std::array<std::string, kEditorCodeCount> commentLines;  // with the empty line after it
  std::size_t commentBytes = 0;
  std::array<Label, kEditorCodeCount> labels;
  Label blankLabel;
  std::array<ByteTail, kEditorCodeCount> byteTails;            // indexed by the row's byte
  std::array<ByteLine, kEditorCodeCount> unlabelledByteLines;  // indexed by the row's byte
  std::array<Decimal, kEditorCodeCount> decimals;              // indexed by the byte
};

std::string CommentLine(int code) {
  std::string line = "          ; ASCII code " + std::to_string(code);
  if (code >= 32) {
    line += " [";
    line += static_cast<char>(code);
    line += ']';
  }
  return line + "\n\n";
}

template <std::size_t N>
std::array<char, N> Fixed(const std::string& text) {
  std::array<char, N> fixed{};
  std::copy_n(text.begin(), N, fixed.begin());
  return fixed;
}

ExportPieces MakePieces() {
  ExportPieces pieces;
  std::string rule = PadRight(";", 80, '-') + '\n';
  pieces.header = rule + std::string(kTitle) + rule + '\n';
  pieces.trailer = PadRight("FONT_WIDTH", kFieldWidth, ' ') + "equ       *-ASCII_0/256\n" +
                   std::string(kFieldWidth, ' ') + "#Message  FONT_WIDTH = {FONT_WIDTH}\n";
  pieces.blankLabel = Fixed<kFieldWidth>(std::string(kFieldWidth, ' '));
  for (int code = 0; code < kEditorCodeCount; ++code) {
    auto index = static_cast<std::size_t>(code);
    pieces.commentLines[index] = CommentLine(code);
    pieces.commentBytes += pieces.commentLines[index].size();
    pieces.labels[index] =
        Fixed<kFieldWidth>(PadRight("ASCII_" + std::to_string(code), kFieldWidth, ' '));
    std::string decimal = std::to_string(code);
    pieces.decimals[index].size = decimal.size();
    std::copy(decimal.begin(), decimal.end(), pieces.decimals[index].digits.begin());
    std::string byteTail = std::string(kKeyword) + PadRight(decimal, kFieldWidth, ' ') + "; " +
                           PixelPicture(static_cast<std::uint8_t>(code)) + '\n';
    pieces.byteTails[index] = Fixed<kByteTailWidth>(byteTail);
    pieces.unlabelledByteLines[index] =
        Fixed<kFieldWidth + kByteTailWidth>(std::string(kFieldWidth, ' ') + byteTail);
  }
  return pieces;
}

const ExportPieces& Pieces() {
  static const ExportPieces pieces = MakePieces();
  return pieces;
}

// A piece whose size is known at compile time copies in a few moves.
template <std::size_t N>
char* Put(char* out, const std::array<char, N>& piece) {
  std::memcpy(out, piece.data(), N);
  return out + N;
}

char* Put(char* out, std::string_view piece) {
  std::memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}

std::size_t RowLineWidth(int pixels) {
  return kFieldWidth + kRowHeadWidth + static_cast<std::size_t>(pixels) + 1;
}

// The row line after its label: the keyword, the bytes in decimal joined by "," in their
// field, and the picture of `pixels` pixels. A row of one byte is its ready-made tail, or the
// start of it.
char* PutRow(char* out, const ExportPieces& pieces, const std::uint8_t* row, int pixels) {
  if (pixels == kPixelsPerByte) return Put(out, pieces.byteTails[row[0]]);
  if (pixels < kPixelsPerByte) {
    std::size_t start = kRowHeadWidth + static_cast<std::size_t>(pixels);
    std::memcpy(out, pieces.byteTails[row[0]].data(), start);
    out[start] = '\n';
    return out + start + 1;
  }
  int rowBytes = RowBytes(pixels);
  out = Put(out, kKeyword);
  char* field = out;
  for (int k = 0; k < rowBytes; ++k) {
    if (k > 0) *out++ = ',';
    const Decimal& decimal = pieces.decimals[row[k]];
    out = Put(out, std::string_view(decimal.digits.data(), decimal.size));
  }
  std::memset(out, ' ', kFieldWidth - static_cast<std::size_t>(out - field));
  out = field + kFieldWidth;
  *out++ = ';';
  *out++ = ' ';
  for (int k = 0; k < rowBytes; ++k) {
    auto shown = static_cast<std::size_t>(std::min(kPixelsPerByte, pixels - k * kPixelsPerByte));
    std::memcpy(out, pieces.byteTails[row[k]].data() + kRowHeadWidth, shown);
    out += shown;
  }
  *out++ = '\n';
  return out;
}

std::size_t IncludeTextSize(const ExportPieces& pieces, int rowsPerBlock, int pixels) {
  std::size_t rowLines = kEditorCodeCount * static_cast<std::size_t>(rowsPerBlock);
  return pieces.header.size() + pieces.commentBytes + kEditorCodeCount +
         rowLines * RowLineWidth(pixels) + pieces.trailer.size();
}

// The block of one code: its comment line and the empty line after it, the `rows` rows of
// `pixels` pixels held in `glyph`, and the closing empty line. Rows of 8 pixels, which every
// save of the editor writes, are whole ready-made lines.
char* PutBlock(char* out, const ExportPieces& pieces, const std::uint8_t* glyph, std::size_t code,
               int rows, int pixels) {
  out = Put(out, pieces.commentLines[code]);
  if (pixels == kPixelsPerByte) {
    for (int row = 0; row < rows; ++row)
      out = row == 0 ? Put(Put(out, pieces.labels[code]), pieces.byteTails[glyph[0]])
                     : Put(out, pieces.unlabelledByteLines[glyph[row]]);
  } else {
    auto rowBytes = static_cast<std::size_t>(RowBytes(pixels));
    for (int row = 0; row < rows; ++row) {
      out = Put(out, row == 0 ? pieces.labels[code] : pieces.blankLabel);
      out = PutRow(out, pieces, glyph + static_cast<std::size_t>(row) * rowBytes, pixels);
    }
  }
  *out++ = '\n';
  return out;
}

// Byte p of kSpread[v] is 1 when pixel p of the byte v, counted from the left, is set: eight
// rows shifted into it one bit apart give the eight columns' bytes at once.
constexpr std::array<std::uint64_t, 256> MakeSpread() {
  std::array<std::uint64_t, 256> spread{};
  for (unsigned value = 0; value < 256; ++value)
    for (unsigned pixel = 0; pixel < 8; ++pixel)
      if ((value & (0x80u >> pixel)) != 0) spread[value] |= std::uint64_t{1} << (8 * pixel);
  return spread;
}

constexpr std::array<std::uint64_t, 256> kSpread = MakeSpread();

// The bytes of the 8 pixel columns of one byte of `rows` rows from `row` on, `rowBytes` apart,
// the first row in bit 0. A whole page is spelt out, as the shifts then cost nothing.
std::uint64_t ColumnBytes(const std::uint8_t* row, std::size_t rowBytes, int rows) {
  std::uint64_t columns = 0;
  if (rows == kPixelsPerByte) {
    for (std::size_t bit = 0; bit < kPixelsPerByte; ++bit)
      columns |= kSpread[row[bit * rowBytes]] << bit;
    return columns;
  }
  for (int bit = 0; bit < rows; ++bit, row += rowBytes) columns |= kSpread[*row] << bit;
  return columns;
}

// Every bit set in some row of some glyph, by its place in the row. Most fonts use every column
// within their first glyphs, so the scan ends as soon as nothing more can be found.
std::array<std::uint8_t, RowBytes(kMaxGlyphSide)> UsedBits(std::span<const std::uint8_t> table,
                                                           int width, int height) {
  std::array<std::uint8_t, RowBytes(kMaxGlyphSide)> used{};
  std::array<std::uint8_t, RowBytes(kMaxGlyphSide)> all{};
  auto rowBytes = static_cast<std::size_t>(RowBytes(width));
  for (int column = 0; column < width; ++column)
    all[static_cast<std::size_t>(column / kPixelsPerByte)] |= ColumnBit(column);
  std::size_t glyphBytes = GlyphBytes(width, height);
  for (std::size_t glyph = 0; glyph + glyphBytes <= table.size() && used != all;
       glyph += glyphBytes)
    for (std::size_t k = 0; k < rowBytes; ++k)
      for (std::size_t offset = glyph + k; offset < glyph + glyphBytes; offset += rowBytes)
        used[k] |= table[offset];
  return used;
}

// One line of an include file split into what the parser asks of it.
struct IncludeLine {
  std::string_view label;    // the word that starts in column 1, if any
  std::string_view keyword;  // the first word after the label
  std::string_view operand;  // the bytes after the keyword, blanks around their commas kept
  std::string_view comment;  // the text after ";", spaces skipped
  bool moreWords = false;    // words after the operand, which no row line has
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// The bytes "1,2", also spelt "1, 2" by hand: the operand ends at the first blank that has no
// "," on either side of it.
std::string_view NextOperand(std::string_view& rest) {
  rest = TrimBlanks(rest);
  std::size_t end = 0;
  while (end < rest.size()) {
    if (!IsBlank(rest[end])) {
      ++end;
      continue;
    }
    std::size_t next = end;
    while (next < rest.size() && IsBlank(rest[next])) ++next;
    bool joined = rest[end - 1] == ',' || (next < rest.size() && rest[next] == ',');
    if (!joined) break;
    end = next;
  }
  std::string_view operand = rest.substr(0, end);
  rest.remove_prefix(end);
  return operand;
}

IncludeLine SplitIncludeLine(std::string_view line) {
  IncludeLine parts;
  std::size_t semicolon = line.find(';');
  if (semicolon != std::string_view::npos) {
    parts.comment = line.substr(semicolon + 1);
    while (!parts.comment.empty() && IsBlank(parts.comment.front())) parts.comment.remove_prefix(1);
    line = line.substr(0, semicolon);
  }
  if (!line.empty() && !IsBlank(line.front())) parts.label = NextWord(line);
  parts.keyword = NextWord(line);
  parts.operand = NextOperand(line);
  parts.moreWords = !NextWord(line).empty();
  return parts;
}

// A decimal number from 0 to `maximum`, or -1.
int DecimalUpTo(std::string_view digits, int maximum) {
  if (digits.empty() || digits.size() > 3) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= maximum ? value : -1;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                   [](char a, char b) { return (a | 0x20) == b; });
}

// The picture that starts the comment: "@" and "." up to a blank or the end. Empty when the
// comment starts with anything else, so that a note is not taken for pixels.
std::string_view PictureOf(std::string_view comment) {
  std::size_t end = comment.find_first_not_of("@.");
  if (end == std::string_view::npos) return comment;
  return IsBlank(comment[end]) ? comment.substr(0, end) : std::string_view();
}

std::string AtLine(std::size_t lineNumber, const std::string& message) {
  return "line " + std::to_string(lineNumber) + ": " + message;
}

std::string Counted(std::size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

std::string JoinedDecimals(std::span<const std::uint8_t> bytes) {
  std::string joined;
  for (std::uint8_t byte : bytes) joined += (joined.empty() ? "" : ",") + std::to_string(byte);
  return joined;
}

// The bytes of one row line, "" and the bytes on success, else the error.
std::string ReadRowBytes(std::string_view operand, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  while (true) {
    std::size_t comma = operand.find(',');
    std::string_view piece = TrimBlanks(operand.substr(0, comma));
    int value = DecimalUpTo(piece, 255);
    if (value < 0) return "\"" + std::string(piece) + "\" is not a byte (0 to 255 in decimal)";
    if (bytes.size() == static_cast<std::size_t>(RowBytes(kMaxGlyphSide)))
      return "more than " + Counted(bytes.size(), "byte") + " in a row (" +
             std::to_string(kMaxGlyphSide) + " pixels)";
    bytes.push_back(static_cast<std::uint8_t>(value));
    if (comma == std::string_view::npos) return {};
    operand.remove_prefix(comma + 1);
  }
}

// Whether the picture shows exactly these bytes, the bits past its last pixel clear.
bool PictureShows(std::string_view picture, std::span<const std::uint8_t> bytes) {
  if (picture.size() > static_cast<std::size_t>(kMaxGlyphSide)) return false;
  int width = static_cast<int>(picture.size());
  if (static_cast<std::size_t>(RowBytes(width)) != bytes.size()) return false;
  return RowPicture(bytes, static_cast<int>(bytes.size()) * kPixelsPerByte) ==
         std::string(picture) + std::string(bytes.size() * kPixelsPerByte - picture.size(), '.');
}

// Clears the bits past the last pixel of every row, which rows without a picture may set.
void ClearPastWidth(BitmapFont& font) {
  auto rowBytes = static_cast<std::size_t>(RowBytes(font.width));
  int pixelsInLastByte = font.width - (static_cast<int>(rowBytes) - 1) * kPixelsPerByte;
  auto kept = static_cast<std::uint8_t>(0xFF00u >> pixelsInLastByte);
  for (auto& [code, rows] : font.glyphs)
    for (std::size_t last = rowBytes - 1; last < rows.size(); last += rowBytes) rows[last] &= kept;
}

}  // namespace

std::string PadRight(std::string_view text, std::size_t width, char fill) {
  std::string padded(text.substr(0, width));
  padded.resize(width, fill);
  return padded;
}

std::string PixelPicture(std::uint8_t byte) {
  std::string picture;
  for (int bit = 7; bit >= 0; --bit) picture += ((byte >> bit) & 1) != 0 ? '@' : '.';
  return picture;
}

std::string RowPicture(std::span<const std::uint8_t> row, int width) {
  std::string picture;
  for (int column = 0; column < width; ++column)
    picture += (row[static_cast<std::size_t>(column / kPixelsPerByte)] & ColumnBit(column)) != 0
                   ? '@'
                   : '.';
  return picture;
}

GlcdLayout GlcdLayoutOf(std::span<const std::uint8_t> table, int width, int height,
                        GlcdOrder order) {
  GlcdLayout layout;
  layout.width = width;
  layout.height = height;
  layout.order = order;
  layout.pages = (height + kPixelsPerByte - 1) / kPixelsPerByte;
  auto used = UsedBits(table, width, height);
  auto isUsed = [&](int column) {
    return (used[static_cast<std::size_t>(column / kPixelsPerByte)] & ColumnBit(column)) != 0;
  };
  int first = 0;
  while (first < width && !isUsed(first)) ++first;
  int last = width - 1;
  while (last > first && !isUsed(last)) --last;
  layout.firstColumn = first;
  layout.columns = first < width ? last - first + 1 : 0;
  return layout;
}

void GlcdGlyphBytes(std::span<const std::uint8_t> glyph, const GlcdLayout& layout,
                    std::span<std::uint8_t> out) {
  auto rowBytes = static_cast<std::size_t>(RowBytes(layout.width));
  int lastColumn = layout.firstColumn + layout.columns - 1;
  bool byPage = layout.order == GlcdOrder::Page;
  auto stride = static_cast<std::size_t>(byPage ? 1 : layout.pages);
  for (int page = 0; page < layout.pages; ++page) {
    int top = page * kPixelsPerByte;
    int rows = std::min(kPixelsPerByte, layout.height - top);
    // Where this page's first column goes; its next ones follow `stride` apart.
    std::size_t first = static_cast<std::size_t>(byPage ? page * layout.columns : page);
    for (int byteInRow = layout.firstColumn / kPixelsPerByte;
         byteInRow <= lastColumn / kPixelsPerByte; ++byteInRow) {
      const std::uint8_t* row = glyph.data() + static_cast<std::size_t>(top) * rowBytes +
                                static_cast<std::size_t>(byteInRow);
      std::uint64_t columnBytes = ColumnBytes(row, rowBytes, rows);
      int left = byteInRow * kPixelsPerByte;
      int from = std::max(layout.firstColumn, left);
      int to = std::min(lastColumn, left + kPixelsPerByte - 1);
      for (int column = from; column <= to; ++column)
        out[first + static_cast<std::size_t>(column - layout.firstColumn) * stride] =
            static_cast<std::uint8_t>(columnBytes >> (kPixelsPerByte * (column - left)));
    }
  }
}

void FormatInclude(std::span<const std::uint8_t> table, int width, int height, bool glcdMode,
                   GlcdOrder order, std::string& text) {
  const ExportPieces& pieces = Pieces();
  std::size_t glyphBytes = GlyphBytes(width, height);
  GlcdLayout layout;
  if (glcdMode) layout = GlcdLayoutOf(table, width, height, order);
  int rows = glcdMode ? static_cast<int>(layout.GlyphBytes()) : height;
  int pixels = glcdMode ? kPixelsPerByte : width;

  text.resize(IncludeTextSize(pieces, rows, pixels));
  char* out = Put(text.data(), pieces.header);
  std::array<std::uint8_t, kMaxGlyphBytes> glcdBytes{};
  for (std::size_t code = 0; code < kEditorCodeCount; ++code) {
    const std::uint8_t* glyph = table.data() + code * glyphBytes;
    if (glcdMode) {
      GlcdGlyphBytes(std::span(glyph, glyphBytes), layout, glcdBytes);
      glyph = glcdBytes.data();
    }
    out = PutBlock(out, pieces, glyph, code, rows, pixels);
  }
  Put(out, pieces.trailer);
}

std::string FormatInclude(std::span<const std::uint8_t> table, int width, int height, bool glcdMode,
                          GlcdOrder order) {
  std::string text;
  FormatInclude(table, width, height, glcdMode, order, text);
  return text;
}

ReadResult ParseInclude(std::string_view text) {
  ReadResult result;
  BitmapFont& font = result.font;
  std::vector<std::uint8_t>* glyph = nullptr;
  std::string glyphLabel;
  std::size_t glyphLine = 0;
  std::string firstLabel;
  std::size_t lineNumber = 0;
  std::vector<std::uint8_t> bytes;
  std::size_t rowBytes = 0;  // of every row, set by the first
  std::size_t rowBytesLine = 0;
  std::size_t pictureWidth = 0;  // of every picture, set by the first
  std::size_t pictureLine = 0;

  // A glyph ends at the next label and at the end of the text; every glyph has as many rows as
  // the first.
  auto endGlyph = [&]() {
    if (glyph == nullptr) return true;
    int rows = static_cast<int>(glyph->size() / rowBytes);
    if (font.height == 0) {
      font.height = rows;
      firstLabel = glyphLabel;
    } else if (rows != font.height) {
      result.error = AtLine(glyphLine, glyphLabel + " has " + std::to_string(rows) +
                                           (rows == 1 ? " row, " : " rows, ") + firstLabel +
                                           " has " + std::to_string(font.height));
      return false;
    }
    return true;
  };

  // The row's bytes agree with its picture and with the rows and pictures before.
  auto checkRow = [&](std::string_view picture) -> std::string {
    if (picture.size() > static_cast<std::size_t>(kMaxGlyphSide))
      return "a picture of more than " + Counted(kMaxGlyphSide, "pixel");
    if (!picture.empty() && !PictureShows(picture, bytes))
      return "the picture " + std::string(picture) + " does not show " + JoinedDecimals(bytes);
    if (rowBytes == 0) {
      rowBytes = bytes.size();
      rowBytesLine = lineNumber;
    } else if (bytes.size() != rowBytes) {
      return Counted(bytes.size(), "byte") + " in this row, " + Counted(rowBytes, "byte") +
             " in the row of line " + std::to_string(rowBytesLine);
    }
    if (picture.empty()) return {};
    if (pictureWidth == 0) {
      pictureWidth = picture.size();
      pictureLine = lineNumber;
    } else if (picture.size() != pictureWidth) {
      return "a picture of " + Counted(picture.size(), "pixel") + ", the one of line " +
             std::to_string(pictureLine) + " has " + std::to_string(pictureWidth);
    }
    return {};
  };

  while (!text.empty() && result.Ok()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    IncludeLine parts = SplitIncludeLine(line);
    if (parts.label.empty() && parts.keyword.empty() && parts.operand.empty()) continue;
    if (parts.label == "FONT_WIDTH" || (parts.label.empty() && parts.keyword.starts_with('#')))
      continue;
    if (!EqualsIgnoringCase(parts.keyword, "fcb") || parts.moreWords) {
      result.error = AtLine(lineNumber, "not a line of an include file (ASCII_<code> fcb <byte>)");
      break;
    }
    std::string error = ReadRowBytes(parts.operand, bytes);
    if (error.empty()) error = checkRow(PictureOf(parts.comment));
    if (!error.empty()) {
      result.error = AtLine(lineNumber, error);
      break;
    }
    if (!parts.label.empty()) {
      if (!endGlyph()) break;
      int code = parts.label.starts_with("ASCII_") ? DecimalUpTo(parts.label.substr(6), 255) : -1;
      if (code < 0) {
        result.error = AtLine(lineNumber, "label \"" + std::string(parts.label) +
                                              "\" is not ASCII_ and a code from 0 to 255");
        break;
      }
      auto [entry, isNew] = font.glyphs.try_emplace(static_cast<std::uint32_t>(code));
      if (!isNew) {
        result.error = AtLine(lineNumber, std::string(parts.label) + " appears a second time");
        break;
      }
      glyph = &entry->second;
      glyphLabel = parts.label;
      glyphLine = lineNumber;
    } else if (glyph == nullptr) {
      result.error = AtLine(lineNumber, "an fcb row before the first ASCII_<code> label");
      break;
    }
    if (glyph->size() >= static_cast<std::size_t>(kMaxGlyphSide) * rowBytes) {
      result.error = AtLine(
          lineNumber, glyphLabel + " has more than " + std::to_string(kMaxGlyphSide) + " rows");
      break;
    }
    glyph->insert(glyph->end(), bytes.begin(), bytes.end());
  }
  if (result.Ok() && endGlyph() && font.glyphs.empty())
    result.error = "not an include file: no ASCII_<code> label with fcb rows";
  if (!result.Ok()) return result;
  font.width = pictureWidth > 0 ? static_cast<int>(pictureWidth)
                                : static_cast<int>(rowBytes) * kPixelsPerByte;
  ClearPastWidth(font);
  return result;
}

}  // namespace kestrova
