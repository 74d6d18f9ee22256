/*
 * Dispatches on the first argument: --help and --version print and return 0, --convert and --show
 * hand the later arguments to their runners, other "--" words are refused, and anything else (even
 * none) opens the editor.
 */
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/convert.h"
#include "cli/help_text.h"
#include "cli/show.h"
#include "editor/editor_program.h"

// Chooses the mode from the first argument; everything else is the editor's.
int main(int argc, char** argv) {
  const std::string_view argument1 = argc > 1 ? argv[1] : "";
  const std::string_view argument2 = argc > 2 ? argv[2] : "";
  if (argument1 == "--help") {
    std::fputs(kestrova::kHelpText.data(), stdout);
    return 0;
  }
  if (argument1 == "--version") {
    std::puts("kestrova " KESTROVA_VERSION);
    return 0;
  }
  // std::min keeps the start inside argv when argc is 0 or 1, so the list is then empty.
  const std::vector<std::string_view> rest(argv + std::min(argc, 2), argv + argc);
  if (argument1 == "--convert") return kestrova::RunConvert(rest);
  if (argument1 == "--show") return kestrova::RunShow(rest);
  if (argument1.starts_with("--")) return kestrova::RefuseUnknownOption(argument1);
  return kestrova::RunEditorProgram(argument1, argument2);
}
