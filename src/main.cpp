#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "cli/convert.h"
#include "cli/help_text.h"
#include "cli/show.h"
#include "editor/editor_program.h"

// Chooses the mode from the first argument; everything else is the editor's.
int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string_view argument1 = words.empty() ? "" : words.front();
  if (argument1 == "--help") {
    std::fputs(kestrova::kHelpText.data(), stdout);
    return 0;
  }
  if (argument1 == "--version") {
    std::puts("kestrova " KESTROVA_VERSION);
    return 0;
  }
  const auto rest = std::span(words).subspan(words.empty() ? 0 : 1);
  if (argument1 == "--convert") return kestrova::RunConvert(rest);
  if (argument1 == "--show") return kestrova::RunShow(rest);
  return kestrova::RunEditorProgram(words);
}
