#pragma once

#include <span>
#include <string_view>

namespace kestrova {

// The editor on the real terminal, from taking it over to giving it back, whatever way the
// run ends: its exit code. `words` are the command line after the program's name. A bad
// option is one line on standard error (with the usage line for a word that only looks like
// one) and exit status 1, before the terminal is touched. A hang-up, a termination or any other
// signal that would end the program keeps unsaved glyphs in a rescue file and ends the process
// as that signal would.
int RunEditorProgram(std::span<const std::string_view> words);

}  // namespace kestrova
