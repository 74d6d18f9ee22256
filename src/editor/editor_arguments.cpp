/*
 * Reads the words after the program's name into an EditorArguments. Leading --width and --height
 * options are read first, each followed by its value; the scan stops at the first word that is
 * neither. A repeated option, a missing value or a bad value ends parsing with a one-line error. A
 * stopping word that starts with "--" is refused with the usage flag set. Otherwise the stopping
 * word and the one after it become the font file and the start character.
 */
#include "editor/editor_arguments.h"

#include <optional>

#include "font/glyph_shape.h"

namespace kestrova {

namespace {

// A side from 1 to 32 written in decimal, or nothing.
std::optional<int> GlyphSideIn(std::string_view text) {
  // Two digits at most keep the sum small and reject forms like "+8" or "8px", so "32" becomes
  // 3*10+2 = 32; the range itself is left to IsGlyphSide.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  int side = 0;
  for (char digit : text) side = side * 10 + (digit - '0');
  if (!IsGlyphSide(side)) return std::nullopt;
  return side;
}

// Returns the field an option word fills, or nullptr for any other word, which ends the option
// scan.
std::optional<int>* OptionField(EditorArguments& arguments, std::string_view word) {
  if (word == "--width") return &arguments.shape.width;
  if (word == "--height") return &arguments.shape.height;
  return nullptr;
}

}  // namespace

EditorArguments ParseEditorArguments(std::span<const std::string_view> words) {
  EditorArguments arguments;
  std::size_t next = 0;
  while (next < words.size()) {
    std::optional<int>* field = OptionField(arguments, words[next]);
    if (field == nullptr) break;
    const std::string_view option = words[next];
    // A repeated option is an error rather than letting the later value win.
    if (field->has_value()) {
      arguments.error = std::string(option) + " is given twice";
      return arguments;
    }
    // An option given as the last word has no value and gets the same message as a bad value.
    std::optional<int> side = next + 1 < words.size() ? GlyphSideIn(words[next + 1]) : std::nullopt;
    if (!side) {
      arguments.error =
          std::string(option) + " takes a whole number from 1 to " + std::to_string(kMaxGlyphSide);
      return arguments;
    }
    *field = side;
    next += 2;
  }
  if (next < words.size() && words[next].starts_with("--")) {
    const std::string word(words[next]);
    arguments.error = word + " is no option; a font file named like that is reached as ./" + word;
    arguments.showUsage = true;
    return arguments;
  }
  if (next < words.size()) arguments.fontFile = words[next];
  if (next + 1 < words.size()) arguments.startCharacter = words[next + 1];
  return arguments;
}

}  // namespace kestrova
