// Any text as a BDF font: reading ends with a font or one error, never a crash, and the same
// whether the text comes whole or in pieces; a font is refused by the fitting only for a cell over
// 32x32, and comes back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/bdf_format.h"
#include "format/editor_font.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  using namespace kestrova::fuzz;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadResult read = ParseBdf(text);
  // The same text fed in pieces of a length taken from it reads the same, however its lines fall.
  std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
  BdfReading reading;
  for (std::size_t at = 0; at < size && FeedBdf(reading, text.substr(at, piece)); at += piece) {
  }
  ReadResult pieces = FinishBdf(reading);
  Check(pieces.error == read.error && pieces.notices == read.notices);
  Check(pieces.font.width == read.font.width && pieces.font.height == read.font.height &&
        pieces.font.glyphs == read.font.glyphs);
  if (!read.Ok()) {
    Check(read.error.starts_with("line "));
    return 0;
  }
  CheckByteCodedGlyphs(read.font);
  ReadResult fitted = FitToEditorFont(read.font, true);
  if (!fitted.Ok()) {
    Check(read.font.width > kMaxGlyphSide || read.font.height > kMaxGlyphSide);
    return 0;
  }
  CheckGlyphSizes(fitted.font);
  ReadResult again = ParseBdf(FormatBdf(fitted.font));
  Check(again.Ok() && again.notices.empty());
  Check(EditorTable(again.font) == EditorTable(fitted.font));
  return 0;
}
