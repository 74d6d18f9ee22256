/*
 * Maps a byte code to the character it stands for, giving 0 for code 0 and for Latin-1's control
 * codes.
 */
#include "format/code_pages.h"

#include "console/code_page_437.h"

namespace kestrova {

char32_t CharacterOfCode(CodePage codePage, std::uint8_t code) {
  if (code == 0) return 0;
  if (codePage == CodePage::Cp437) return GlyphCodePoint(code);
  bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
  return control ? 0 : code;
}

}  // namespace kestrova
