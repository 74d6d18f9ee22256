#pragma once

#include <string_view>

namespace kestrova {

// What --help prints: every mode, the editor's keys and the converter's formats.
extern const std::string_view kHelpText;

// Argument 1 starts with "--" but is no option: most likely a mistyped one, which the editor
// would take for a new font's name. Writes the editor's usage and how a font file of that name
// is reached to standard error, and returns the exit status 1.
int RefuseUnknownOption(std::string_view argument1);

}  // namespace kestrova
