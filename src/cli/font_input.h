#pragma once

#include <string>

#include "cli/font_formats.h"
#include "format/bitmap_font.h"

namespace kestrova {

// Reads the font file `name` ("-" for standard input) in `format` and fits it to the editor's
// shape. On success the notices of what was left out are written to standard error; a failure,
// a format without a reader among them, is returned in `error` for the caller to report with
// the file's name.
ReadResult ReadEditorFont(const std::string& name, const FontFormat& format,
                          const ConvertOptions& options);

}  // namespace kestrova
