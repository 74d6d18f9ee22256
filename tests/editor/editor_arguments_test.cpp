/*
 * Checks that ParseEditorArguments reads the options first, then the font file and the start
 * character, and reports errors. Each table case holds the words and the fields the parse must
 * yield, and an empty optional means the size was not given. Errors come in two kinds, told apart
 * by showUsage. A bad value or a repeated option gives a one-line error with showUsage false. A
 * word that only looks like an option gives the usage and a hint to prefix it with ./.
 */
#include "editor/editor_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova {
namespace {

// Options count only before the first other word. After "f.fon", "--width" is taken as the start
// character and a third word such as "more" is ignored. A name that begins with ./ is a plain font
// file even when "--width" follows.
TEST(EditorArguments, OptionsComeBeforeTheFontFile) {
  struct Case {
    std::vector<std::string_view> words;
    std::string_view fontFile, startCharacter;
    std::optional<int> width, height;
  };
  const Case cases[] = {
      {{}, "", "", {}, {}},
      {{"f.fon"}, "f.fon", "", {}, {}},
      {{"f.fon", "A", "more"}, "f.fon", "A", {}, {}},
      {{"--width", "5", "f.fon"}, "f.fon", "", 5, {}},
      {{"--height", "32", "--width", "1", "f.fon", "B"}, "f.fon", "B", 1, 32},
      {{"--width", "12"}, "", "", 12, {}},
      {{"f.fon", "--width", "12"}, "f.fon", "--width", {}, {}},
      {{"./--width", "A"}, "./--width", "A", {}, {}},
  };
  for (const Case& c : cases) {
    EditorArguments arguments = ParseEditorArguments(c.words);
    // ASSERT ends the test at the first case that fails to parse, and it prints that parse error.
    ASSERT_TRUE(arguments.Ok()) << arguments.error;
    EXPECT_EQ(arguments.fontFile, c.fontFile);
    EXPECT_EQ(arguments.startCharacter, c.startCharacter);
    EXPECT_EQ(arguments.shape.width, c.width);
    EXPECT_EQ(arguments.shape.height, c.height);
  }
}

TEST(EditorArguments, BadOptionValuesAreOneLine) {
  const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
      {{"--width", "0", "f.fon"}, "--width takes a whole number from 1 to 32"},
      {{"--width", "33", "f.fon"}, "--width takes a whole number from 1 to 32"},
      {{"--height", "x", "f.fon"}, "--height takes a whole number from 1 to 32"},
      {{"--height", "-8", "f.fon"}, "--height takes a whole number from 1 to 32"},
      {{"--height"}, "--height takes a whole number from 1 to 32"},
      {{"--width", "8", "--width", "9", "f.fon"}, "--width is given twice"},
  };
  for (const auto& [words, error] : cases) {
    EXPECT_EQ(ParseEditorArguments(words).error, error);
    // showUsage stays false here, which sets a bad value apart from an unknown option.
    EXPECT_FALSE(ParseEditorArguments(words).showUsage);
  }
}

// A word that only looks like an option would make a font file of that name.
TEST(EditorArguments, AMistypedOptionIsRefusedWithTheUsage) {
  for (std::vector<std::string_view> words :
       {std::vector<std::string_view>{"--shwo", "f.fon"}, {"--width", "5", "--hieght", "7"}}) {
    EditorArguments arguments = ParseEditorArguments(words);
    EXPECT_TRUE(arguments.showUsage);
    // The unknown word is the second-last word in both cases: "--shwo" at index 0 of two words and
    // "--hieght" at index 2 of four.
    EXPECT_EQ(arguments.error, std::string(words[words.size() - 2]) +
                                   " is no option; a font file named like that is reached as ./" +
                                   std::string(words[words.size() - 2]));
  }
}

}  // namespace
}  // namespace kestrova
