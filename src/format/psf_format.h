#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"

namespace kestrova {

// A PC screen font (the Linux console's): PSF1 or PSF2, plain or gzip-compressed (told apart
// by the magic numbers). The font has the file's cell size and its first 256 glyphs, a glyph's
// position being its code; the glyphs after them are counted in a notice and never held, nor is
// a compressed font inflated into memory past them. A Unicode table, when the file has one (PSF1's
// 16-bit one or PSF2's UTF-8 one), gives the font the entries of those glyphs, sequences
// included; the entries must end within kMaxPsfTableBytes of the table's start. A table that is
// malformed (invalid UTF-8 or UTF-16 surrogates, an empty sequence, entries cut short or running
// past that bound) is not used, with a notice naming the byte: the glyphs stay good without it.
// Absurd header fields (a PSF2 glyph size other than its height times its row bytes
// among them), truncation and corrupt gzip data are refused with the byte offset (in the
// inflated data for a compressed file).
ReadResult ParsePsf(std::string_view bytes);

// The most of a plain file's start that its first 256 glyphs, header included, can lie in; a
// font whose glyphs lie further is refused.
inline constexpr std::size_t kPsfStartBytes = std::size_t{1} << 20;

// The most of a Unicode table read: the entries of a font's first 256 glyphs take a few
// kilobytes, so a table whose entries for them go on past this is not a font's.
inline constexpr std::size_t kMaxPsfTableBytes = std::size_t{1} << 20;

// The byte offset of a PSF's Unicode table, right after its glyphs, from the file's start and
// its whole size; nothing when it has none or its header is refused.
std::optional<std::size_t> PsfTableOffset(std::string_view start, std::size_t size);

// Whether the file has a Unicode table whose first kMaxPsfTableBytes (or its rest, when less)
// lie past the bytes of `start`, to be read apart from them.
bool PsfTableLiesPast(std::string_view start, std::size_t size);

// A plain (not compressed) PSF file of `size` bytes read from its first bytes alone, `start`
// (at least its first kPsfStartBytes when it has them), as ParsePsf reads the whole file. When
// the Unicode table lies past `start`, `table` holds the file's bytes from PsfTableOffset on (up
// to kMaxPsfTableBytes of them); a table held by neither is left out with a notice.
ReadResult ParsePsfStart(std::string_view start, std::size_t size, std::string_view table = {});

// PSF2 of the 256 codes of a fitted font of any cell (a missing code is blank), with a Unicode
// table: the font's own entries when it has them, else each code's character in `codePage`, a
// code without one (code 0) having an empty entry. Plain bytes: compress them with DeflateGzip
// (gzip_stream.h) for a .psf.gz.
std::string FormatPsf(const BitmapFont& fitted, CodePage codePage);

// Whether plain (not compressed) bytes start with a PSF1 or PSF2 magic number.
bool HasPsfMagic(std::string_view plain);

// Where the glyphs of a whole plain PSF file lie, so that they can be rewritten in place with
// every other byte of the file kept; `error` is ParsePsf's line for a file it refuses.
struct PsfGlyphPlace {
  int width = 0;
  int height = 0;
  std::size_t glyphCount = 0;
  std::size_t firstGlyph = 0;  // the byte offset of glyph 0
  std::string error;

  bool Ok() const { return error.empty(); }
};
PsfGlyphPlace LocatePsfGlyphs(std::string_view plain);

}  // namespace kestrova
