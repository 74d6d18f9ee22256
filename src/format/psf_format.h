#pragma once

#include <string>
#include <string_view>

#include "format/bitmap_font.h"
#include "format/code_pages.h"

namespace kestrova {

// A PC screen font (the Linux console's): PSF1 or PSF2, plain or gzip-compressed (told apart
// by the magic numbers). The font has the file's cell size and one glyph per position, the
// position being its code; a Unicode table, when the file has one, is not read. Absurd header
// fields, truncation and corrupt gzip data are refused with the byte offset (in the inflated
// data for a compressed file).
ReadResult ParsePsf(std::string_view bytes);

// PSF2 of the 256 codes of a fitted font (a missing code is blank), with a Unicode table that
// gives each code its character in `codePage`; a code without one (code 0) has an empty entry.
// Plain bytes: compress them with DeflateGzip (gzip_stream.h) for a .psf.gz.
std::string FormatPsf(const BitmapFont& fitted, CodePage codePage);

}  // namespace kestrova
