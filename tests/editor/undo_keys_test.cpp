// Undo and redo (Alt+U, Alt+E) and the reshaping keys, driven by scripted keys through the
// edit loop and the whole run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing_fixture.h"
#include "editor/run_editor.h"
#include "format/include_format.h"

namespace kestrova {
namespace {

using namespace testing;

using Bytes = std::vector<std::uint8_t>;

// How many keys a script holds: an extended key is one key of two bytes.
int KeyCount(const std::string& script) {
  // Each '\0' byte starts an extended key, so the loop steps past the byte after it without
  // counting it again; "B\x06A" counts 3, while a script of two extended keys is 4 bytes and
  // counts 2.
  int count = 0;
  for (std::size_t i = 0; i < script.size(); ++i, ++count)
    if (script[i] == '\0') ++i;
  return count;
}

class UndoKeys : public EditingTest {};

// Every case runs the same script: setup, command, Alt+U, Alt+E. The hook set for key n runs
// before that key is read, so the hooks take the whole table before the command, after it, and
// after the undo. The end of the run checks the redo.
TEST_F(UndoKeys, EachGlyphCommandIsUndoneAndRedone) {
  struct Case {
    const char* name;
    int height;
    std::string setup, command;
  };
  // Each setup ends with the cursor at row 2, column 2, which the checks after the run expect. The
  // Ctrl+V and Ctrl+W setups visit B and press \x06 before going back to A.
  std::vector<Case> cases = {
      {"Del", 14, kDown + kRight, kDel},
      {"Ctrl+L", 8, kDown + kRight, "\x0c"},
      {"Ctrl+R", 8, kDown + kRight, "\x12"},
      {"Ctrl+A", 8, kDown + kRight, "\x01"},
      {"Ctrl+Z", 8, kDown + kRight, "\x1a"},
      {"Ins copy", 16, kDown + kRight, kIns + "B"},
      {"Ctrl+V", 14,
       "B\x06"
       "A" +
           kDown + kRight,
       "\x16"},
      {"Ctrl+W", 16,
       "B\x06"
       "A" +
           kDown + kRight,
       "\x17"},
  };
  // Each of these eight keys is added once for each of the heights 8, 14 and 16, which gives 24
  // cases on top of the 8 above.
  const std::pair<const char*, std::string> transforms[] = {
      {"Alt+H", kAltH}, {"Alt+J", kAltJ}, {"Alt+K", kAltK}, {"Alt+L", kAltL},
      {"Alt+M", kAltM}, {"Alt+F", kAltF}, {"Alt+I", kAltI}, {"Alt+C", kAltC}};
  for (int height : {8, 14, 16})
    for (const auto& [name, key] : transforms) cases.push_back({name, height, kDown + kRight, key});

  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " at " << c.height << " rows");
    // A random font leaves almost no glyph blank. A slide or clear of a blank glyph would change
    // nothing, and the "changed nothing" check would fail.
    Load(c.height, RandomFont(c.height));
    // For example, the setup kDown + kRight is 2 keys, so the command is key 2. The two-key "Ins
    // copy" command then puts the undo at key 4 and the redo at key 5.
    const int commandAt = KeyCount(c.setup);
    const int undoAt = commandAt + KeyCount(c.command);
    Bytes before, after;
    keys.Before(commandAt, [&] { before = AllGlyphs(); });
    keys.Before(undoAt, [&] {
      after = AllGlyphs();
      EXPECT_NE(after, before) << "the command changed nothing";
    });
    keys.Before(undoAt + 1, [&] {
      EXPECT_EQ(AllGlyphs(), before) << "undone";
      // Undo shows the glyph it changed. The grid's last row must therefore match A's last byte at
      // every height.
      EXPECT_EQ(editor.currentCode, 'A');
      EXPECT_EQ(GridRow(c.height), PixelPicture(Glyph('A')[c.height - 1]));
    });
    // Undo and redo both leave the cursor where the setup put it, so the run ends at row 2, column
    // 2.
    EditThenLeave(c.setup + c.command + kAltU + kAltE);
    EXPECT_EQ(AllGlyphs(), after) << "redone";
    EXPECT_EQ(GridRow(1), PixelPicture(Glyph('A')[0]));
    EXPECT_EQ(editor.cursorRow, 2);
    EXPECT_EQ(editor.cursorColumn, 2);
  }
}

