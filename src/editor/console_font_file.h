#pragma once

#include <string_view>

#include "console/console.h"
#include "font/font_store.h"
#include "font/load_font.h"
#include "font/raw_shape.h"

namespace kestrova {

// The endings a Linux console font goes by: ".psf", ".psfu", ".psf.gz" and ".psfu.gz". Returns
// the one `fileName` ends in, or an empty view.
std::string_view ConsoleFontEnding(std::string_view fileName);

// The ending that names a plain console font of the same kind: ".psf" or ".psfu".
std::string_view PlainConsoleFontEnding(std::string_view fileName);

enum class ConsoleFontOpening { NotConsoleFont, Existing, Created };

// Opens argument 1 as a console font when its name has a console font's ending and its contents
// (inflated, for a gzip file) start with a PSF magic number: the shape comes from the header,
// glyphs 0 to 255 are read, and the whole file is kept to be written back around them. A
// missing file with such a name is created as a font of 256 blank glyphs with a code page 437
// Unicode table, in the shape `request` gives or the size prompt asks for; it must be saved
// before it is edited. Every other file is left to the raw rules (NotConsoleFont, nothing open).
// A console font the editor cannot hold, or one given with a shape request, is refused with one
// line and exit code 1, and nothing is written.
ConsoleFontOpening OpenConsoleFont(FontStore& font, Console& console, std::string_view argument1,
                                   const ShapeRequest& request);

}  // namespace kestrova
