#include "format/psf_format.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "format/editor_font.h"
#include "format/gzip_stream.h"

namespace kestrova {
namespace {

constexpr std::string_view kPsf1Magic = "\x36\x04";
constexpr std::string_view kPsf2Magic = "\x72\xB5\x4A\x86";
constexpr std::size_t kPsf1HeaderSize = 4;
constexpr std::size_t kPsf2HeaderSize = 32;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeTable = 0x02;
constexpr std::uint8_t kPsf1ModeSequences = 0x04;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint8_t kPsf2EntryEnd = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;
constexpr char32_t kPsf1EntryEnd = 0xFFFF;
constexpr char32_t kPsf1SequenceStart = 0xFFFE;
// The cell bounds are well past any screen font: they refuse from the header alone what is not
// one. A font may hold any number of glyphs, of which the first 256 are kept.
constexpr std::uint32_t kMaxPsfWidth = 64;
constexpr std::uint32_t kMaxPsfHeight = 128;
constexpr int kCodePageCodes = 256;
// A compressed font is inflated as far as its first 256 glyphs and the rest only counted, up to
// the most any real font inflates to.
constexpr std::size_t kMaxPsfInflatedBytes = std::size_t{64} << 20;

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

void AppendLittleEndian32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The cell of a PSF file and where its glyphs lie; `error` says why the header is refused.
struct PsfLayout {
  int width = 0;
  int height = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  std::size_t firstGlyph = 0;
  bool unicodeTable = false;
  bool utf8Table = false;  // PSF2's; PSF1's is 16-bit little-endian
  std::string error;
};

PsfLayout ReadPsf1Header(std::string_view bytes) {
  PsfLayout layout;
  if (bytes.size() < kPsf1HeaderSize) {
    layout.error = "ends at byte " + std::to_string(bytes.size()) + ", inside the PSF1 header";
    return layout;
  }
  auto mode = static_cast<std::uint8_t>(bytes[2]);
  auto height = static_cast<std::uint8_t>(bytes[3]);
  if (height == 0) layout.error = "PSF1 glyph height 0 at byte 3";
  layout.width = 8;  // PSF1 has one width
  layout.height = height;
  layout.glyphCount = (mode & kPsf1Mode512) ? 2 * kCodePageCodes : kCodePageCodes;
  layout.glyphBytes = height;
  layout.firstGlyph = kPsf1HeaderSize;
  layout.unicodeTable = (mode & (kPsf1ModeTable | kPsf1ModeSequences)) != 0;
  return layout;
}

std::string OutOfRange(const char* field, std::uint32_t value, std::size_t at, std::uint32_t lowest,
                       std::uint32_t highest) {
  return "PSF2 " + std::string(field) + " " + std::to_string(value) + " at byte " +
         std::to_string(at) + " is out of range (" + std::to_string(lowest) + " to " +
         std::to_string(highest) + ")";
}

// `size` is the whole file's, of which `bytes` may hold only the start.
PsfLayout ReadPsf2Header(std::string_view bytes, std::size_t size) {
  PsfLayout layout;
  if (bytes.size() < kPsf2HeaderSize) {
    layout.error = "ends at byte " + std::to_string(bytes.size()) + ", inside the PSF2 header";
    return layout;
  }
  std::uint32_t version = LittleEndian32(bytes, 4);
  std::uint32_t headerSize = LittleEndian32(bytes, 8);
  std::uint32_t flags = LittleEndian32(bytes, 12);
  std::uint32_t length = LittleEndian32(bytes, 16);
  std::uint32_t charSize = LittleEndian32(bytes, 20);
  std::uint32_t height = LittleEndian32(bytes, 24);
  std::uint32_t width = LittleEndian32(bytes, 28);
  if (version != 0)
    layout.error = "PSF2 version " + std::to_string(version) + " at byte 4 is not 0";
  else if (headerSize < kPsf2HeaderSize || headerSize > size)
    layout.error = OutOfRange("header size", headerSize, 8, kPsf2HeaderSize,
                              static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)));
  else if (length < 1)
    layout.error = OutOfRange("glyph count", length, 16, 1, UINT32_MAX);
  else if (height < 1 || height > kMaxPsfHeight)
    layout.error = OutOfRange("height", height, 24, 1, kMaxPsfHeight);
  else if (width < 1 || width > kMaxPsfWidth)
    layout.error = OutOfRange("width", width, 28, 1, kMaxPsfWidth);
  else if (charSize != height * RowBytes(static_cast<int>(width)))
    layout.error = "PSF2 glyph size " + std::to_string(charSize) +
                   " at byte 20 does not match its width and height (" +
                   std::to_string(height * RowBytes(static_cast<int>(width))) + " bytes)";
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.glyphCount = length;
  layout.glyphBytes = charSize;
  layout.firstGlyph = headerSize;
  layout.unicodeTable = (flags & kPsf2HasUnicodeTable) != 0;
  layout.utf8Table = true;
  return layout;
}

