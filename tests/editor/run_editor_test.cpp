/*
 * Tests RunEditor on a scripted console. Each test writes font.fon, or leaves it absent, and
 * queues keys; RunEditorTest::Run then opens a console of the given size and runs the editor to
 * its end, checking that every key was read and that no extended key was left half read. Checks
 * passed to keys.Before(n, ...) look at the screen as it stands when key n (counted from 0) is
 * about to be read. The fixture's members outlive loop iterations, so per-case loops reset the
 * keys and close the font file before each run.
 */
#include "editor/run_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/program_exit.h"
#include "edit_test_support.h"
#include "editing_fixture.h"
#include "screen_test_support.h"

namespace kestrova {
namespace {

using namespace testing;

// A font with one pixel on in the glyph of "0", the code editing starts on by default.
std::string StartFont() {
  // A table of the default width and 8 rows. Byte '0' * 8 is row 1 of glyph 48, at 8 bytes per
  // glyph, and 0x80 is its leftmost pixel, the one Del at the start position toggles.
  std::string bytes(TableSize(kDefaultGlyphWidth, 8), '\0');
  bytes['0' * 8] = char(0x80);
  return bytes;
}

class RunEditorTest : public EditorSessionTest {
 protected:
  // Width and height default to an 80x25 screen, and an empty argument2 makes editing start on
  // "0".
  int Run(const std::string& script, std::string_view argument2 = {}, int width = 80,
          int height = 25) {
    keys.Type(script);
    OpenConsole(*console, keys, width, height);
    int exitCode =
        RunEditor(*console, font, editor, clipboard, *history, "font.fon", argument2, true);
    EXPECT_EQ(keys.KeysLeft(), 0u);
    EXPECT_FALSE(console->hasPendingKey) << "an extended key was read only in half";
    return exitCode;
  }

