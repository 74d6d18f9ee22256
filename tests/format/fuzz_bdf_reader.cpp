// Any text as a BDF font: reading ends with a font or one error, never a crash; a font is
// refused by the fitting only for a cell over 32x32, and comes back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/bdf_format.h"
#include "format/editor_font.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  using namespace kestrova::fuzz;
  ReadResult read = ParseBdf(std::string_view(reinterpret_cast<const char*>(data), size));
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
