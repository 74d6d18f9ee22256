#pragma once

#include <span>
#include <string>
#include <string_view>

#include "font/raw_shape.h"

namespace kestrova {

// The editor's command line: [--width W] [--height H] <fontfile> [<character>]. The options
// come first, from a fixed list, so that every other word is the font file's name or the start
// character as before; a font file named like an option is reached as ./--width.
struct EditorArguments {
  std::string_view fontFile;        // empty when absent
  std::string_view startCharacter;  // empty when absent
  ShapeRequest shape;
  std::string error;       // one line on a bad option
  bool showUsage = false;  // the error is a word that only looks like an option

  bool Ok() const { return error.empty(); }
};

// Reads the words after the program's name. Extra words after the start character are ignored.
// A font file's name that starts with "--" is taken for a mistyped option, which would otherwise
// create a font of that name: it is refused, saying how such a file is reached.
EditorArguments ParseEditorArguments(std::span<const std::string_view> words);

}  // namespace kestrova