PsfLayout ReadPsfHeader(std::string_view bytes, std::size_t size) {
  PsfLayout layout;
  if (bytes.substr(0, kPsf2Magic.size()) == kPsf2Magic)
    layout = ReadPsf2Header(bytes, size);
  else if (bytes.substr(0, kPsf1Magic.size()) == kPsf1Magic)
    layout = ReadPsf1Header(bytes);
  else
    layout.error = "not a PSF font: wrong magic at byte 0";
  return layout;
}

std::size_t TableStart(const PsfLayout& layout) {
  return layout.firstGlyph + layout.glyphCount * layout.glyphBytes;
}

// One step through a Unicode table: a character, or one of the marks around the entries.
enum class TableToken { Character, SequenceStart, EntryEnd, Ended, Invalid };

// The length of a UTF-8 character from its first byte; 0 for a byte no character starts with.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

bool IsSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// A PSF2 table's character in UTF-8, read strictly: no overlong forms, no surrogates, nothing
// past U+10FFFF.
TableToken NextUtf8(std::string_view table, std::size_t& at, char32_t& character) {
  auto lead = static_cast<std::uint8_t>(table[at]);
  if (lead == kPsf2EntryEnd || lead == kPsf2SequenceStart) {
    ++at;
    return lead == kPsf2EntryEnd ? TableToken::EntryEnd : TableToken::SequenceStart;
  }
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return TableToken::Invalid;
  if (table.size() - at < length) return TableToken::Ended;
  character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<std::uint8_t>(table[at + i]);
    if ((next & 0xC0) != 0x80) return TableToken::Invalid;
    character = character << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < kLeast[length] || character > 0x10FFFF || IsSurrogate(character))
    return TableToken::Invalid;
  at += length;
  return TableToken::Character;
}

// A PSF1 table's 16-bit little-endian value.
TableToken NextUcs2(std::string_view table, std::size_t& at, char32_t& character) {
  if (table.size() - at < 2) return TableToken::Ended;
  character = static_cast<std::uint8_t>(table[at]) | static_cast<std::uint8_t>(table[at + 1]) << 8;
  if (IsSurrogate(character)) return TableToken::Invalid;
  at += 2;
  if (character == kPsf1EntryEnd) return TableToken::EntryEnd;
  if (character == kPsf1SequenceStart) return TableToken::SequenceStart;
  return TableToken::Character;
}

// The entries of the first `count` glyphs, or `error` saying why not, naming the byte.
struct TableReading {
  std::vector<UnicodeEntry> entries;
  std::string error;
};

// `table` starts at byte `start` of the file and holds its rest or, when `capped`, its next
// kMaxPsfTableBytes; no more than that is ever looked at.
TableReading ReadTable(std::string_view table, std::size_t start, bool capped, bool utf8,
                       std::size_t count) {
  TableReading reading;
  UnicodeEntry entry;
  bool inSequence = false;
  std::size_t at = 0;
  auto fail = [&](std::string what, std::size_t byte) {
    reading.error = std::move(what) + " at byte " + std::to_string(start + byte);
    reading.entries.clear();
    return reading;
  };
  while (reading.entries.size() < count) {
    char32_t character = 0;
    const std::size_t before = at;
    TableToken token = at == table.size() ? TableToken::Ended
                       : utf8             ? NextUtf8(table, at, character)
                                          : NextUcs2(table, at, character);
    if (token == TableToken::Ended && capped)
      return fail("the entries of the first 256 glyphs run past " +
                      std::to_string(kMaxPsfTableBytes >> 20) + " MB, more than any font's,",
                  table.size());
    if (token == TableToken::Ended)
      return fail("the table ends inside the entry of glyph " +
                      std::to_string(reading.entries.size()) + ",",
                  table.size());
    if (token == TableToken::Invalid)
      return fail(utf8 ? "invalid UTF-8" : "a surrogate code unit, not a character,", before);
    if (token != TableToken::Character && inSequence && entry.sequences.back().empty())
      return fail("an empty sequence", before);
    if (token == TableToken::Character) {
      (inSequence ? entry.sequences.back() : entry.characters).push_back(character);
    } else if (token == TableToken::SequenceStart) {
      entry.sequences.emplace_back();
      inSequence = true;
    } else {
      reading.entries.push_back(std::move(entry));
      entry = UnicodeEntry{};
      inSequence = false;
    }
  }
  return reading;
}