  void ExpectBlankScreen() const {
    // Cells are 1-based, and each must be a space in colour 7 on 0. The window must also be back
    // to the full screen and the cursor at home.
    for (int row = 1; row <= console->height; ++row)
      for (int column = 1; column <= console->width; ++column)
        ASSERT_EQ(CellAt(*console, column, row), (Cell{' ', Colours(7, 0)}))
            << "at column " << column << ", row " << row;
    EXPECT_EQ(console->window.top, 1);
    EXPECT_EQ(console->window.bottom, console->height);
    EXPECT_EQ(console->window.right, console->width);
    EXPECT_EQ(console->cursorColumn, 1);
    EXPECT_EQ(console->cursorRow, 1);
  }
};

// Argument 2 gives the code that typing its first character gives.
TEST(StartCode, IsTheCodeOfTheFirstCharacterOfArgumentTwo) {
  struct Case {
    const char* what;
    std::string_view argument2;
    bool utf8Locale;
    int code;
  };
  const Case cases[] = {
      {"no argument", "", true, '0'},
      {"a letter", "A", true, 65},
      {"only the first character counts", "65", true, '6'},
      {"e acute is 130 in code page 437", "\xC3\xA9", true, 130},
      {"followed by more", "\xC3\xA9t\xC3\xA9", true, 130},
      {"light shade", "\xE2\x96\x91", true, 176},
      {"non-breaking space", "\xC2\xA0", true, 255},
      {"the euro sign has no code page byte: the first byte", "\xE2\x82\xAC", true, 0xE2},
      {"a control glyph is no typed control byte: the first byte", "\xE2\x98\xBA", true, 0xE2},
      {"broken UTF-8: the first byte", "\xE9t\xE9", true, 0xE9},
      {"cut short: the first byte", "\xC3", true, 0xC3},
      {"another locale: the first byte", "\xC3\xA9", false, 0xC3},
      {"Latin-1 in another locale", "\xE9", false, 0xE9},
      {"byte 255", "\xFF", false, 255},
  };
  // For example "\xC3\xA9" in a UTF-8 locale decodes to e acute, which code page 437 puts at 130.
  // With utf8Locale false the same bytes give only the first byte, 0xC3.
  for (const Case& c : cases) EXPECT_EQ(StartCodeFrom(c.argument2, c.utf8Locale), c.code) << c.what;
}

TEST_F(RunEditorTest, UnchangedFontLeavesWithoutAQuestionOnABlankScreen) {
  WriteWholeFile("font.fon", StartFont());
  // Index 0 is the screen as first drawn. Grid row 1 of "A" is screen row 6 from column 50, and it
  // is all dots because StartFont sets a pixel of "0" only.
  keys.Before(0, [&] {
    EXPECT_EQ(CellsText(*console, 1, 12, 28), "View ASCII character  65 \"A\"");
    EXPECT_EQ(CellsText(*console, 50, 6, 8), "........");
  });
  EXPECT_EQ(Run(kF3, "A"), 0);
  ExpectBlankScreen();
  EXPECT_FALSE(font.fontFile.IsOpen());
  EXPECT_EQ(ReadWholeFile("font.fon"), StartFont());
  EXPECT_FALSE(std::filesystem::exists("font.inc")) << "nothing was saved";
}

TEST_F(RunEditorTest, StartUpResetsTheFlagsThatLastTheWholeRun) {
  WriteWholeFile("font.fon", StartFont());
  // These values would carry into the run unless start-up resets them. The grid then shows
  // "@......." because glyphs come from the file, not from the 0xFF fill.
  editor.locked = true;
  editor.lockValue = false;
  editor.glcdMode = true;
  font.glyphs.fill(0xFF);
  keys.Before(0, [&] {
    EXPECT_EQ(CellsText(*console, 10, 14, 16), std::string(16, ' '));
    EXPECT_EQ(CellsText(*console, 50, 6, 8), "@.......");
  });
  Run(kF3);
  EXPECT_FALSE(editor.locked);
  EXPECT_TRUE(editor.lockValue);
  EXPECT_FALSE(editor.glcdMode);
  EXPECT_EQ(font.glyphs[0], 0);
  EXPECT_EQ(font.glyphs.back(), 0) << "the whole table is zeroed before loading";
}

TEST_F(RunEditorTest, ChangedFontAsksOnceInTheEditingWindow) {
  WriteWholeFile("font.fon", StartFont());
  // Before key 2, Del and F3 have been handled. The question sits at column 20 of row 13 in
  // yellow, with the cursor just past it, and rows 3 to 22 are cleared around it while title row 2
  // and key row 25 stay.
  keys.Before(2, [&] {
    std::string questionRow = Row({{20, kSaveQuestion}});
    questionRow.resize(80, ' ');
    EXPECT_EQ(RowText(*console, 13), questionRow);
    EXPECT_EQ(console->cursorColumn, 20 + static_cast<int>(kSaveQuestion.size()));
    EXPECT_EQ(CellAt(*console, 20, 13).attribute, Colours(14, 0));
    for (int row = 3; row <= 22; ++row)
      if (row != 13) {
        EXPECT_EQ(RowText(*console, row), std::string(80, ' ')) << row;
      }
    EXPECT_EQ(RowText(*console, 2).substr(0, 14), "Editing file \"");
    EXPECT_EQ(RowText(*console, 25).substr(0, 7), "F2 Save");
  });
  EXPECT_EQ(Run(kDel + kF3 + "n"), 0);
  ExpectBlankScreen();
}

TEST_F(RunEditorTest, OnlyYesSavesTheChangedFont) {
  struct Case {
    std::string answer;
    bool saved;
  };
  // Any answer but y or Y declines, including Enter, Esc, an arrow and F2, and every declined run
  // still exits 0.
  const Case cases[] = {{"y", true},     {"Y", true},  {"n", false}, {"\r", false},
                        {"\x1b", false}, {kUp, false}, {kF2, false}};
  for (const Case& c : cases) {
    // Each case gets a fresh directory, and the keys are reset and the font file closed because
    // the fixture carries both over from the previous case.
    ScratchDirectory perCase;
    WriteWholeFile("font.fon", StartFont());
    keys.Reset();
    CloseFontFile(font.fontFile);
    EXPECT_EQ(Run(kDel + kF3 + c.answer), 0) << ::testing::PrintToString(c.answer);
    std::string expected = StartFont();
    // Del turned the 0x80 pixel off, so a saved file holds 0 there.
    if (c.saved) expected['0' * 8] = 0;
    EXPECT_EQ(ReadWholeFile("font.fon"), expected) << ::testing::PrintToString(c.answer);
    EXPECT_EQ(std::filesystem::exists("font.inc"), c.saved);
    ExpectBlankScreen();
  }
}

TEST_F(RunEditorTest, RotationOfATallFontAsksAlthoughNoGlyphChanged) {
  // An 8x14 table with every byte 0x55. Ctrl+Z ("\x1a") is the only edit, and F3 must still show
  // the question.
  WriteWholeFile("font.fon", std::string(TableSize(kDefaultGlyphWidth, 14), '\x55'));
  keys.Before(2, [&] { EXPECT_EQ(CellsText(*console, 20, 13, 17), "Font has changed."); });
  Run(std::string("\x1a") + kF3 + "n");
}

TEST_F(RunEditorTest, TooSmallScreenEndsBeforeDrawingAndKeepsANewFont) {
  struct Case {
    int width, height;
    std::string sizeKey;
    std::string message;
  };
  // No font.fon exists, so the editor asks for a size: 6 gives 8x16, 8 gives 8x8 and 4 gives 8x14.
  // Each screen is one row or one column short of that size's minimum.
  const Case cases[] = {
      {80, 24, "6", "ERROR: Terminal too small (80x24): 8x16 fonts need at least 80x25"},
      {79, 25, "8", "ERROR: Terminal too small (79x25): 8x8 fonts need at least 80x20"},
      {80, 22, "4", "ERROR: Terminal too small (80x22): 8x14 fonts need at least 80x23"}};
  for (const Case& c : cases) {
    ScratchDirectory perCase;
    keys.Reset();
    CloseFontFile(font.fontFile);
    // The refusal leaves through a ProgramExit exception carrying status 1, not through
    // RunEditor's return value.
    try {
      Run(c.sizeKey, {}, c.width, c.height);
      ADD_FAILURE() << "the editor ran on " << c.width << "x" << c.height;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode, 1);
    }
    EXPECT_EQ(RowText(*console, 2).substr(0, c.message.size()), c.message);
    // The new font and its include are written before the size check, at the height the key chose.
    EXPECT_EQ(ReadWholeFile("font.fon").size(), TableSize(kDefaultGlyphWidth, font.height));
    EXPECT_TRUE(std::filesystem::exists("font.inc"));
  }
}

TEST_F(RunEditorTest, SmallestScreenOfEachHeightIsEnough) {
  struct Case {
    int height, screenHeight;
  };
  // Each height on exactly its minimum screen must still draw the whole layout.
  for (Case c : {Case{8, 20}, Case{14, 23}, Case{16, 25}}) {
    ScratchDirectory perCase;
    WriteWholeFile("font.fon", std::string(TableSize(kDefaultGlyphWidth, c.height), '\0'));
    keys.Reset();
    CloseFontFile(font.fontFile);
    // Before key 2, after End and the first Ins, the key help is on the last row and row 17 starts
    // "Press c". The grid's last row is at height + 5, since grid row 1 is screen row 6.
    keys.Before(2, [&] {
      EXPECT_EQ(RowText(*console, c.screenHeight).substr(0, 7), "F2 Save");
      EXPECT_EQ(CellsText(*console, 1, 17, 7), "Press c");
      EXPECT_EQ(CellsText(*console, 50, c.height + 5, 8), "........");
      EXPECT_EQ(RowText(*console, 3), std::string(80, ' '));
    });
    EXPECT_EQ(Run(kEnd + kIns + kIns + kF3, {}, 80, c.screenHeight), 0);
  }
}

}  // namespace
}  // namespace kestrova
