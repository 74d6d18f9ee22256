#pragma once

#include <string_view>

namespace kestrova {

// The editor on the real terminal, from taking it over to giving it back, whatever way the
// run ends: its exit code. A hang-up, a termination or any other signal that would end the
// program keeps unsaved glyphs in a rescue file and ends the process as that signal would.
int RunEditorProgram(std::string_view argument1, std::string_view argument2);

}  // namespace kestrova
