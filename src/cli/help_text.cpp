/*
 * Holds the text that --help prints and the refusal of a first argument that looks like an option
 * but is none. The help is kept in kHelpText, while the refusal writes straight to standard error
 * and puts the argument in twice. Neither one reads the format table or the editor's key handling,
 * so a change to either of those has to be copied into this text by hand.
 */
#include "cli/help_text.h"

#include <cstdio>
#include <string>

namespace kestrova {

// The adjacent literals join into one at compile time, so the view spans the whole text, and its
// data() is followed by the literal's terminating null, which lets it go to C functions that stop
// at one. Each line ends in its own line feed, and the text is printed as it stands, with no
// wrapping and nothing filled in.
const std::string_view kHelpText =
    "Usage: KESTROVA <fontfile> [<character>]\n"
    "\n"
    "Edits a font of 256 glyphs, 8 pixels wide and 8, 14 or 16 rows high, kept as raw\n"
    "bytes (2048, 3584 or 4096). A missing file is created after asking for its height.\n"
    "A name without a dot gets \".fon\". Editing starts on <character>, \"0\" without one.\n"
    "Saving also writes an assembler include file: the font file's name up to its first\n"
    "dot, then \".inc\".\n"
    "\n"
    "Keys:\n"
    "  Arrows                  move the cursor over the glyph\n"
    "  Home, End               top-left, bottom-right corner\n"
    "  Ctrl-Home, Ctrl-End     top-right, bottom-left corner\n"
    "  Del                     toggle the pixel under the cursor\n"
    "  PgDn                    lock painting on/off: the cursor paints the locked value\n"
    "  a character             edit the glyph of that character\n"
    "  Ctrl-PgUp, Ctrl-PgDn    next, previous character\n"
    "  Ins, then a character   copy that character's glyph here (Ins cancels)\n"
    "  Ctrl-F, Ctrl-V, Ctrl-W  glyph to clipboard, paste, swap with the clipboard\n"
    "  Ctrl-L, Ctrl-R          rotate the glyph left, right (8x8 only)\n"
    "  Ctrl-A, Ctrl-Z          rotate every glyph left, right (8x8 only)\n"
    "  Ctrl-G                  GLCD mode: the include file holds columns (8x8 only)\n"
    "  F2, F3                  save; leave (asks first when the font has changed)\n"
    "  Alt-U, Alt-E            undo, redo the last glyph change (up to 1024 steps)\n"
    "  Alt-H/J/K/L             slide the glyph left, down, up, right; pixels wrap round\n"
    "  Alt-M, Alt-F            mirror the glyph left to right, flip it upside down\n"
    "  Alt-I, Alt-C            invert, clear the glyph\n"
    "  Alt-P                   show or hide the glyph and its neighbours at true size\n"
    "\n"
    "Options: --help, --version. A font file named like an option: ./--help\n"
    "\n"
    "Converting a font without the editor (exit status 0, or 1 with one line on stderr):\n"
    "  kestrova --convert INPUT OUTPUT [--from FORMAT] [--to FORMAT] [--glcd] [--lsb-first]\n"
    "                     [--codes FIRST-LAST] [--name IDENTIFIER] [--pad] [--scale N]\n"
    "                     [--height 8|14|16] [--size PIXELS] [--codepage 437|latin1]\n"
    "  Formats, by --from/--to or by the file name's extension:\n"
    "    raw  .fon .f08 .f14 .f16 .bin .rom   the editor's own files\n"
    "    psf  .psf .psfu .psf.gz .psfu.gz     Linux console fonts (PSF2 with a Unicode table)\n"
    "    bdf  .bdf                            X11 bitmap fonts\n"
    "    inc  .inc                            the include file (--glcd: GLCD mode's)\n"
    "    c    .h .c                           a C array (written only; --glcd, --lsb-first,\n"
    "                                         --codes 32-126, --name IDENTIFIER)\n"
    "    png  .png                            16 x 16 glyphs, black on white (--scale N)\n"
    "    ttf  .ttf .otf .ttc .otb .woff       TrueType and OpenType, read only, drawn by\n"
    "    pcf  .pcf .pcf.gz                    FreeType into 8 x --height cells (16 by default)\n"
    "                                         at --size pixels (else the largest that fits);\n"
    "                                         --codepage latin1: code n is U+00nn (PSF output:\n"
    "                                         its Unicode table too)\n"
    "  \"-\" reads standard input or writes standard output; its format must then be given.\n"
    "  Fonts must be 8 pixels wide and 8, 14 or 16 rows high; --pad adds blank rows to a\n"
    "  lower font up to the next of those. Codes beyond 255 are left out.\n"
    "\n"
    "Looking at a font without the editor (any format --convert reads; raw for other names):\n"
    "  kestrova --show FONT [TEXT]   TEXT drawn with the font in half blocks (\"##\" pairs\n"
    "                                outside a UTF-8 locale); without TEXT, the whole font\n";

int RefuseUnknownOption(std::string_view argument1) {
  // A string_view need not end in a null, so the argument is copied into a string, whose c_str()
  // gives %s a terminated text.
  const std::string name(argument1);
  // The name goes in twice: "--hlep" gives "--hlep is no option; a font file named like that is
  // reached as ./--hlep", after the editor's usage line.
  std::fprintf(stderr,
               "Usage: KESTROVA <fontfile> [<character>]\n"
               "kestrova: %s is no option; a font file named like that is reached as ./%s\n",
               name.c_str(), name.c_str());
  // This is 1, the same status that --convert and --show return when they refuse.
  return 1;
}

}  // namespace kestrova
