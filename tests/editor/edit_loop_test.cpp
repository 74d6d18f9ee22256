/*
 * Tests of the edit loop. Each test loads a font of a given glyph height, runs a script of keys
 * through EditThenLeave, and checks the editor state, the font bytes, the saved files and the
 * screen cells. keys.Before(n, ...) runs a check once n keys have gone in, so a test can look at
 * or mark the screen partway through a script. Scribble writes an 'X' that only a redraw removes,
 * which shows whether a later pass repainted that cell. Each case loop calls Load again first, so
 * no case sees another's edits.
 */
#include "editor/edit_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit_test_support.h"
#include "editing_fixture.h"
#include "editor/editor_screen.h"
#include "font/load_font.h"
#include "format/include_format.h"
#include "screen_test_support.h"

namespace kestrova {
namespace {

using namespace testing;

// The code of the character '0', which is 48. Editing starts on this code unless a test says
// otherwise.
constexpr std::uint8_t kZero = '0';

class EditLoopTest : public EditingTest {
 protected:
  // Editing here starts on "0", as the program does without argument 2.
  void EditThenLeave(const std::string& script, std::uint8_t startCode = kZero) {
    EditingTest::EditThenLeave(script, startCode);
  }

  // Each reader takes a fixed stretch of cells given as column, row and width. The expected
  // strings match those widths, for example the ten cells of "LOCKED OFF".
  std::string StatusLine() const { return CellsText(*console, 1, 12, 28); }
  std::string LockField() const { return CellsText(*console, 10, 14, 10); }
  std::string GlcdField() const { return CellsText(*console, 22, 14, 4); }
  std::string CopyPromptRow() const { return CellsText(*console, 1, 17, 42); }
  // A mark on the screen that only a redraw of its cell wipes out.
  void Scribble(int column, int row) {
    // Cells are stored row by row with a stride of kMaxScreenSide, not the console width. So
    // column 50, row 6 is index 5 * kMaxScreenSide + 49.
    console->cells[static_cast<std::size_t>(row - 1) * kMaxScreenSide + (column - 1)].character =
        'X';
  }
};

// A font whose glyph of code c has every row equal to c, so each glyph is told apart.
std::string CodePatternFont(int height) {
  // The table holds 256 glyphs of height bytes each. Code 65's glyph is height bytes of 0x41, so
  // every grid row shows PixelPicture(65).
  std::string bytes;
  for (int code = 0; code < 256; ++code) bytes.append(static_cast<std::size_t>(height), char(code));
  return bytes;
}

// A 14-row font gives an 8 by 14 grid: twenty Downs stop at row 14 and ten Rights stop at column
// 8.
TEST_F(EditLoopTest, CursorStopsAtTheGridEdges) {
  struct Case {
    std::string keys;
    int row, column;
  };
  const Case cases[] = {{kUp, 1, 1},
                        {kLeft, 1, 1},
                        {Repeat(kDown, 20), 14, 1},
                        {Repeat(kRight, 10), 1, 8},
                        {kEnd + kDown + kRight, 14, 8},
                        {kDown + kRight + kUp + kLeft + kUp + kLeft, 1, 1}};
  for (const Case& c : cases) {
    Load(14);
    EditThenLeave(c.keys);
    EXPECT_EQ(editor.cursorRow, c.row) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(editor.cursorColumn, c.column) << ::testing::PrintToString(c.keys);
    // The row number is right-aligned in two cells at column 48, five rows below the grid row. The
    // column number sits on row 5 at column + 49.
    EXPECT_EQ(CellsText(*console, 48, c.row + 5, 2),
              (c.row < 10 ? " " : "") + std::to_string(c.row));
    EXPECT_EQ(CellsText(*console, c.column + 49, 5, 1), std::to_string(c.column));
  }
}

TEST_F(EditLoopTest, JumpKeysGoToTheFourCorners) {
  struct Case {
    std::string key;
    int row, column;
  };
  // Home is top left, Ctrl+Home top right, End bottom right and Ctrl+End bottom left.
  const Case cases[] = {{kHome, 1, 1}, {kCtrlHome, 1, 8}, {kEnd, 14, 8}, {kCtrlEnd, 14, 1}};
  for (const Case& c : cases) {
    Load(14);
    EditThenLeave(Repeat(kDown, 5) + Repeat(kRight, 3) + c.key);
    EXPECT_EQ(editor.cursorRow, c.row);
    EXPECT_EQ(editor.cursorColumn, c.column);
  }
}

TEST_F(EditLoopTest, JumpUnderLockPaintingPaintsOnlyTheCellItLandsOn) {
  // Del sets pixel (1,1), which is 0x80, and PgDn locks with that lit value. End then paints only
  // (8,8), which is 0x01, and none of the cells it jumps over.
  Load(8);
  EditThenLeave(kDel + kPgDn + kEnd);
  std::vector<std::uint8_t> expected = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
  EXPECT_EQ(Glyph(kZero), expected);
  EXPECT_EQ(GridRow(8), ".......@");
}

TEST_F(EditLoopTest, CodeStepsWrapAroundAndSwitchLockPaintingOff) {
  struct Case {
    std::uint8_t start;
    std::string key;
    std::uint8_t expected;
  };
  // Ctrl+PgUp steps up and Ctrl+PgDn steps down, wrapping 255 to 0 and 0 to 255. The cursor stays
  // at row 2, column 3 across the switch.
  const Case cases[] = {{255, kCtrlPgUp, 0}, {0, kCtrlPgDn, 255}, {65, kCtrlPgUp, 66}};
  for (const Case& c : cases) {
    Load(8, CodePatternFont(8));
    EditThenLeave(kDown + kRight + kRight + kPgDn + c.key, c.start);
    EXPECT_EQ(editor.currentCode, c.expected);
    EXPECT_FALSE(editor.locked);
    EXPECT_EQ(editor.cursorRow, 2);
    EXPECT_EQ(editor.cursorColumn, 3);
    EXPECT_EQ(GridRow(1), PixelPicture(c.expected));
    EXPECT_EQ(LockField(), "          ");
  }
}

TEST_F(EditLoopTest, TypedCharactersSelectTheirCodes) {
  struct Case {
    std::string keys;
    std::uint8_t code;
    std::string status;
  };
  // The last byte typed wins: "=B" ends on 66, and Tab then Backspace then 0x02 ends on 2. The
  // code is right-aligned in three cells, and 13 shows as a blank while 27 is shown raw.
  const Case cases[] = {{"A", 65, "View ASCII character  65 \"A\""},
                        {"\r", 13, "View ASCII character  13 \" \""},
                        {"\x1b", 27, "View ASCII character  27 \"\x1b\""},
                        {"=", 61, "View ASCII character  61 \"=\""},
                        {"=B", 66, "View ASCII character  66 \"B\""},
                        {"\t\b\x02", 2, "View ASCII character   2 \"\x02\""},
                        {"\xE9", 233, "View ASCII character 233 \"\xE9\""}};
  for (const Case& c : cases) {
    Load(8, CodePatternFont(8));
    EditThenLeave(kRight + kPgDn + c.keys);
    EXPECT_EQ(editor.currentCode, c.code);
    EXPECT_FALSE(editor.locked);
    EXPECT_EQ(editor.cursorColumn, 2);
    EXPECT_EQ(StatusLine(), c.status);
    EXPECT_EQ(GridRow(8), PixelPicture(c.code));
  }
}

TEST_F(EditLoopTest, CommandBytesNeverSelectACode) {
  // Ctrl+A, F, G, L, R, V, W and Z are command bytes. None of them may change currentCode from 48.
  for (char command : std::string("\x01\x06\x07\x0C\x12\x16\x17\x1A")) {
    Load(8);
    EditThenLeave(std::string(1, command));
    EXPECT_EQ(editor.currentCode, kZero) << int(command);
  }
}

TEST_F(EditLoopTest, PageUpDoesNothing) {
  Load(8, CodePatternFont(8));
  EditThenLeave(kPgUp + kPgUp);
  EXPECT_FALSE(editor.locked);
  EXPECT_FALSE(font.modified);
  EXPECT_EQ(editor.currentCode, kZero);
}

TEST_F(EditLoopTest, LockPaintingDrawsWithTheValueUnderTheCursorUntilDelInvertsIt) {
  // Glyph 48's row 2 is 0x81, so pixels 1 and 8 are lit. PgDn at (2,1) locks on, and three Rights
  // paint columns 2 to 4. Del clears (2,4) and turns the lock value off, so Left clears (2,3),
  // leaving 0xC1.
  std::string bytes(TableSize(kDefaultGlyphWidth, 8), '\0');
  bytes[kZero * 8 + 1] = char(0x81);
  Load(8, bytes);
  keys.Before(2, [&] { EXPECT_EQ(LockField(), "LOCKED ON "); });
  keys.Before(5, [&] { EXPECT_EQ(GridRow(2), "@@@@...@"); });
  keys.Before(6, [&] {
    EXPECT_EQ(LockField(), "LOCKED OFF");
    EXPECT_EQ(GridRow(2), "@@@....@");
  });
  EditThenLeave(kDown + kPgDn + Repeat(kRight, 3) + kDel + kLeft);
  EXPECT_EQ(GridRow(2), "@@.....@");
  EXPECT_EQ(Glyph(kZero)[1], 0xC1);
  EXPECT_TRUE(editor.locked);
  EXPECT_FALSE(editor.lockValue);
}

TEST_F(EditLoopTest, DelWithoutLockPaintingLeavesTheLockValue) {
  Load(8);
  // Del lights (1,1). The two Dels at (1,2) cancel out, leaving only 0x80. Without lock painting
  // they leave lockValue true.
  EditThenLeave(kDel + kRight + kDel + kDel);
  EXPECT_EQ(Glyph(kZero)[0], 0x80);
  EXPECT_EQ(GridRow(1), "@.......");
  EXPECT_TRUE(editor.lockValue);
  EXPECT_FALSE(editor.locked);
}

// While lock painting is on, every pass paints, whatever key led to it.
TEST_F(EditLoopTest, LockPaintingRepaintsAfterAKeyThatDoesNothing) {
  // When locked, the check runs after PgDn. It clears modified and scribbles on cell (50,6), the
  // grid's first pixel. F1 does nothing, yet the locked pass repaints that cell and sets modified.
  // When unlocked, the X survives.
  for (bool locked : {true, false}) {
    Load(8);
    keys.Before(locked ? 1 : 0, [&] {
      font.modified = false;
      Scribble(50, 6);
    });
    EditThenLeave(locked ? kPgDn + kF1 : kF1);
    EXPECT_EQ(font.modified, locked);
    EXPECT_EQ(GridRow(1), locked ? "........" : "X.......");
  }
}

TEST_F(EditLoopTest, PasteOfABlankClipboardUnderLockPaintingLeavesOnePixel) {
  // A fully lit font. The paste blanks glyph 48, then the locked pass paints the lit lock value at
  // row 3, column 2, which is 0x40.
  std::string bytes(TableSize(kDefaultGlyphWidth, 8), char(0xFF));
  Load(8, bytes);
  EditThenLeave(kDown + kDown + kRight + kPgDn + "\x16");
  std::vector<std::uint8_t> expected = {0, 0, 0x40, 0, 0, 0, 0, 0};
  EXPECT_EQ(Glyph(kZero), expected);
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(GridRow(row), row == 3 ? ".@......" : "........");
}

TEST_F(EditLoopTest, CopyCancelledByAnExtendedKeyChangesNothing) {
  // Ins, F1 and Up each only cancel the copy. The X at (57,13) is still there and the row stays 2,
  // so Up neither moved the cursor nor caused a redraw.
  for (const std::string& cancel : {kIns, kF1, kUp}) {
    Load(8, CodePatternFont(8));
    keys.Before(2, [&] {
      EXPECT_EQ(CopyPromptRow(), "Press char to copy from (or INS to cancel)");
      Scribble(57, 13);
    });
    EditThenLeave(kDown + kIns + cancel);
    EXPECT_EQ(CopyPromptRow(), std::string(42, ' '));
    EXPECT_EQ(CellsText(*console, 57, 13, 1), "X");
    EXPECT_EQ(Glyph(kZero), std::vector<std::uint8_t>(8, kZero));
    EXPECT_FALSE(font.modified);
    EXPECT_EQ(editor.cursorRow, 2);
  }
}

TEST_F(EditLoopTest, CopyTakesThePlainKeyAsTheSourceCode) {
  struct Case {
    std::string source;
    std::uint8_t sourceCode;
  };
  // The source glyph is copied onto code 48 and glyph 1 is left alone. Copying '0' onto itself
  // still sets modified.
  const Case cases[] = {{"A", 65}, {"\x1b", 27}, {"\x01", 1}, {"0", kZero}};
  for (const Case& c : cases) {
    Load(8, CodePatternFont(8));
    EditThenLeave(kIns + c.source);
    EXPECT_EQ(Glyph(kZero), std::vector<std::uint8_t>(8, c.sourceCode));
    EXPECT_EQ(Glyph(1), std::vector<std::uint8_t>(8, 1)) << "nothing was rotated";
    EXPECT_EQ(GridRow(4), PixelPicture(c.sourceCode));
    EXPECT_EQ(editor.currentCode, kZero);
    EXPECT_TRUE(font.modified);
    EXPECT_EQ(CopyPromptRow(), std::string(42, ' '));
  }
}

TEST_F(EditLoopTest, GlcdModeSwitchesOnlyForEightRowFonts) {
  Load(8);
  keys.Before(1, [&] { EXPECT_EQ(GlcdField(), "GLCD"); });
  // Two Ctrl+G presses switch GLCD mode on and then off, and the font stays unmodified.
  EditThenLeave("\x07\x07");
  EXPECT_EQ(GlcdField(), "    ");
  EXPECT_FALSE(editor.glcdMode);
  EXPECT_FALSE(font.modified);

  Load(16);
  // Set to 440 first, so that the refusal's tone of 0 is seen to change it.
  console->toneFrequency = 440;
  EditThenLeave("\x07");
  EXPECT_EQ(GlcdField(), "    ");
  EXPECT_FALSE(editor.glcdMode);
  EXPECT_EQ(console->toneFrequency, 0) << "the refusal asks for a tone of 0 Hz";
}

TEST_F(EditLoopTest, SaveWritesBothFilesInTheCurrentMode) {
  Load(8);
  EditThenLeave(kDel + "\x07" + kF2);
  EXPECT_FALSE(font.modified);
  // The .fon file is the raw table, with only byte 0x80 at offset 48 * 8 = 384. Saving clears
  // modified.
  std::string expected(TableSize(kDefaultGlyphWidth, 8), '\0');
  expected[kZero * 8] = char(0x80);
  EXPECT_EQ(ReadWholeFile("font.fon"), expected);
  EXPECT_EQ(ReadWholeFile("font.inc"), FormatInclude(CurrentTable(font), 8, 8, true));
}

TEST_F(EditLoopTest, LeavingPutsTheCursorBackWhereTheLoopFoundIt) {
  Load(8);
  // End moves the cursor, but leaving puts the window cursor back at (1,1).
  EditThenLeave(kEnd);
  EXPECT_EQ(WindowColumn(*console), 1);
  EXPECT_EQ(WindowRow(*console), 1);
}

TEST_F(EditLoopTest, ModifiedFollowsGlyphChangesOnly) {
  struct Case {
    const char* what;
    int height;
    std::string keys;
    bool modified;
  };
  // "saved under lock painting" stays modified because the pass after F2 paints again. Switching
  // lock painting on and off also paints, so it counts as a change.
  const Case cases[] = {
      {"cursor moves", 8, kDown + kRight + kHome + kEnd + kCtrlHome + kCtrlEnd, false},
      {"other characters", 8, kCtrlPgUp + kCtrlPgDn + "AB\r", false},
      {"font to clipboard", 8, "\x06", false},
      {"cancelled copy", 8, kIns + kIns, false},
      {"GLCD mode", 8, "\x07", false},
      {"unbound keys", 8, kF1 + kPgUp + Extended(115), false},
      {"Del twice on one pixel", 8, kDel + kDel, true},
      {"rotation of a 16-row font", 16, "\x1a", true},
      {"rotation of a 14-row font", 14, "\x0c", true},
      {"lock painting switched on and off", 8, kPgDn + kPgDn, true},
      {"saved, then only moves", 8, kDel + kF2 + kDown + "A", false},
      {"saved under lock painting", 8, kPgDn + kF2, true},
      {"paste", 8, "\x16", true},
      {"swap", 8, "\x17", true},
  };
  for (const Case& c : cases) {
    Load(c.height);
    std::vector<std::uint8_t> before = Glyph(kZero);
    EditThenLeave(c.keys);
    EXPECT_EQ(font.modified, c.modified) << c.what;
    // For the 14- and 16-row fonts, glyph 48 must keep its bytes even though the rotation sets
    // modified.
    if (c.height != 8) {
      EXPECT_EQ(Glyph(kZero), before) << c.what;
    }
  }
}

}  // namespace
}  // namespace kestrova
