#include "format/psf_format.h"

#include <algorithm>
#include <cstdint>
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
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint8_t kPsf2EntryEnd = 0xFF;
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
  return layout;
}

// `bytes` holds the start of a file of `size` bytes, at least its first 256 glyphs when it is
// whole; `where` follows every byte offset, to say which bytes it counts in.
ReadResult ParsePlainPsf(std::string_view bytes, std::size_t size, const std::string& where) {
  ReadResult result;
  PsfLayout layout;
  if (bytes.substr(0, kPsf2Magic.size()) == kPsf2Magic)
    layout = ReadPsf2Header(bytes, size);
  else if (bytes.substr(0, kPsf1Magic.size()) == kPsf1Magic)
    layout = ReadPsf1Header(bytes);
  else
    layout.error = "not a PSF font: wrong magic at byte 0";
  const std::size_t kept = std::min<std::size_t>(layout.glyphCount, kCodePageCodes);
  const std::size_t end = layout.firstGlyph + layout.glyphCount * layout.glyphBytes;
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
    ClearPaddingBits(stored, layout.width);
  }
  if (layout.glyphCount > kept)
    result.notices.push_back(CodesLeftOutNotice(layout.glyphCount - kept));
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

}  // namespace

ReadResult ParsePsf(std::string_view bytes) {
  if (!IsGzip(bytes)) return ParsePlainPsf(bytes, bytes.size(), "");
  GzipResult inflated = InflateGzip(bytes, kMaxPsfInflatedBytes, kPsfStartBytes);
  if (!inflated.Ok()) {
    ReadResult result;
    result.error = inflated.error;
    return result;
  }
  return ParsePlainPsf(inflated.bytes, inflated.inflatedSize, " of the inflated data");
}

ReadResult ParsePsfStart(std::string_view start, std::size_t size) {
  return ParsePlainPsf(start, size, "");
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
  for (int code = 0; code < kCodePageCodes; ++code) {
    char32_t character = CharacterOfCode(codePage, static_cast<std::uint8_t>(code));
    if (character != 0) AppendUtf8(out, character);
    out.push_back(static_cast<char>(kPsf2EntryEnd));
  }
  return out;
}

bool HasPsfMagic(std::string_view plain) {
  return plain.starts_with(kPsf1Magic) || plain.starts_with(kPsf2Magic);
}

PsfGlyphPlace LocatePsfGlyphs(std::string_view plain) {
  PsfGlyphPlace place;
  ReadResult read = ParsePlainPsf(plain, plain.size(), "");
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
