#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "font/file_identity.h"
#include "font/glyph_shape.h"

namespace kestrova {

inline constexpr int kGlyphCount = 256;

// The open font file. Closing is explicit at shutdown; the destructor only makes sure an
// early end never leaks the descriptor.
struct FontFile {
  int fd = -1;
  // As it was after our last read or write, to tell whether another program has been at it.
  FileIdentity identity;

  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile();

  bool IsOpen() const { return fd >= 0; }
};

// Closes the font file if it is open; a failing close is not reported.
void CloseFontFile(FontFile& file);

// How the glyph table sits in the font file. A raw font file is the table alone (and up to 255
// bytes after it, never touched). A console font holds it among bytes of its own (a header,
// more glyphs, a Unicode table), which a save must keep byte for byte; a compressed one can
// only be written whole.
enum class FontFileKind { Raw, Console, CompressedConsole };

struct FontContainer {
  FontFileKind kind = FontFileKind::Raw;
  std::size_t tableOffset = 0;  // where glyph 0 lies in the (inflated) file
  std::string bytes;            // the whole (inflated) file of a console font, as last saved
};

// The one in-memory copy of the font: 256 glyphs of `width` x `height` pixels in one table
// large enough for the largest shape, so that editing never allocates. The glyphs lie
// glyph-major from code 0, rows from the top, RowBytes(width) bytes a row, exactly as a raw
// font file holds them, so that loading and saving move one block. The bits past a row's last
// column are always 0.
struct FontStore {
  std::uint8_t width = 0;   // 0 only while loading has not chosen a shape
  std::uint8_t height = 0;  // likewise
  std::array<std::uint8_t, kGlyphCount * kMaxGlyphBytes> glyphs{};
  bool modified = false;
  std::string fileName;
  FontFile fontFile;
  FontContainer container;
};

// The whole file a console font is saved as: its bytes with the current glyph table in place.
std::string ContainerWithTable(const FontStore& font);

// The bytes of 256 glyphs of that shape: 2048, 3584 and 4096 for 8x8, 8x14 and 8x16.
constexpr std::size_t TableSize(int width, int height) {
  return static_cast<std::size_t>(kGlyphCount) * GlyphBytes(width, height);
}

// The bytes of one glyph, and of the whole table, of the font's shape.
std::size_t GlyphBytes(const FontStore& font);
std::size_t TableSize(const FontStore& font);

// The glyph table of the font's shape; empty while no shape has been chosen.
std::span<std::uint8_t> CurrentTable(FontStore& font);
std::span<const std::uint8_t> CurrentTable(const FontStore& font);

// The bytes of one glyph.
std::span<std::uint8_t> CurrentGlyph(FontStore& font, std::uint8_t code);
std::span<const std::uint8_t> CurrentGlyph(const FontStore& font, std::uint8_t code);

// The RowBytes(width) bytes of one row of a glyph; rows count from 1 at the top.
std::span<std::uint8_t> GlyphRow(FontStore& font, std::uint8_t code, int row);
std::span<const std::uint8_t> GlyphRow(const FontStore& font, std::uint8_t code, int row);

// Clears the bits past the last column of every row, which a file may hold but no glyph uses.
void ClearPadBits(FontStore& font);

// Sets every byte of the table to 0.
void ZeroFill(FontStore& font);

}  // namespace kestrova
