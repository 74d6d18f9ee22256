#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"

namespace kestrova {

// A PC screen font (the Linux console's): PSF1 or PSF2, plain or gzip-compressed (told apart
// by the magic numbers). The font has the file's cell size and its first 256 glyphs, a glyph's
// position being its code; the glyphs after them are counted in a notice and never held, nor is
// a compressed font inflated into memory past them. A Unicode table, when the file has one, is
// not read. Absurd header fields (a PSF2 glyph size other than its height times its row bytes
// among them), truncation and corrupt gzip data are refused with the byte offset (in the
// inflated data for a compressed file).
ReadResult ParsePsf(std::string_view bytes);

// The most of a plain file's start that its first 256 glyphs, header included, can lie in; a
// font whose glyphs lie further is refused.
inline constexpr std::size_t kPsfStartBytes = std::size_t{1} << 20;

// A plain (not compressed) PSF file of `size` bytes read from its first bytes alone, `start`
// (at least its first kPsfStartBytes when it has them), as ParsePsf reads the whole file.
ReadResult ParsePsfStart(std::string_view start, std::size_t size);

// PSF2 of the 256 codes of a fitted font of any cell (a missing code is blank), with a Unicode
// table that gives each code its character in `codePage`; a code without one (code 0) has an empty
// entry. Plain bytes: compress them with DeflateGzip (gzip_stream.h) for a .psf.gz.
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
