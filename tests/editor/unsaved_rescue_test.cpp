// A hang-up or termination reaches the editor as EndedBySignal from the key wait; what it
// finds unsaved at that moment is what the rescue keeps.
#include "editor/unsaved_rescue.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "edit_test_support.h"
#include "editor/run_editor.h"

namespace kestrova {
namespace {

using namespace testing;

// Byte i is i * 5 + i / 8 cut to a char; byte 9, for example, is 46. Nearly every byte is nonzero,
// so any toggled pixel makes the table differ from the file.
std::string CountingFont() {
  std::string bytes(TableSize(kDefaultGlyphWidth, 8), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 5 + i / 8);
  return bytes;
}

TEST(UnsavedRescue, KeepsWhatIsUnsavedWhenTheSignalComes) {
  struct Case {
    std::string name;
    std::string keys;  // handed out before the signal ends the wait for the next key
    bool rescued;
  };
  const Case cases[] = {
      {"nothing changed", kRight + kDown + "B", false},
      {"a pixel toggled", kDel, true},
      {"saved, then moved", kDel + kF2 + kRight + kCtrlPgUp, false},
      {"at the save question", kDel + kF3, true},
      {"lock painting after a save", kPgDn + kF2 + kRight, true},
      {"a toggle undone", kDel + Extended(22), false},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    const std::string font = CountingFont();
    WriteWholeFile("f.fon", font);
    auto console = std::make_unique<Console>();
    FontStore store;
    EditorState editor;
    GlyphClipboard clipboard;
    auto history = std::make_unique<UndoHistory>();
    HookedKeys keys;
    // The extra "x" is never handed out. The hook on its place ends the key wait instead.
    keys.Type(c.keys + "x");
    int signalKey = 0;
    // The same count as KeyCount: a '\0' byte and the byte after it are one key.
    for (std::size_t i = 0; i < c.keys.size(); ++i, ++signalKey)
      if (c.keys[i] == '\0') ++i;
    keys.Before(signalKey, [] { throw EndedBySignal{SIGHUP}; });
    OpenConsole(*console, keys, 80, 25);
    EXPECT_THROW(RunEditor(*console, store, editor, clipboard, *history, "f.fon", "A", true),
                 EndedBySignal)
        << c.name;

    std::string line = RescueUnsavedGlyphs(store, *history);
    // The rescue file is the font file's name with ".save" added. It is written only when
    // something is unsaved at the signal.
    EXPECT_EQ(std::filesystem::exists("f.fon.save"), c.rescued) << c.name;
    if (c.rescued) {
      EXPECT_EQ(line, "kestrova: unsaved changes kept in \"f.fon.save\"\n") << c.name;
      // The rescue holds the table in memory at the moment of the signal, which differs from the
      // font file.
      EXPECT_EQ(ReadWholeFile("f.fon.save"),
                std::string(CurrentTable(store).begin(), CurrentTable(store).end()))
          << c.name;
      EXPECT_NE(ReadWholeFile("f.fon.save"), ReadWholeFile("f.fon")) << c.name;
    } else {
      EXPECT_EQ(line, "") << c.name;
    }
    // Only scripts without F2 leave the font file exactly as written at the start.
    if (c.keys.find(kF2) == std::string::npos) {
      EXPECT_EQ(ReadWholeFile("f.fon"), font) << c.name << ": the font file is not touched";
    }
  }
}

// A font of another shape is kept in that shape, and the line says how to open it again.
TEST(UnsavedRescue, KeepsAnotherShapeAndNamesTheOptionsThatOpenIt) {
  ScratchDirectory scratch;
  // A 12 × 24 glyph takes 2 bytes per row, so each glyph is 48 bytes. The 33-row console gives
  // room for the 24-row grid.
  std::string font(TableSize(12, 24), '\0');
  WriteWholeFile("f.fon", font);
  auto console = std::make_unique<Console>();
  auto store = std::make_unique<FontStore>();
  EditorState editor;
  GlyphClipboard clipboard;
  auto history = std::make_unique<UndoHistory>();
  HookedKeys keys;
  keys.Type(kEnd + kDel + "x");
  keys.Before(2, [] { throw EndedBySignal{SIGTERM}; });
  OpenConsole(*console, keys, 80, 33);
  EXPECT_THROW(RunEditor(*console, *store, editor, clipboard, *history, "f.fon", "A", true,
                         {.width = 12, .height = 24}),
               EndedBySignal);
  EXPECT_EQ(RescueUnsavedGlyphs(*store, *history),
            "kestrova: unsaved changes kept in \"f.fon.save\" (open it with --width 12 "
            "--height 24)\n");
  // End reaches row 24, column 12. Column 12 is bit 0x10 of the row's second byte, so Del sets
  // byte 47 of A's glyph.
  font['A' * 48 + 47] = char(0x10);
  EXPECT_EQ(ReadWholeFile("f.fon.save"), font);
}

TEST(UnsavedRescue, SaysWhyNothingCouldBeKept) {
  FontStore store;
  store.width = kDefaultGlyphWidth;
  store.height = 8;
  store.modified = true;
  store.fileName = "/nonexistent-directory/f.fon";
  auto history = std::make_unique<UndoHistory>();
  // Opening a step for 'A' on a modified store gives the rescue something unsaved. The missing
  // directory then makes the write fail, and the line gives the system's error text.
  BeginStep(*history, store, 'A');
  EXPECT_EQ(RescueUnsavedGlyphs(store, *history),
            "kestrova: unsaved changes lost: no rescue file beside "
            "\"/nonexistent-directory/f.fon\": No such file or directory\n");
}

}  // namespace
}  // namespace kestrova
