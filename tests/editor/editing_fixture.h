#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "edit_test_support.h"
#include "editor/edit_loop.h"
#include "editor/editor_screen.h"
#include "editor/undo_history.h"
#include "font/load_font.h"
#include "screen_test_support.h"

namespace kestrova::testing {

// The Alt keys of undo, redo, the preview and the glyph transforms.
inline const std::string kAltU = Extended(22);  // undo
inline const std::string kAltE = Extended(18);  // redo
inline const std::string kAltP = Extended(25);  // preview
inline const std::string kAltH = Extended(35);  // slide left
inline const std::string kAltJ = Extended(36);  // slide down
inline const std::string kAltK = Extended(37);  // slide up
inline const std::string kAltL = Extended(38);  // slide right
inline const std::string kAltM = Extended(50);  // mirror
inline const std::string kAltF = Extended(33);  // flip
inline const std::string kAltI = Extended(23);  // invert
inline const std::string kAltC = Extended(46);  // clear

// A font of seeded random bytes: every glyph differs from its neighbours.
inline std::string RandomFont(int height, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(TableSize(kDefaultGlyphWidth, height), '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// What a run of the editor works on: font.fon in a scratch directory, an in-memory console with
// scripted keys, and the editor's state.
class EditorSessionTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  std::unique_ptr<Console> console = MakeConsole();
  HookedKeys keys;
  FontStore font;
  EditorState editor;
  GlyphClipboard clipboard;
  std::unique_ptr<UndoHistory> history = std::make_unique<UndoHistory>();
};

// The edit loop on font.fon, on an 80x25 console.
class EditingTest : public EditorSessionTest {
 protected:
  // Puts font.fon with these bytes (zeros when empty) on disk, loads it and draws the frame.
  void Load(int height, std::string bytes = {}) {
    if (bytes.empty()) bytes.assign(TableSize(kDefaultGlyphWidth, height), '\0');
    WriteWholeFile("font.fon", bytes);
    keys.Reset();
    editor = EditorState{};
    clipboard = GlyphClipboard{};
    ResetHistory(*history);
    CloseFontFile(font.fontFile);
    ZeroFill(font);
    OpenConsole(*console, keys, 80, 25);
    LoadFont(font, *console, "font.fon");
    DrawFrame(*console, font.fileName, kDefaultGlyphWidth, font.height);
  }

  // Runs the loop on `script` followed by F3, which must leave it with every key used.
  void EditThenLeave(const std::string& script, std::uint8_t startCode = 'A') {
    keys.Type(script + kF3);
    EditLoop(*console, font, editor, clipboard, *history, startCode);
    EXPECT_EQ(keys.KeysLeft(), 0u);
  }

  // Every glyph byte the editor can change.
  std::vector<std::uint8_t> AllGlyphs() const {
    auto table = CurrentTable(font);
    return {table.begin(), table.end()};
  }
  std::vector<std::uint8_t> Glyph(std::uint8_t code) const {
    auto rows = CurrentGlyph(font, code);
    return {rows.begin(), rows.end()};
  }
  std::string GridRow(int row) const { return CellsText(*console, 50, row + 5, 8); }
};

}  // namespace kestrova::testing
