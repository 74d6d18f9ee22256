// Any bytes as a PSF file, as they are and (when the first byte is odd) gzip-compressed so that
// they reach the PSF reader through zlib: a font read is well formed and writes back to itself,
// its Unicode table included, and anything else is one line of refusal. The place of the glyphs
// in a plain file is checked too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/gzip_stream.h"
#include "format/psf_format.h"
#include "fuzz_checks.h"

namespace {

using kestrova::BitmapFont;
using kestrova::ReadResult;
using kestrova::fuzz::Check;

void CheckRead(const ReadResult& read) {
  if (!read.Ok()) {
    kestrova::fuzz::CheckRefusal(read);
    return;
  }
  const BitmapFont& font = read.font;
  Check(font.width >= 1 && font.width <= 64 && font.height >= 1 && font.height <= 128);
  // Only the first 256 glyphs are held, whatever the file holds.
  Check(!font.glyphs.empty() && font.glyphs.size() <= 256 && font.glyphs.rbegin()->first < 256);
  // Codes beyond 255, and a table left out.
  Check(read.notices.size() <= 2);
  kestrova::fuzz::CheckByteCodedGlyphs(font);
  // A table has an entry for each glyph held, and no more.
  Check(!font.unicode || font.unicode->size() == font.glyphs.size());

  ReadResult again = kestrova::ParsePsf(kestrova::FormatPsf(font, kestrova::CodePage::Cp437));
  Check(again.Ok() && again.font.width == font.width && again.font.height == font.height);
  Check(again.notices.empty() && again.font.unicode.has_value());
  for (const auto& [code, glyph] : font.glyphs) Check(again.font.glyphs.at(code) == glyph);
  if (!font.unicode) return;
  for (std::size_t code = 0; code < again.font.unicode->size(); ++code)
    Check((*again.font.unicode)[code] ==
          (code < font.unicode->size() ? (*font.unicode)[code] : kestrova::UnicodeEntry{}));
}

// The place the editor writes glyphs back to lies inside the file, and is found exactly when the
// reader takes the plain file.
void CheckGlyphPlace(std::string_view bytes) {
  const kestrova::PsfGlyphPlace place = kestrova::LocatePsfGlyphs(bytes);
  const ReadResult read = kestrova::ParsePsf(bytes);
  if (kestrova::IsGzip(bytes)) {
    Check(!place.Ok());
    return;
  }
  Check(place.Ok() == read.Ok());
  if (!place.Ok()) return;
  Check(place.width == read.font.width && place.height == read.font.height);
  const std::size_t glyphBytes =
      static_cast<std::size_t>(place.height) * kestrova::RowBytes(place.width);
  Check(place.firstGlyph + place.glyphCount * glyphBytes <= bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRead(kestrova::ParsePsf(bytes));
  CheckGlyphPlace(bytes);
  if (size > 0 && (data[0] & 1) != 0) {
    kestrova::GzipResult compressed = kestrova::DeflateGzip(bytes.substr(1));
    Check(compressed.Ok());
    CheckRead(kestrova::ParsePsf(compressed.bytes));
  }
  return 0;
}
