#pragma once

#include <cstdint>

namespace kestrova {

// Which character each of the 256 codes stands for where a font is indexed by Unicode.
enum class CodePage : std::uint8_t {
  Cp437,   // the IBM PC's, with its graphic characters for 1 to 31 and 127; how the editor shows
           // codes
  Latin1,  // code n is U+00nn; the control codes 0 to 31 and 127 to 159 have none
};

// The character of a code, or 0 when the code has none (code 0 in every code page).
char32_t CharacterOfCode(CodePage codePage, std::uint8_t code);

}  // namespace kestrova