// The table's bytes as far as the first 256 entries may reach: from `bytes` when they hold them,
// else from `beyond`, the bytes from the table's start on read apart from them; nothing when
// neither holds them.
std::optional<std::string_view> HeldTable(std::string_view bytes, std::string_view beyond,
                                          std::size_t start, std::size_t size) {
  const std::size_t wanted = std::min(size - start, kMaxPsfTableBytes);
  if (bytes.size() >= start + wanted) return bytes.substr(start, wanted);
  if (beyond.size() >= wanted) return beyond.substr(0, wanted);
  return std::nullopt;
}

// Gives the font the table's entries of its glyphs, or a notice of why it has none: a table
// that cannot be read leaves the glyphs as good as they are.
void ReadUnicodeTable(const PsfLayout& layout, std::string_view bytes, std::string_view beyond,
                      std::size_t size, const std::string& where, ReadResult& result) {
  const std::size_t start = TableStart(layout);
  std::optional<std::string_view> table = HeldTable(bytes, beyond, start, size);
  if (!table) {
    result.notices.push_back("Unicode table not read: it starts at byte " + std::to_string(start) +
                             where + ", past the " + std::to_string(bytes.size()) +
                             " bytes that could be read");
    return;
  }
  const std::size_t count = std::min<std::size_t>(layout.glyphCount, kCodePageCodes);
  TableReading reading =
      ReadTable(*table, start, table->size() < size - start, layout.utf8Table, count);
  if (!reading.error.empty())
    result.notices.push_back("Unicode table not used: " + reading.error + where);
  else
    result.font.unicode = std::move(reading.entries);
}

// `bytes` holds the start of a file of `size` bytes, at least its first 256 glyphs when it is
// whole, and `beyond` its Unicode table when `bytes` ends before it; `where` follows every byte
// offset, to say which bytes it counts in.
ReadResult ParsePlainPsf(std::string_view bytes, std::size_t size, const std::string& where,
                         std::string_view beyond) {
  ReadResult result;
  PsfLayout layout = ReadPsfHeader(bytes, size);
  const std::size_t kept = std::min<std::size_t>(layout.glyphCount, kCodePageCodes);
  const std::size_t end = TableStart(layout);
  if (layout.error.empty() && end > size)
    layout.error = "ends at byte " + std::to_string(size) + " where its " +
                   std::to_string(layout.glyphCount) + " glyphs of " +
                   std::to_string(layout.glyphBytes) + " bytes need " + std::to_string(end);
  else if (layout.error.empty() && layout.firstGlyph + kept * layout.glyphBytes > bytes.size())
    layout.error = "its glyphs start at byte " + std::to_string(layout.firstGlyph) +
                   ", further into the file than any font's";
  if (!layout.error.empty()) {
    result.error = layout.error + where;
    return result;
  }
  result.font.width = layout.width;
  result.font.height = layout.height;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t code = 0; code < kept; ++code) {
    const std::uint8_t* glyph = data + layout.firstGlyph + code * layout.glyphBytes;
    std::vector<std::uint8_t>& stored = result.font.glyphs[static_cast<std::uint32_t>(code)];
    stored.assign(glyph, glyph + layout.glyphBytes);
    ClearPadBits(stored, layout.width);
  }
  if (layout.glyphCount > kept)
    result.notices.push_back(CodesLeftOutNotice(layout.glyphCount - kept));
  if (layout.unicodeTable) ReadUnicodeTable(layout, bytes, beyond, size, where, result);
  return result;
}

void AppendUtf8(std::string& out, char32_t character) {
  auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | character >> 6);
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | character >> 12);
    put(0x80 | (character >> 6 & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | character >> 18);
    put(0x80 | (character >> 12 & 0x3F));
    put(0x80 | (character >> 6 & 0x3F));
    put(0x80 | (character & 0x3F));
  }
}

void AppendCodePageTable(std::string& out, CodePage codePage) {
  for (int code = 0; code < kCodePageCodes; ++code) {
    char32_t character = CharacterOfCode(codePage, static_cast<std::uint8_t>(code));
    if (character != 0) AppendUtf8(out, character);
    out.push_back(static_cast<char>(kPsf2EntryEnd));
  }
}