TEST_F(UndoKeys, UndoShowsTheGlyphItChangedAndLeavesTheCursor) {
  Load(8, RandomFont(8));
  const Bytes glyphA = Glyph('A');
  // Key 8 is "C", so this hook runs after the undo has switched back from B to A and restored A's
  // glyph.
  keys.Before(8, [&] {
    EXPECT_EQ(editor.currentCode, 'A');
    EXPECT_EQ(Glyph('A'), glyphA);
    EXPECT_EQ(GridRow(1), PixelPicture(glyphA[0]));
  });
  // One Del, three downs and two rights move the cursor from row 1, column 1 to row 4, column 3.
  // The undo and redo then leave it there, even though B and C were chosen in between.
  EditThenLeave(kDel + Repeat(kDown, 3) + Repeat(kRight, 2) + "B" + kAltU + "C" + kAltE);
  EXPECT_EQ(editor.currentCode, 'A') << "redo shows the glyph too";
  EXPECT_NE(Glyph('A'), glyphA);
  EXPECT_EQ(editor.cursorRow, 4);
  EXPECT_EQ(editor.cursorColumn, 3);
}

TEST_F(UndoKeys, AllGlyphRotationsAreUndoneOnTheCurrentCode) {
  Load(8, RandomFont(8));
  const Bytes before = AllGlyphs();
  // \x01 changes every glyph, so its undo has no single glyph to show; the current code stays B,
  // the code chosen after it.
  EditThenLeave(std::string("\x01") + "B" + kAltU);
  EXPECT_EQ(AllGlyphs(), before);
  EXPECT_EQ(editor.currentCode, 'B');
  EXPECT_EQ(GridRow(5), PixelPicture(Glyph('B')[4]));
}

// Undo never touches the clipboard: after undoing a swap it still holds the glyph it took.
TEST_F(UndoKeys, UndoingASwapGivesTheGlyphBackAndLeavesTheClipboard) {
  Load(8, RandomFont(8));
  const Bytes glyphA = Glyph('A');
  // The swap takes A's glyph onto the clipboard and undo restores A. Pasting into B then shows the
  // clipboard still holds A's old glyph.
  EditThenLeave("\x17" + kAltU + "B\x16");
  EXPECT_EQ(Glyph('A'), glyphA);
  EXPECT_EQ(Glyph('B'), glyphA);
}

