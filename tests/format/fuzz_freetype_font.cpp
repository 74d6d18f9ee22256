// Any bytes as a TrueType, OpenType or PCF font, with options taken from the last byte: the
// reader gives either an error line or 256 cells of the chosen size, never both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/freetype_font.h"
#include "fuzz_checks.h"

namespace {

using kestrova::fuzz::Check;

// The last byte chooses the options, so that whole real fonts work as seeds unchanged.
kestrova::FreeTypeOptions OptionsFrom(std::string_view bytes) {
  kestrova::FreeTypeOptions options;
  unsigned choice = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back());
  static constexpr int kCells[][2] = {{8, 8},  {8, 14},  {8, 16},  {5, 7},
                                      {6, 12}, {12, 24}, {16, 32}, {32, 32}};
  options.width = kCells[choice % 8][0];
  options.height = kCells[choice % 8][1];
  options.codePage = (choice / 8) % 2 ? kestrova::CodePage::Latin1 : kestrova::CodePage::Cp437;
  if ((choice / 16) % 2) options.size = 1 + static_cast<int>(choice / 32) % 24;
  return options;
}

// Real fonts of each kind FreeType is given: gzip-compressed PCF, a bitmap-only OTB, TrueType.
std::vector<std::string> arguments;
std::vector<char*> argumentPointers;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back("-seed_inputs=" FUZZ_SEED_FONTS);
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = argumentPointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestrova::FreeTypeOptions options = OptionsFrom(bytes);
  kestrova::ReadResult result = kestrova::ParseFreeTypeFont(bytes, options);
  if (!result.Ok()) {
    Check(result.error.find('\n') == std::string::npos && result.font.glyphs.empty());
    return 0;
  }
  Check(result.font.glyphs.size() == 256 && result.notices.size() <= 2);
  Check(result.font.width == options.width && result.font.height == options.height);
  kestrova::fuzz::CheckGlyphSizes(result.font);
  return 0;
}