// The entries of codes 0 to 255; a code past the end of `entries` has an empty one.
void AppendUnicodeTable(std::string& out, const std::vector<UnicodeEntry>& entries) {
  for (std::size_t code = 0; code < kCodePageCodes; ++code) {
    if (code < entries.size()) {
      for (char32_t character : entries[code].characters) AppendUtf8(out, character);
      for (const std::u32string& sequence : entries[code].sequences) {
        out.push_back(static_cast<char>(kPsf2SequenceStart));
        for (char32_t character : sequence) AppendUtf8(out, character);
      }
    }
    out.push_back(static_cast<char>(kPsf2EntryEnd));
  }
}

}  // namespace

std::optional<std::size_t> PsfTableOffset(std::string_view start, std::size_t size) {
  PsfLayout layout = ReadPsfHeader(start, size);
  if (!layout.error.empty() || !layout.unicodeTable) return std::nullopt;
  return TableStart(layout);
}

bool PsfTableLiesPast(std::string_view start, std::size_t size) {
  std::optional<std::size_t> table = PsfTableOffset(start, size);
  return table && *table<size&& * table + std::min(size - *table, kMaxPsfTableBytes)> start.size();
}

// The inflated font's start; and its table inflated again apart from it when the table lies
// past that start, so that no more than both is ever held.
ReadResult ParsePsf(std::string_view bytes) {
  if (!IsGzip(bytes)) return ParsePlainPsf(bytes, bytes.size(), "", {});
  ReadResult result;
  GzipResult inflated = InflateGzip(bytes, kMaxPsfInflatedBytes, kPsfStartBytes);
  GzipResult table;
  if (inflated.Ok() && PsfTableLiesPast(inflated.bytes, inflated.inflatedSize))
    table = InflateGzip(bytes, kMaxPsfInflatedBytes, kMaxPsfTableBytes,
                        *PsfTableOffset(inflated.bytes, inflated.inflatedSize));
  result.error = inflated.Ok() ? table.error : inflated.error;
  if (!result.Ok()) return result;
  return ParsePlainPsf(inflated.bytes, inflated.inflatedSize, " of the inflated data", table.bytes);
}

ReadResult ParsePsfStart(std::string_view start, std::size_t size, std::string_view table) {
  return ParsePlainPsf(start, size, "", table);
}

std::string FormatPsf(const BitmapFont& fitted, CodePage codePage) {
  auto glyphBytes = static_cast<std::size_t>(fitted.height * RowBytes(fitted.width));
  std::string out(kPsf2Magic);
  AppendLittleEndian32(out, 0);  // version
  AppendLittleEndian32(out, kPsf2HeaderSize);
  AppendLittleEndian32(out, kPsf2HasUnicodeTable);
  AppendLittleEndian32(out, kCodePageCodes);
  AppendLittleEndian32(out, static_cast<std::uint32_t>(glyphBytes));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(fitted.height));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(fitted.width));
  for (int code = 0; code < kCodePageCodes; ++code) {
    std::string glyph(glyphBytes, '\0');
    auto found = fitted.glyphs.find(static_cast<std::uint32_t>(code));
    if (found != fitted.glyphs.end())
      glyph.replace(0, std::min(glyphBytes, found->second.size()),
                    reinterpret_cast<const char*>(found->second.data()),
                    std::min(glyphBytes, found->second.size()));
    out += glyph;
  }
  if (fitted.unicode)
    AppendUnicodeTable(out, *fitted.unicode);
  else
    AppendCodePageTable(out, codePage);
  return out;
}

bool HasPsfMagic(std::string_view plain) {
  return plain.starts_with(kPsf1Magic) || plain.starts_with(kPsf2Magic);
}

PsfGlyphPlace LocatePsfGlyphs(std::string_view plain) {
  PsfGlyphPlace place;
  ReadResult read = ParsePlainPsf(plain, plain.size(), "", {});
  if (!read.Ok()) {
    place.error = read.error;
    return place;
  }
  const PsfLayout layout =
      plain.starts_with(kPsf2Magic) ? ReadPsf2Header(plain, plain.size()) : ReadPsf1Header(plain);
  place.width = layout.width;
  place.height = layout.height;
  place.glyphCount = layout.glyphCount;
  place.firstGlyph = layout.firstGlyph;
  return place;
}

}  // namespace kestrova
