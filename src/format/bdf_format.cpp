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
constexpr long kLargestOffset = 1000;
constexpr long kLargestEncoding = 0x10FFFF;

struct Failure {
  std::size_t line;
  std::string message;
};

// The words of one line, as views into the text.
struct Words {
  std::vector<std::string_view> words;

  std::string_view Keyword() const { return words.empty() ? std::string_view() : words[0]; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

// Reads the lines of the text one by one, counting them from 1.
struct LineReader {
  std::string_view rest;
  std::size_t number = 0;

  bool Next(std::string_view& line) {
    if (rest.empty()) return false;
    ++number;
    std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
};

// The numbers after a keyword: exactly `count` of them, each from `low` to `high`.
class NumberReader {
 public:
  NumberReader(const Words& words, std::size_t line) : words_(words), line_(line) {}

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
      if (digits.size() > 9)
        return Failure{line_, keyword + ": " + std::string(word) + " is too large"};
      long value = std::stol(std::string(digits));
      numbers.push_back(negative ? -value : value);
    }
    return std::nullopt;
  }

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

// The cell every glyph is placed in, in pixels from its top-left corner.
struct Cell {
  int width = 0;
  int height = 0;
  int ascent = 0;  // rows above the baseline
  int left = 0;    // the x of the cell's first column, relative to a glyph's origin
};

struct BoundingBox {
  long width = 0;
  long height = 0;
  long x = 0;
  long y = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class BdfParser {
 public:
  explicit BdfParser(std::string_view text) : lines_{text} {}

  ReadResult Parse() {
    ReadResult result;
    std::optional<Failure> failure = ParseFont();
    if (failure) {
      result.error = "line " + std::to_string(failure->line) + ": " + failure->message;
      return result;
    }
    result.font.width = cell_.width;
    result.font.height = cell_.height;
    if (ascent_) result.font.ascent = cell_.ascent;
    result.font.glyphs = std::move(glyphs_);
    if (beyond255_ > 0) result.notices.push_back(CodesLeftOutNotice(beyond255_));
    if (unencoded_ > 0)
      result.notices.push_back(std::to_string(unencoded_) +
                               (unencoded_ == 1 ? " glyph" : " glyphs") +
                               " without an encoding (ENCODING -1) left out");
    return result;
  }

 private:
  std::optional<Failure> ParseFont() {
    std::string_view line;
    bool started = false;
    while (lines_.Next(line)) {
      Words words = SplitWords(line);
      std::string_view keyword = words.Keyword();
      if (keyword.empty() || keyword == "COMMENT") continue;
      if (!started) {
        if (keyword != "STARTFONT") return Failure{lines_.number, "not a BDF font (no STARTFONT)"};
        started = true;
        continue;
      }
      NumberReader numbers(words, lines_.number);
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
        fontBox_ = BoundingBox{values[0], values[1], values[2], values[3]};
      } else if (keyword == "FONT_ASCENT" || keyword == "FONT_DESCENT") {
        if (auto failure = numbers.Take(1, values)) return failure;
        if (auto failure = numbers.Check(values[0], 0, kLargestSize, keyword)) return failure;
        (keyword == "FONT_ASCENT" ? ascent_ : descent_) = values[0];
      } else if (keyword == "STARTCHAR") {
        if (auto failure = ChooseCell()) return failure;
        if (auto failure = ParseGlyph(words)) return failure;
      } else if (keyword == "ENDFONT") {
        if (!cellChosen_) {
          if (auto failure = ChooseCell()) return failure;
        }
        return std::nullopt;
      }
    }
    if (!started) return Failure{lines_.number + 1, "not a BDF font (no STARTFONT)"};
    return Failure{lines_.number + 1, "the text ends before ENDFONT"};
  }

  std::optional<Failure> ChooseCell() {
    if (cellChosen_) return std::nullopt;
    if (!fontBox_) return Failure{lines_.number, "no FONTBOUNDINGBOX before the first glyph"};
    cell_.width = static_cast<int>(fontBox_->width);
    cell_.left = static_cast<int>(fontBox_->x);
    if (ascent_ && descent_ && *ascent_ + *descent_ > 0) {
      if (*ascent_ + *descent_ > kLargestSize)
        return Failure{lines_.number, "FONT_ASCENT + FONT_DESCENT " +
                                          std::to_string(*ascent_ + *descent_) + " is too large"};
      cell_.height = static_cast<int>(*ascent_ + *descent_);
      cell_.ascent = static_cast<int>(*ascent_);
    } else {
      cell_.height = static_cast<int>(fontBox_->height);
      cell_.ascent = static_cast<int>(fontBox_->height + fontBox_->y);
    }
    cellChosen_ = true;
    return std::nullopt;
  }

  std::optional<Failure> ParseGlyph(const Words& startWords) {
    std::size_t startLine = lines_.number;
    std::string name = startWords.words.size() > 1 ? std::string(startWords.words[1]) : "";
    std::string glyphName = "glyph \"" + name + "\" (line " + std::to_string(startLine) + ")";
    std::optional<long> encoding;
    std::size_t encodingLine = 0;
    std::optional<BoundingBox> box;
    std::string_view line;
    while (lines_.Next(line)) {
      Words words = SplitWords(line);
      std::string_view keyword = words.Keyword();
      NumberReader numbers(words, lines_.number);
      std::vector<long> values;
      if (keyword == "ENCODING") {
        if (auto failure = numbers.Take(1, values)) return failure;
        if (auto failure = numbers.Check(values[0], -1, kLargestEncoding, "ENCODING"))
          return failure;
        encoding = values[0];
        encodingLine = lines_.number;
      } else if (keyword == "BBX") {
        if (auto failure = numbers.Take(4, values)) return failure;
        if (auto failure = numbers.Check(values[0], 0, kLargestOffset, "BBX width")) return failure;
        if (auto failure = numbers.Check(values[1], 0, kLargestOffset, "BBX height"))
          return failure;
        for (long offset : {values[2], values[3]})
          if (auto failure = numbers.Check(offset, -kLargestOffset, kLargestOffset, "BBX offset"))
            return failure;
        box = BoundingBox{values[0], values[1], values[2], values[3]};
      } else if (keyword == "BITMAP") {
        if (!encoding) return Failure{lines_.number, glyphName + " has no ENCODING"};
        if (!box) return Failure{lines_.number, glyphName + " has no BBX"};
        return ParseBitmap(glyphName, startLine, *encoding, encodingLine, *box);
      } else if (keyword == "STARTCHAR" || keyword == "ENDFONT" || keyword == "ENDCHAR") {
        return Failure{lines_.number, glyphName + " has no BITMAP"};
      }
    }
    return Failure{lines_.number + 1, "the text ends inside " + glyphName + ": no ENDCHAR"};
  }

  // Reads the rows up to ENDCHAR and places them in the cell when the glyph is kept.
  std::optional<Failure> ParseBitmap(const std::string& glyphName, std::size_t startLine,
                                     long encoding, std::size_t encodingLine,
                                     const BoundingBox& box) {
    std::vector<std::uint8_t>* rows = nullptr;
    if (encoding > 255) {
      ++beyond255_;
    } else if (encoding < 0) {
      ++unencoded_;
    } else {
      auto code = static_cast<std::uint32_t>(encoding);
      if (auto earlier = encodingLines_.find(code); earlier != encodingLines_.end())
        return Failure{encodingLine, glyphName + " repeats ENCODING " + std::to_string(code) +
                                         " of the glyph of line " +
                                         std::to_string(earlier->second) +
                                         "; either could be meant, so neither is taken"};
      encodingLines_[code] = startLine;
      rows = &glyphs_[code];
      rows->assign(
          static_cast<std::size_t>(cell_.height) * static_cast<std::size_t>(RowBytes(cell_.width)),
          0);
    }

    long topRow = cell_.ascent - (box.y + box.height);
    long firstColumn = box.x - cell_.left;
    long row = 0;
    std::string_view line;
    while (lines_.Next(line)) {
      while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
      while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
      if (line == "ENDCHAR") {
        if (row != box.height)
          return Failure{lines_.number, glyphName + " has " + std::to_string(row) +
                                            " BITMAP rows where its BBX says " +
                                            std::to_string(box.height)};
        return std::nullopt;
      }
      if (line == "ENDFONT" || line.starts_with("STARTCHAR"))
        return Failure{lines_.number, glyphName + " has no ENDCHAR"};
      if (row == box.height)
        return Failure{lines_.number, glyphName + " has more BITMAP rows than its BBX height " +
                                          std::to_string(box.height)};
      if (line.size() % 2 != 0 || static_cast<long>(line.size()) * 4 < box.width)
        return Failure{lines_.number, glyphName + ": a BITMAP row of " + std::to_string(box.width) +
                                          " pixels needs " +
                                          std::to_string((box.width + 7) / 8 * 2) + " hex digits"};
      for (long column = 0; column < static_cast<long>(line.size()) * 4; ++column) {
        int digit = HexDigit(line[static_cast<std::size_t>(column / 4)]);
        if (digit < 0)
          return Failure{lines_.number,
                         glyphName + ": \"" + std::string(line) + "\" is not a row of hex digits"};
        bool ink = (digit >> (3 - column % 4) & 1) != 0;
        if (!ink || column >= box.width || rows == nullptr) continue;
        long cellRow = topRow + row;
        long cellColumn = firstColumn + column;
        if (cellRow < 0 || cellRow >= cell_.height || cellColumn < 0 || cellColumn >= cell_.width)
          return Failure{lines_.number, glyphName + " (ENCODING " + std::to_string(encoding) +
                                            ") does not fit the " + std::to_string(cell_.width) +
                                            "x" + std::to_string(cell_.height) + " cell"};
        std::size_t offset =
            static_cast<std::size_t>(cellRow) * static_cast<std::size_t>(RowBytes(cell_.width)) +
            static_cast<std::size_t>(cellColumn / 8);
        (*rows)[offset] |= ColumnBit(cellColumn);
      }
      ++row;
    }
    return Failure{lines_.number + 1, "the text ends inside " + glyphName + ": no ENDCHAR"};
  }

  LineReader lines_;
  std::optional<BoundingBox> fontBox_;
  std::optional<long> ascent_;
  std::optional<long> descent_;
  bool cellChosen_ = false;
  Cell cell_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> glyphs_;
  std::map<std::uint32_t, std::size_t> encodingLines_;  // the STARTCHAR line of each code
  std::size_t beyond255_ = 0;
  std::size_t unencoded_ = 0;
};

std::string Hex(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace

ReadResult ParseBdf(std::string_view text) { return BdfParser(text).Parse(); }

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
  for (const auto& [code, rows] : fitted.glyphs) {
    text += "STARTCHAR C" + std::to_string(code) + "\n";
    text += "ENCODING " + std::to_string(code) + "\n";
    text += "SWIDTH " + scalableWidth + " 0\n";
    text += "DWIDTH " + std::to_string(fitted.width) + " 0\n";
    text += "BBX " + size + "\n";
    text += "BITMAP\n";
    std::size_t rowBytes = static_cast<std::size_t>(RowBytes(fitted.width));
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