TEST_F(UndoKeys, LockStrokeIsOneStep) {
  Load(8);
  // Keys: Del (0), PgDn (1), three rights, down, PgDn (6), then two undos and two redos. Key 8 is
  // the second undo, so this checks the state after the first undo: the whole locked stroke is
  // gone and only the Del's pixel remains.
  keys.Before(8, [&] {
    EXPECT_EQ(Glyph('A'), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0})) << "the stroke undone at once";
  });
  keys.Before(9, [&] { EXPECT_EQ(Glyph('A'), Bytes(8, 0)) << "then the Del before it"; });
  keys.Before(10, [&] { EXPECT_EQ(Glyph('A')[0], 0x80); });
  EditThenLeave(kDel + kPgDn + Repeat(kRight, 3) + kDown + kPgDn + kAltU + kAltU + kAltE + kAltE);
  // After both redos, 0xF0 holds row 1's columns 1 to 4 and 0x10 holds row 2's column 4, where the
  // stroke went down.
  EXPECT_EQ(Glyph('A'), (Bytes{0xF0, 0x10, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UndoKeys, UndoWhilePaintingEndsTheStrokeAndUndoesIt) {
  Load(8);
  // The undo at key 4 removes the stroke's columns 2 and 3 and ends lock painting. The later right
  // and down therefore move without painting, and only the Del's 0x80 stays.
  EditThenLeave(kDel + kPgDn + kRight + kRight + kAltU + kRight + kDown);
  EXPECT_EQ(Glyph('A'), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(editor.locked);
  EXPECT_EQ(GridRow(1), "@.......");
}

TEST_F(UndoKeys, ChoosingAnotherCodeEndsTheStroke) {
  Load(8);
  // Choosing B closes A's stroke as a step of its own. The first undo takes back B's Del and the
  // second takes back A's stroke, which shows A again.
  EditThenLeave(kPgDn + kRight + "B" + kDel + kAltU + kAltU);
  EXPECT_EQ(Glyph('B'), Bytes(8, 0));
  EXPECT_EQ(Glyph('A'), Bytes(8, 0));
  EXPECT_EQ(editor.currentCode, 'A');
}

TEST_F(UndoKeys, SaveIsNoStepAndKeepsTheHistory) {
  Load(8);
  // Key 4 is the first undo, so this reads the file right after the save: 0xC0 is row 1 of A with
  // columns 1 and 2 set by the two Dels.
  keys.Before(4, [&] { EXPECT_EQ(ReadWholeFile("font.fon")['A' * 8], char(0xC0)); });
  EditThenLeave(kDel + kRight + kDel + kF2 + kAltU + kAltU + kF2);
  // Both Dels are still undone after the save, so saving added no step and kept the history. The
  // second F2 then writes the blank table.
  EXPECT_EQ(Glyph('A'), Bytes(8, 0));
  EXPECT_EQ(ReadWholeFile("font.fon"), std::string(TableSize(kDefaultGlyphWidth, 8), '\0'));
}

TEST_F(UndoKeys, NewChangeDropsTheRedoHistory) {
  Load(8);
  // The Del at column 2 drops the undone Del at column 1 from redo, so Alt+E finds nothing to redo
  // and row 1 stays 0x40.
  EditThenLeave(kDel + kAltU + kRight + kDel + kAltE);
  EXPECT_EQ(Glyph('A')[0], 0x40);
}

// 1030 Del presses, each on the next cell of the glyph, then more undos than the history can
// hold: the first six changes stay.
TEST_F(UndoKeys, HistoryHoldsTheNewestStepsUpToItsDepth) {
  static_assert(kUndoDepth >= 1000);
  EXPECT_LE(sizeof(UndoHistory), 280u * 1024) << "the bound the README gives";
  // Six changes more than the history holds; the oldest six fall out of it.
  const int changes = kUndoDepth + 6;
  std::string presses;
  for (int i = 0; i < changes; ++i) {
    // A 16-row glyph of 8 columns has 128 cells. Cell / 8 is the row below Home and cell % 8 the
    // column, so presses past 128 toggle cells a second time.
    const int cell = i % 128;
    presses += kHome + Repeat(kDown, cell / 8) + Repeat(kRight, cell % 8) + kDel;
  }
  struct Case {
    int undos;
    std::uint8_t firstRow;
  };
  // Undoing more than the depth leaves the six oldest changes, cells 0 to 5 of row 1, which gives
  // 0xFC. Undoing one less than the depth leaves seven, cells 0 to 6, which gives 0xFE.
  for (Case c : {Case{kUndoDepth + 50, 0xFC}, Case{kUndoDepth - 1, 0xFE}}) {
    Load(16);
    EditThenLeave(presses + Repeat(kAltU, c.undos));
    Bytes expected(16, 0);
    expected[0] = c.firstRow;
    EXPECT_EQ(Glyph('A'), expected) << c.undos << " undos";
  }
}

TEST_F(UndoKeys, SaveQuestionFollowsTheHistoryBackToTheSavedFont) {
  struct Case {
    const char* name;
    std::string keys;
    bool asks;
  };
  // The answer follows where the history stands against the step of the last save or load, not the
  // glyph bytes. A clear or slide of a blank glyph changes no byte yet still asks, and so does
  // lock painting turned on and off.
  const Case cases[] = {
      {"nothing", "", false},
      {"undone back to the loaded font", kDel + kRight + kDel + kAltU + kAltU, false},
      {"undone and redone", kDel + kAltU + kAltE, true},
      {"undone back to the saved font", kDel + kF2 + kRight + kDel + kAltU, false},
      {"undone past the save", kDel + kF2 + kAltU, true},
      {"redone back to the save", kDel + kF2 + kAltU + kAltE, false},
      {"saved step dropped by a new change", kDel + kF2 + kAltU + kRight + kDel + kAltU, true},
      {"lock painting on and off", kPgDn + kPgDn, true},
      {"saved under lock painting", kPgDn + kF2, true},
      {"stroke after a save undone", kDel + kF2 + kPgDn + kRight + kAltU, false},
      {"clear of a blank glyph", kAltC, true},
      {"slide of a blank glyph", kAltJ, true},
  };
  for (const Case& c : cases) {
    Load(8);
    EditThenLeave(c.keys);
    EXPECT_EQ(NeedsSaveQuestion(font, *history), c.asks) << c.name;
  }
}

// The asymmetric glyph of the glyph transform tests, as a 14-row glyph of "A".
const Bytes kGlyph14 = {0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01,
                        0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A};

// Glyph A of a 14-row font starts at byte 'A' * 14 = 910 of the table. The rest of the font stays
// random.
std::string FontWithGlyphA14(const Bytes& glyph) {
  std::string bytes = RandomFont(14);
  std::copy(glyph.begin(), glyph.end(), bytes.begin() + 'A' * 14);
  return bytes;
}

TEST_F(UndoKeys, EachReshapingKeySavesWhatItShowsAndIsUndone) {
  struct Case {
    const char* name;
    std::string key;
    Bytes saved;
  };
  // Each expected glyph follows from kGlyph14 by the key's rule. For row 1, 0xC0 slides left to
  // 0x81 (the left pixel wraps to the right), slides right to 0x60, mirrors to 0x03 and inverts to
  // 0x3F. Slide down brings the last row 0x5A to the top.
  const Case cases[] = {
      {"Alt+H slide left",
       kAltH,
       {0x81, 0xC0, 0x62, 0x34, 0x18, 0x01, 0x02, 0x7C, 0x82, 0x05, 0xE1, 0x1E, 0x48, 0xB4}},
      {"Alt+J slide down",
       kAltJ,
       {0x5A, 0xC0, 0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24}},
      {"Alt+K slide up",
       kAltK,
       {0x60, 0x31, 0x1A, 0x0C, 0x80, 0x01, 0x3E, 0x41, 0x82, 0xF0, 0x0F, 0x24, 0x5A, 0xC0}},
      {"Alt+L slide right",
       kAltL,
       {0x60, 0x30, 0x98, 0x0D, 0x06, 0x40, 0x80, 0x1F, 0xA0, 0x41, 0x78, 0x87, 0x12, 0x2D}},
      {"Alt+M mirror",
       kAltM,
       {0x03, 0x06, 0x8C, 0x58, 0x30, 0x01, 0x80, 0x7C, 0x82, 0x41, 0x0F, 0xF0, 0x24, 0x5A}},
      {"Alt+F flip",
       kAltF,
       {0x5A, 0x24, 0x0F, 0xF0, 0x82, 0x41, 0x3E, 0x01, 0x80, 0x0C, 0x1A, 0x31, 0x60, 0xC0}},
      {"Alt+I invert",
       kAltI,
       {0x3F, 0x9F, 0xCE, 0xE5, 0xF3, 0x7F, 0xFE, 0xC1, 0xBE, 0x7D, 0x0F, 0xF0, 0xDB, 0xA5}},
      {"Alt+C clear", kAltC, Bytes(14, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(14, FontWithGlyphA14(kGlyph14));
    // Key 2 is F2, so this hook sees the reshaped glyph before the save. The cursor stays at row
    // 1, column 2, where the right arrow put it.
    keys.Before(2, [&] {
      EXPECT_TRUE(font.modified);
      EXPECT_TRUE(NeedsSaveQuestion(font, *history));
      for (int row = 1; row <= 14; ++row) EXPECT_EQ(GridRow(row), PixelPicture(c.saved[row - 1]));
      EXPECT_EQ(editor.cursorRow, 1);
      EXPECT_EQ(editor.cursorColumn, 2);
    });
    // The save writes the reshaped glyph, and the undo then goes past that save. This is why the
    // question is asked again at the end.
    EditThenLeave(kRight + c.key + kF2 + kAltU);
    EXPECT_EQ(ReadWholeFile("font.fon"), FontWithGlyphA14(c.saved));
    EXPECT_EQ(Glyph('A'), kGlyph14) << "undone";
    EXPECT_TRUE(NeedsSaveQuestion(font, *history));
  }
}

// The stroke ends before the key; the paint on the pass right after the key is the key's;
// painting after that is a step of its own.
TEST_F(UndoKeys, ReshapingDuringALockStrokeIsAStepOfItsOwn) {
  Load(8);
  Bytes beforeKey, afterKeysPass;
  // Keys: Del, PgDn, two rights, Alt+H (4), down (5), then three undos. Key 4's hook sees 0xE0,
  // from the Del at column 1 and the stroke over columns 2 and 3.
  keys.Before(4, [&] { beforeKey = Glyph('A'); });
  keys.Before(5, [&] { afterKeysPass = Glyph('A'); });
  keys.Before(7, [&] { EXPECT_EQ(Glyph('A'), afterKeysPass) << "the later painting undone"; });
  keys.Before(8, [&] { EXPECT_EQ(Glyph('A'), beforeKey) << "the key and its paint undone"; });
  EditThenLeave(kDel + kPgDn + kRight + kRight + kAltH + kDown + kAltU + kAltU + kAltU);
  EXPECT_EQ(beforeKey, (Bytes{0xE0, 0, 0, 0, 0, 0, 0, 0}));
  // Sliding 0xE0 left gives 0xC1. The cursor, still locked at column 3, adds 0x20 on that same
  // pass, which gives 0xE1.
  EXPECT_EQ(afterKeysPass, (Bytes{0xE1, 0, 0, 0, 0, 0, 0, 0}))
      << "slid left to C1, then the locked cursor paints column 3";
  EXPECT_EQ(Glyph('A'), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0})) << "the stroke before the key";
}

TEST_F(UndoKeys, CtrlArrowsAndTheCopyPromptIgnoreTheNewKeys) {
  // Every script here must leave the font, the history and the cursor as kDown left them. This
  // includes Alt+U and Alt+E with an empty history, and Alt keys given to the copy prompt after
  // Ins.
  const std::string ignored[] = {Extended(115) + Extended(116) + Extended(141) + Extended(145),
                                 kIns + kAltM, kIns + kAltU, kIns + kAltC, kAltU + kAltE};
  for (const std::string& script : ignored) {
    Load(8, RandomFont(8));
    const Bytes before = AllGlyphs();
    EditThenLeave(kDown + script);
    EXPECT_EQ(AllGlyphs(), before);
    EXPECT_FALSE(font.modified);
    EXPECT_EQ(history->count, 0);
    EXPECT_EQ(editor.currentCode, 'A');
    EXPECT_EQ(editor.cursorRow, 2);
    EXPECT_EQ(editor.cursorColumn, 1);
  }
}

// The whole run: shutdown asks through the same decision.
class UndoAtShutdown : public EditorSessionTest {};

TEST_F(UndoAtShutdown, UndoingBackToTheSavedFontLeavesWithoutTheQuestion) {
  struct Case {
    std::string keys;
    bool asks;
  };
  for (const Case& c : {Case{kDel + kF2 + kRight + kDel + kAltU + kF3, false},
                        Case{kDel + kAltU + kAltE + kF3 + "n", true}}) {
    // Each case gets its own scratch directory, a blank 8-row font file and a fresh key script.
    // The fixture's font file is closed first so it can open the new one.
    ScratchDirectory perCase;
    WriteWholeFile("font.fon", std::string(TableSize(kDefaultGlyphWidth, 8), '\0'));
    keys.Reset();
    CloseFontFile(font.fontFile);
    // Without the question shutdown reads no key, so asking would run out of keys.
    if (c.asks) {
      // The hook runs before the last key, "n". At that point the question must already be on the
      // screen: 17 cells from column 20 of row 13.
      keys.Before(KeyCount(c.keys) - 1,
                  [&] { EXPECT_EQ(CellsText(*console, 20, 13, 17), "Font has changed."); });
    }
    keys.Type(c.keys);
    OpenConsole(*console, keys, 80, 25);
    EXPECT_EQ(RunEditor(*console, font, editor, clipboard, *history, "font.fon", "", true), 0);
    // No keys left means the first case ended at F3 without reading a key, and the second read its
    // "n" answer.
    EXPECT_EQ(keys.KeysLeft(), 0u);
  }
}

}  // namespace
}  // namespace kestrova
