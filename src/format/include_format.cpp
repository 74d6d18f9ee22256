#include "format/include_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "format/editor_font.h"
#include "glyph/glyph_ops.h"

namespace kestrova {

namespace {

constexpr std::size_t kFieldWidth = 20;
constexpr std::string_view kTitle =
    "; Font created with Kestrova v" KESTROVA_VERSION " by Kestrova contributors\n";

// "fcb" and 7 spaces, the value in its field, "; ", the picture and the line end.
constexpr std::size_t kRowTailWidth = 10 + kFieldWidth + 2 + 8 + 1;
constexpr std::size_t kRowLineWidth = kFieldWidth + kRowTailWidth;

using Label = std::array<char, kFieldWidth>;
using RowTail = std::array<char, kRowTailWidth>;
using RowLine = std::array<char, kRowLineWidth>;

// Every line of the file is put together from these, made once, so that a save costs little
// more than the write of its bytes.
struct ExportPieces {
  std::string header;
  std::string trailer;
  std::array<std::string, kEditorCodeCount> commentLines;  // with the empty line after it
  std::size_t commentBytes = 0;
  std::array<Label, kEditorCodeCount> labels;
  std::array<RowTail, kEditorCodeCount> rowTails;         // indexed by the row's byte
  std::array<RowLine, kEditorCodeCount> unlabelledLines;  // indexed by the row's byte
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
  for (int code = 0; code < kEditorCodeCount; ++code) {
    auto index = static_cast<std::size_t>(code);
    pieces.commentLines[index] = CommentLine(code);
    pieces.commentBytes += pieces.commentLines[index].size();
    pieces.labels[index] =
        Fixed<kFieldWidth>(PadRight("ASCII_" + std::to_string(code), kFieldWidth, ' '));
    std::string rowTail = "fcb       " + PadRight(std::to_string(code), kFieldWidth, ' ') + "; " +
                          PixelPicture(static_cast<std::uint8_t>(code)) + '\n';
    pieces.rowTails[index] = Fixed<kRowTailWidth>(rowTail);
    pieces.unlabelledLines[index] = Fixed<kRowLineWidth>(std::string(kFieldWidth, ' ') + rowTail);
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

bool RowIsUsed(std::span<const std::uint8_t> table, int height, int row) {
  auto glyphBytes = static_cast<std::size_t>(height);
  for (std::size_t offset = static_cast<std::size_t>(row - 1); offset < table.size();
       offset += glyphBytes)
    if (table[offset] != 0) return true;
  return false;
}

std::size_t IncludeTextSize(const ExportPieces& pieces, int rowsPerBlock) {
  std::size_t rowLines = kEditorCodeCount * static_cast<std::size_t>(rowsPerBlock);
  return pieces.header.size() + pieces.commentBytes + kEditorCodeCount + rowLines * kRowLineWidth +
         pieces.trailer.size();
}

// The block of one code: its comment line and the empty line after it, the rows from
// firstRow to lastRow of `glyph`, and the closing empty line.
char* PutBlock(char* out, const ExportPieces& pieces, std::span<const std::uint8_t> glyph,
               std::size_t code, int firstRow, int lastRow) {
  out = Put(out, pieces.commentLines[code]);
  for (int row = firstRow; row <= lastRow; ++row) {
    std::uint8_t byte = glyph[static_cast<std::size_t>(row - 1)];
    if (row == firstRow) {
      out = Put(out, pieces.labels[code]);
      out = Put(out, pieces.rowTails[byte]);
    } else {
      out = Put(out, pieces.unlabelledLines[byte]);
    }
  }
  *out++ = '\n';
  return out;
}

// One line of an include file split into what the parser asks of it.
struct IncludeLine {
  std::string_view label;    // the word that starts in column 1, if any
  std::string_view keyword;  // the first word after the label
  std::string_view operand;  // the word after the keyword
  std::string_view comment;  // the text after ";", spaces skipped
  bool moreWords = false;    // words after the operand, which no row line has
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != ';') ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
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
  parts.operand = NextWord(line);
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

bool IsPicture(std::string_view text) {
  return text.size() >= 8 && text.substr(0, 8).find_first_not_of("@.") == std::string_view::npos;
}

std::string AtLine(std::size_t lineNumber, const std::string& message) {
  return "line " + std::to_string(lineNumber) + ": " + message;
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

int FirstExportRow(std::span<const std::uint8_t> table, int height, bool glcdMode) {
  if (!glcdMode) return 1;
  for (int row = 1; row <= height; ++row)
    if (RowIsUsed(table, height, row)) return row;
  return height;
}

int LastExportRow(std::span<const std::uint8_t> table, int height, bool glcdMode) {
  if (!glcdMode) return height;
  for (int row = height; row >= 1; --row)
    if (RowIsUsed(table, height, row)) return row;
  return 1;
}

std::array<std::uint8_t, 256 * 8> TurnedTable(std::span<const std::uint8_t> table8) {
  std::array<std::uint8_t, 256 * 8> turned{};
  std::copy_n(table8.begin(), std::min(table8.size(), turned.size()), turned.begin());
  for (std::size_t offset = 0; offset < turned.size(); offset += 8)
    TurnGlyphRight(std::span<std::uint8_t, 8>(turned.data() + offset, 8));
  return turned;
}

void FormatInclude(std::span<const std::uint8_t> table, int height, bool glcdMode,
                   std::string& text) {
  bool turned = glcdMode && height == 8;
  std::array<std::uint8_t, 256 * 8> turnedTable{};
  if (turned) {
    turnedTable = TurnedTable(table);
    table = turnedTable;
  }
  int firstRow = FirstExportRow(table, height, turned);
  int lastRow = LastExportRow(table, height, turned);

  const ExportPieces& pieces = Pieces();
  auto glyphBytes = static_cast<std::size_t>(height);
  text.resize(IncludeTextSize(pieces, std::max(lastRow - firstRow + 1, 0)));
  char* out = Put(text.data(), pieces.header);
  for (std::size_t code = 0; code < kEditorCodeCount; ++code)
    out = PutBlock(out, pieces, table.subspan(code * glyphBytes, glyphBytes), code, firstRow,
                   lastRow);
  Put(out, pieces.trailer);
}

std::string FormatInclude(std::span<const std::uint8_t> table, int height, bool glcdMode) {
  std::string text;
  FormatInclude(table, height, glcdMode, text);
  return text;
}

ReadResult ParseInclude(std::string_view text) {
  ReadResult result;
  BitmapFont& font = result.font;
  font.width = kEditorWidth;
  std::vector<std::uint8_t>* glyph = nullptr;
  std::string glyphLabel;
  std::size_t glyphLine = 0;
  std::string firstLabel;
  std::size_t lineNumber = 0;

  // A glyph ends at the next label and at the end of the text; every glyph has as many rows as
  // the first.
  auto endGlyph = [&]() {
    if (glyph == nullptr) return true;
    int rows = static_cast<int>(glyph->size());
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
    int value = DecimalUpTo(parts.operand, 255);
    if (value < 0) {
      result.error = AtLine(
          lineNumber, "\"" + std::string(parts.operand) + "\" is not a byte (0 to 255 in decimal)");
      break;
    }
    if (IsPicture(parts.comment) &&
        PixelPicture(static_cast<std::uint8_t>(value)) != parts.comment.substr(0, 8)) {
      result.error = AtLine(lineNumber, "the picture " + std::string(parts.comment.substr(0, 8)) +
                                            " does not show " + std::to_string(value));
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
    if (glyph->size() >= static_cast<std::size_t>(kEditorMaxHeight)) {
      result.error = AtLine(
          lineNumber, glyphLabel + " has more than " + std::to_string(kEditorMaxHeight) + " rows");
      break;
    }
    glyph->push_back(static_cast<std::uint8_t>(value));
  }
  if (result.Ok() && endGlyph() && font.glyphs.empty())
    result.error = "not an include file: no ASCII_<code> label with fcb rows";
  return result;
}

}  // namespace kestrova
