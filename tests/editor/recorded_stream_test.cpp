// The bytes the terminal receives over one scripted editing session, compared with the stream
// recorded by the release whose fonts were only 8 pixels wide, and the files it saved: the
// session touches every key of the editor once, so any change to a frame, a cell or a cursor
// move shows up here. A mismatch
// leaves the new file in the temporary directory as NAME.actual for a diff.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "console/screen_renderer.h"
#include "edit_test_support.h"
#include "editing_fixture.h"
#include "editor/run_editor.h"

namespace kestrova {
namespace {

using namespace testing;

const std::filesystem::path kRecorded = RECORDED_DIR;

// Scripted keys on a terminal that records every byte the editor would send it.
class RecordingTerminal final : public ConsoleDevice {
 public:
  explicit RecordingTerminal(std::string_view keyBytes) : keys_(keyBytes) {}
  void Show(const Console& console) override {
    if (screen_.width != console.width || screen_.height != console.height)
      ForgetTerminalScreen(screen_, console.width, console.height);
    RenderConsole(screen_, console, stream_);
  }
  KeyEvent NextKey() override { return keys_.NextKey(); }
  const std::string& Stream() const { return stream_; }
  std::size_t KeysLeft() const { return keys_.KeysLeft(); }

 private:
  ScriptedDevice keys_;
  TerminalScreen screen_;
  std::string stream_;
};

void ExpectAsRecorded(const std::string& made, const std::string& name) {
  if (made == ReadWholeFile(kRecorded / name)) return;
  auto actual = std::filesystem::temp_directory_path() / (name + ".actual");
  WriteWholeFile(actual, made);
  ADD_FAILURE() << name << " differs from the recorded file; the new one is in " << actual;
}

std::string Ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1F)); }

// Start on "A", tour the corners, toggle, paint a locked stroke, turn one glyph and all of
// them, copy a glyph with Ins, use the clipboard, switch GLCD mode, save, change again and
// answer the question at F3.
std::string SessionKeys() {
  return kHome + kEnd + kCtrlHome + kCtrlEnd + kUp + kLeft + kDel + kPgDn + kRight + kRight +
         kDown + kPgDn + Ctrl('L') + Ctrl('R') + Ctrl('A') + Ctrl('Z') + kIns + "B" + kIns + kIns +
         Ctrl('F') + kCtrlPgUp + Ctrl('V') + Ctrl('W') + kCtrlPgDn + Ctrl('G') + kAltP + kAltM +
         kAltU + kAltE + kF2 + kDel + kF3 + "y";
}

TEST(RecordedStream, EditingSessionSendsTheRecordedBytes) {
  for (int height : {8, 14, 16}) {
    ScratchDirectory scratch;
    SCOPED_TRACE(height);
    WriteWholeFile("font.fon", RandomFont(height));
    auto console = MakeConsole();
    auto font = std::make_unique<FontStore>();
    EditorState editor;
    GlyphClipboard clipboard;
    auto history = std::make_unique<UndoHistory>();
    RecordingTerminal terminal(SessionKeys());
    OpenConsole(*console, terminal, 80, 25);
    ASSERT_EQ(RunEditor(*console, *font, editor, clipboard, *history, "font.fon", "A", true), 0);
    EXPECT_EQ(terminal.KeysLeft(), 0u);

    std::string session = "session-8x" + std::to_string(height);
    ExpectAsRecorded(terminal.Stream(), session + ".bytes");
    ExpectAsRecorded(ReadWholeFile("font.fon"), session + ".fon");
    ExpectAsRecorded(ReadWholeFile("font.inc"), session + ".inc");
  }
}

}  // namespace
}  // namespace kestrova
