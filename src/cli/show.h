#pragma once

#include <span>
#include <string_view>

namespace kestrova {

extern const std::string_view kShowUsage;

// kestrova --show FONT [TEXT]: `arguments` are the words after "--show". Draws TEXT with the
// font on standard output, or the whole font as a table without TEXT. Needs no terminal.
// Returns the exit code: 0, or 1 with one line on standard error and nothing on standard
// output when the font cannot be read.
int RunShow(std::span<const std::string_view> arguments);

}  // namespace kestrova
