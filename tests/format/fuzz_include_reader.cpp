// Any text as an include file: reading ends with a font or one error, never a crash, and a font
// that fits the editor comes back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/editor_font.h"
#include "format/include_format.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  using namespace kestrova::fuzz;
  ReadResult read = ParseInclude(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.Ok()) return 0;
  Check(read.font.width == 8 && read.font.height >= 1 && read.font.height <= 16);
  CheckByteCodedGlyphs(read.font);
  ReadResult fitted = FitToEditorFont(read.font, true);
  Check(fitted.Ok());
  std::vector<std::uint8_t> table = EditorTable(fitted.font);
  ReadResult again = ParseInclude(FormatInclude(table, fitted.font.height, false));
  Check(again.Ok() && EditorTable(again.font) == table);
  return 0;
}
