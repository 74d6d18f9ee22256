#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/bitmap_font.h"

namespace kestrova {

// 256 glyphs 8 pixels wide whose rows run through every byte value, each value at a different
// row of a different glyph at every height.
inline BitmapFont EveryByteFont(int height) {
  BitmapFont font;
  font.width = 8;
  font.height = height;
  int byte = 0;
  for (std::uint32_t code = 0; code < 256; ++code)
    for (int row = 0; row < height; ++row)
      font.glyphs[code].push_back(static_cast<std::uint8_t>(byte++ * 37 % 256));
  return font;
}

// The glyphs with codes 0 to 255, blank where a code is missing, as one table of bytes.
inline std::string GlyphTable(const BitmapFont& font) {
  std::string table;
  std::size_t glyphBytes = static_cast<std::size_t>(font.height) * RowBytes(font.width);
  for (std::uint32_t code = 0; code < 256; ++code) {
    auto found = font.glyphs.find(code);
    std::string glyph(glyphBytes, '\0');
    if (found != font.glyphs.end()) glyph.assign(found->second.begin(), found->second.end());
    table += glyph;
  }
  return table;
}

struct CommandResult {
  std::string output;
  int status = -1;
};

// Runs a shell command, collecting its standard output (standard error is left to the log).
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, count);
  result.status = ::pclose(pipe);
  return result;
}

// A Python script given inline, run by the Python that has Pillow.
inline CommandResult RunPython(const std::string& script, const std::string& arguments = "") {
  std::string quoted = "'";
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return RunCommand(std::string(KESTROVA_PYTHON) + " -c " + quoted + "' " + arguments);
}

}  // namespace kestrova
