// The real program in a real terminal: tmux on a private server per test, keys sent by name,
// the screen read back with capture-pane, files compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "edit_test_support.h"
#include "font/file_error.h"
#include "font/font_store.h"
#include "format/include_format.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

struct CommandResult {
  std::string output;
  int status = -1;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, count);
  result.status = ::pclose(pipe);
  return result;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One screen cell as tmux shows it: the character and the SGR colour numbers in force.
struct ShownCell {
  char character = ' ';
  int foreground = 39;
  int background = 49;
};

// Reads `capture-pane -e -N` output: SGR sequences set the colours of the cells that follow,
// also across line ends.
std::vector<std::vector<ShownCell>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<ShownCell>> rows(1);
  ShownCell pen;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find('m', i);
      std::string parameters = capture.substr(i + 2, end - i - 2);
      std::vector<int> numbers;
      for (std::size_t start = 0; start <= parameters.size();) {
        std::size_t semicolon = parameters.find(';', start);
        if (semicolon == std::string::npos) semicolon = parameters.size();
        numbers.push_back(std::atoi(parameters.substr(start, semicolon - start).c_str()));
        start = semicolon + 1;
      }
      for (int n : numbers) {
        if (n == 0) pen.foreground = 39, pen.background = 49;
        if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) pen.foreground = n;
        if (n >= 40 && n <= 49) pen.background = n;
      }
      i = end;
    } else {
      pen.character = c;
      rows.back().push_back(pen);
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The shell script around the program by default: it writes the exit status to a file and then
// keeps the pane open and unchanged. "PROGRAM" stands for the program's command.
constexpr const char* kStatusScript = "PROGRAM; echo $? > exit-status; exec sleep 600";

// A tmux server of its own, one session running the program in `directory` inside `script`.
class TmuxTerminal {
 public:
  TmuxTerminal(int width, int height, const std::filesystem::path& directory,
               const std::string& arguments, std::string script = kStatusScript)
      : socket_("kestrova-editor-" + std::to_string(::getpid()) + "-" +
                std::to_string(++sessions_)),
        directory_(directory) {
    WriteWholeFile(directory / "tmux.conf", "set -g status off\nset -s escape-time 0\n");
    std::string program =
        "env -u TMUX LANG=C.UTF-8 " + std::string(KESTROVA_BINARY) + " " + arguments;
    script.replace(script.find("PROGRAM"), 7, program);
    Tmux("-f " + Quoted((directory / "tmux.conf").string()) + " new-session -d -s main -x " +
         std::to_string(width) + " -y " + std::to_string(height) + " -c " +
         Quoted(directory.string()) + " " + Quoted(script));
  }
  ~TmuxTerminal() { Tmux("kill-server"); }

  CommandResult Tmux(const std::string& arguments) const {
    return RunCommand("tmux -L " + socket_ + " " + arguments);
  }

  void Keys(const std::string& keyNames) const { Tmux("send-keys -t main " + keyNames); }
  void Text(const std::string& text) const { Tmux("send-keys -t main -l " + Quoted(text)); }

  std::string Screen() const { return Tmux("capture-pane -p -t main").output; }
  std::vector<std::vector<ShownCell>> Cells() const {
    return ParseCapture(Tmux("capture-pane -p -e -N -t main").output);
  }
  std::string Cursor() const { return Tmux("display -p -t main '#{cursor_x},#{cursor_y}'").output; }
  // The whole screen with its colours, and the cursor.
  std::string Picture() const { return Tmux("capture-pane -p -e -t main").output + Cursor(); }

  // The program's process: the one named like it among the pane's descendants; 0 if none.
  pid_t ProgramPid() const {
    std::string panePid = Tmux("display -p -t main '#{pane_pid}'").output;
    std::vector<std::string> pids{panePid.substr(0, panePid.find('\n'))};
    for (std::size_t i = 0; i < pids.size(); ++i) {
      if (ReadWholeFile("/proc/" + pids[i] + "/comm") == "kestrova\n") return std::stoi(pids[i]);
      std::ifstream children("/proc/" + pids[i] + "/task/" + pids[i] + "/children");
      for (std::string child; children >> child;) pids.push_back(child);
    }
    return 0;
  }

  void Resize(int width, int height) const {
    Tmux("resize-window -t main -x " + std::to_string(width) + " -y " + std::to_string(height));
  }

  // Polls until the screen holds `text`; false after the timeout.
  bool WaitForText(const std::string& text) const {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; });
  }
  // Polls until screen row `row` (1-based) reads `text`, trailing spaces dropped.
  bool WaitForRow(int row, const std::string& text) const {
    return WaitUntil([&] {
      std::string screen = Screen();
      std::size_t start = 0;
      for (int i = 1; i < row && start != std::string::npos; ++i) {
        start = screen.find('\n', start);
        if (start != std::string::npos) ++start;
      }
      return start != std::string::npos &&
             screen.substr(start, screen.find('\n', start) - start) == text;
    });
  }
  // Polls until the screen differs from `before`; false after the timeout.
  bool WaitForChange(const std::string& before) const {
    return WaitUntil([&] { return Screen() != before; });
  }
  bool WaitForFile(const std::string& name) const {
    return WaitUntil([&] { return std::filesystem::exists(directory_ / name); });
  }
  // The program's exit status, once it has ended; -1 when it does not end in time.
  int WaitForExit() const {
    std::filesystem::path status = directory_ / "exit-status";
    if (!WaitUntil([&] { return !ReadWholeFile(status).empty(); })) return -1;
    return std::stoi(ReadWholeFile(status));
  }

  // A second session of the same size shows this one through a client of its own: that client
  // writes cleared cells as spaces in their colours, which capture-pane then reports.
  std::vector<std::vector<ShownCell>> CellsThroughAClient(int width, int height) const {
    Tmux("new-session -d -s viewer -x " + std::to_string(width) + " -y " + std::to_string(height) +
         " " + Quoted("env -u TMUX tmux -L " + socket_ + " attach -t main"));
    std::vector<std::vector<ShownCell>> cells;
    WaitUntil([&] {
      cells = ParseCapture(Tmux("capture-pane -p -e -N -t viewer").output);
      return cells.size() == static_cast<std::size_t>(height) &&
             cells[0].size() == std::size_t(width) && cells[0][0].background != 49;
    });
    return cells;
  }

 public:
  static bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return done();
  }

 private:
  static inline int sessions_ = 0;
  std::string socket_;
  std::filesystem::path directory_;
};

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("tmux -V").status != 0) GTEST_SKIP() << "tmux is not installed";
  }

  ScratchDirectory scratch;
  std::filesystem::path directory = std::filesystem::current_path();
};

// Empty when the two files are equal, else where they first differ: a whole font or include
// file in a failure message would bury it.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return {};
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at);
}

std::string Row(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int i = 1; i < row; ++i) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

// The include file the program must have written for these font bytes.
std::string ExpectedInclude(const std::string& bytes, int height) {
  std::vector<std::uint8_t> table(bytes.begin(), bytes.end());
  return FormatInclude(table, kDefaultGlyphWidth, height, false);
}

TEST_F(TerminalRun, NewFontIsDrawnSavedAndLeftOnABlankScreen) {
  TmuxTerminal terminal(80, 25, directory, "glyph");
  ASSERT_TRUE(terminal.WaitForText("What size font do you want?"));
  terminal.Text("8");
  ASSERT_TRUE(terminal.WaitForText("Editing file \"glyph.fon\"     Size: 8x8"));
  EXPECT_EQ(ReadWholeFile("glyph.fon"), std::string(2048, '\0')) << "created at once";

  // Row 1 and column 8 by lock painting, then one pixel of "A".
  terminal.Keys("DC NPage Right Right Right Right Right Right Right");
  terminal.Keys("Down Down Down Down Down Down Down NPage Home");
  terminal.Text("A");
  terminal.Keys("DC");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  65 \"A\""));
  terminal.Keys("C-PageDown C-PageDown");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  63 \"?\""));
  terminal.Keys("C-PageUp");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  64 \"@\""));
  terminal.Text("0");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  48 \"0\""));
  std::string screen = terminal.Screen();
  EXPECT_EQ(Row(screen, 6), std::string(47, ' ') + " 1@@@@@@@@");
  EXPECT_EQ(Row(screen, 5), std::string(49, ' ') + "1");
  for (int row = 7; row <= 12; ++row) EXPECT_EQ(Row(screen, row).substr(47), "  .......@");
  EXPECT_EQ(Row(screen, 13).substr(47), "  .......@");
  EXPECT_EQ(Row(screen, 14), "");

  std::vector<std::vector<ShownCell>> cells = terminal.Cells();
  EXPECT_EQ(cells[0][0].foreground, 31);  // red on light grey
  EXPECT_EQ(cells[0][0].background, 47);
  EXPECT_EQ(cells[1][0].foreground, 34);  // blue on cyan
  EXPECT_EQ(cells[1][0].background, 46);
  EXPECT_EQ(cells[11][0].foreground, 92);   // light green status
  EXPECT_EQ(cells[12][56].foreground, 93);  // yellow grid

  terminal.Keys("F2 F3");
  ASSERT_EQ(terminal.WaitForExit(), 0);
  std::string font(2048, '\0');
  font['0' * 8] = char(0xFF);
  for (int row = 2; row <= 8; ++row) font['0' * 8 + row - 1] = 0x01;
  font['A' * 8] = char(0x80);
  EXPECT_EQ(FirstDifference(ReadWholeFile("glyph.fon"), font), "");
  EXPECT_EQ(FirstDifference(ReadWholeFile("glyph.inc"), ExpectedInclude(font, 8)), "");

  EXPECT_EQ(terminal.Screen(), std::string(25, '\n'));
  EXPECT_EQ(terminal.Cursor(), "0,0\n");
  std::vector<std::vector<ShownCell>> shown = terminal.CellsThroughAClient(80, 25);
  ASSERT_EQ(shown.size(), 25u);
  for (const auto& row : shown) {
    ASSERT_EQ(row.size(), 80u);
    for (const ShownCell& cell : row) {
      ASSERT_EQ(cell.character, ' ');
      ASSERT_EQ(cell.foreground, 37) << "light grey";
      ASSERT_EQ(cell.background, 40) << "on black";
    }
  }
}

TEST_F(TerminalRun, ChangedFontIsSavedOnlyWhenTheAnswerIsYes) {
  struct Case {
    std::string answerKey;
    bool saved;
  };
  for (const Case& c : {Case{"y", true}, Case{"Up", false}, Case{"n", false}}) {
    ScratchDirectory perCase;
    std::filesystem::path here = std::filesystem::current_path();
    std::string font = testing::Repeat(std::string("\x3C\x42", 2), 1024);
    WriteWholeFile("answer.fon", font);
    TmuxTerminal terminal(80, 25, here, "answer.fon B");
    ASSERT_TRUE(terminal.WaitForText("View ASCII character  66 \"B\""));
    terminal.Keys("End DC F3");
    ASSERT_TRUE(terminal.WaitForText("Font has changed.  Save changes? (y/N)"));
    EXPECT_EQ(Row(terminal.Screen(), 13),
              std::string(19, ' ') + "Font has changed.  Save changes? (y/N)");
    EXPECT_EQ(terminal.Cursor(), "58,12\n");
    terminal.Keys(c.answerKey);
    ASSERT_EQ(terminal.WaitForExit(), 0) << c.answerKey;
    if (c.saved) font['B' * 8 + 7] ^= 0x01;
    EXPECT_EQ(FirstDifference(ReadWholeFile("answer.fon"), font), "") << c.answerKey;
    EXPECT_EQ(std::filesystem::exists("answer.inc"), c.saved) << c.answerKey;
    EXPECT_EQ(terminal.Screen(), std::string(25, '\n')) << c.answerKey;
  }
}

// A font from Debian's console-setup-linux package: PSF version 1, a 4-byte header (0x36 0x04,
// mode, bytes per glyph), then the glyphs; only the first 256 make up the raw font.
std::string RawFontFromConsoleFont(const std::string& psfGz, int height) {
  std::string psf = RunCommand("gzip -dc " + Quoted(psfGz)).output;
  if (psf.size() < 4 + 256 * static_cast<std::size_t>(height) || psf[0] != '\x36' ||
      psf[1] != '\x04' || psf[3] != char(height))
    return {};
  return psf.substr(4, 256 * static_cast<std::size_t>(height));
}

TEST_F(TerminalRun, ConsoleFontIsSavedUnchangedOnALargerTerminal) {
  const std::string psf = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";
  if (!std::filesystem::exists(psf)) GTEST_SKIP() << psf << " missing (console-setup-linux)";
  const std::string font = RawFontFromConsoleFont(psf, 16);
  ASSERT_EQ(font.size(), 4096u);
  WriteWholeFile("vga16.fon", font);

  TmuxTerminal terminal(100, 30, directory, "vga16.fon A");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  65 \"A\""));
  std::string screen = terminal.Screen();
  EXPECT_EQ(Row(screen, 2), "Editing file \"vga16.fon\"     Size: 8x16");
  EXPECT_EQ(Row(screen, 28).substr(0, 22), "CTRL-F FontToClipboard");
  EXPECT_EQ(Row(screen, 30).substr(0, 7), "F2 Save");
  for (int row = 1; row <= 16; ++row) {
    std::string expected;
    for (int column = 1; column <= 8; ++column)
      expected += font['A' * 16 + row - 1] & (0x80 >> (column - 1)) ? '@' : '.';
    EXPECT_EQ(Row(screen, row + 5).substr(49, 8), expected) << "grid row " << row;
  }

  terminal.Keys("Escape");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  27 "));
  terminal.Keys("F2 F3");
  ASSERT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(FirstDifference(ReadWholeFile("vga16.fon"), font), "");
  EXPECT_EQ(FirstDifference(ReadWholeFile("vga16.inc"), ExpectedInclude(font, 16)), "");
  EXPECT_EQ(terminal.Screen(), std::string(30, '\n'));
}

// An Esc with a key in the same read is Alt with that key, as terminals send Alt; an Esc
// alone is the Esc key once the wait for more has passed, and the next key is a key of its own.
TEST_F(TerminalRun, EscFollowedAtOnceIsAltButEscAloneIsAKey) {
  WriteWholeFile("esc.fon", std::string(2048, '\0'));
  TmuxTerminal terminal(80, 25, directory, "esc.fon");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  48 \"0\""));
  terminal.Keys("-H 1b 41");  // Alt+A in one write: an unbound key
  terminal.Keys("C-PageUp");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  49 \"1\""))
      << "Esc and A were taken as two keys:\n"
      << terminal.Screen();
  terminal.Keys("Escape");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  27 "));
  terminal.Text("A");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  65 \"A\""));
  terminal.Keys("F3");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// Outside tmux's own detection (no $TMUX, TERM=xterm) the console still switches the keypad to
// application mode, so the keypad's / key is the unbound extended key, not the character "/".
TEST_F(TerminalRun, KeypadSlashIsNotTheSlashCharacter) {
  WriteWholeFile("kp.fon", std::string(2048, '\0'));
  TmuxTerminal terminal(80, 25, directory, "kp.fon",
                        "TERM=xterm PROGRAM; echo $? > exit-status; exec sleep 600");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  48 \"0\""));
  terminal.Keys("KP/ C-PageUp");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  49 \"1\"")) << terminal.Screen();
  terminal.Keys("KP7");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  55 \"7\"")) << terminal.Screen();
  terminal.Keys("KPEnter");  // 13 like Enter, not the 10 of Ctrl+J
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  13 ")) << terminal.Screen();
  terminal.Text("/");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  47 \"/\"")) << terminal.Screen();
  terminal.Keys("F3");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(TerminalRun, TooSmallTerminalIsRefusedAfterTheNewFontIsCreated) {
  TmuxTerminal terminal(80, 24, directory, "tall");
  ASSERT_TRUE(terminal.WaitForText("What size font do you want?"));
  terminal.Text("6");
  ASSERT_EQ(terminal.WaitForExit(), 1);
  EXPECT_EQ(Row(terminal.Screen(), 2),
            "ERROR: Terminal too small (80x24): 8x16 fonts need at least 80x25");
  EXPECT_EQ(FirstDifference(ReadWholeFile("tall.fon"), std::string(4096, '\0')), "");
  EXPECT_TRUE(std::filesystem::exists("tall.inc"));
}

// The grid rows of an 8-row glyph as the screen shows them, from column 48 (row marker) on.
std::string GridLine(std::uint8_t row) {
  std::string line = "  ";
  for (int column = 1; column <= 8; ++column) line += row & (0x80 >> (column - 1)) ? '@' : '.';
  return line;
}

TEST_F(TerminalRun, AltUUndoesAToggleAndLeavesWithoutAQuestion) {
  const std::string font = testing::Repeat(std::string("\x3C\x42", 2), 1024);
  WriteWholeFile("undo.fon", font);
  TmuxTerminal terminal(80, 25, directory, "undo.fon B");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  66 \"B\""));
  terminal.Keys("End DC");
  ASSERT_TRUE(terminal.WaitForRow(13, std::string(47, ' ') + " 8.@....@@"));
  terminal.Keys("M-u");
  EXPECT_TRUE(terminal.WaitForRow(13, std::string(47, ' ') + " 8.@....@."));
  terminal.Keys("F3");
  ASSERT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.Screen(), std::string(25, '\n')) << "no save question";
  EXPECT_EQ(FirstDifference(ReadWholeFile("undo.fon"), font), "");
  EXPECT_FALSE(std::filesystem::exists("undo.inc"));
}

TEST_F(TerminalRun, AltMMirrorsAndAltJSlidesTheGlyphDown) {
  std::string font(2048, '\0');
  const std::string stairs = "\xC0\x60\x30\x18\x0C\x06\x03\x01";
  font.replace('B' * 8, 8, stairs);
  WriteWholeFile("shape.fon", font);
  TmuxTerminal terminal(80, 25, directory, "shape.fon B");
  ASSERT_TRUE(terminal.WaitForText("View ASCII character  66 \"B\""));
  terminal.Keys("M-m");
  ASSERT_TRUE(terminal.WaitForRow(6, std::string(47, ' ') + " 1......@@"));
  terminal.Keys("M-j");
  const std::string shaped = "\x80\x03\x06\x0C\x18\x30\x60\xC0";
  ASSERT_TRUE(terminal.WaitForRow(13, std::string(47, ' ') + GridLine(0xC0)));
  std::string screen = terminal.Screen();
  EXPECT_EQ(Row(screen, 6), std::string(47, ' ') + " 1" + GridLine(0x80).substr(2));
  for (int row = 2; row <= 8; ++row)
    EXPECT_EQ(Row(screen, row + 5).substr(47), GridLine(std::uint8_t(shaped[row - 1])))
        << "grid row " << row;
  terminal.Keys("F2 F3");
  ASSERT_EQ(terminal.WaitForExit(), 0);
  font.replace('B' * 8, 8, shaped);
  EXPECT_EQ(FirstDifference(ReadWholeFile("shape.fon"), font), "");
}

// A font whose glyphs all differ, so that a repaint of the wrong glyph or cell shows.
std::string CountingFont() {
  std::string font;
  for (int i = 0; i < 2048; ++i) font.push_back(static_cast<char>(i * 37 / 8 + i));
  return font;
}

// The same run side by side: the twin is never disturbed, so its screen is the one expected.
TEST_F(TerminalRun, ResizeRepaintsEverythingAndHoldsKeysUntilTheScreenFits) {
  const std::string font = CountingFont();
  WriteWholeFile("f.fon", font);
  TmuxTerminal resized(80, 25, directory, "f.fon A");
  TmuxTerminal twin(80, 25, directory, "f.fon A");
  ASSERT_TRUE(resized.WaitForText("View ASCII character  65 \"A\""));
  ASSERT_TRUE(twin.WaitForText("View ASCII character  65 \"A\""));

  for (auto [width, height] : {std::pair{40, 10}, std::pair{79, 40}, std::pair{100, 24}}) {
    resized.Resize(width, height);
    ASSERT_TRUE(resized.WaitForText("Terminal too small: 80x25 needed")) << width << "x" << height;
    EXPECT_EQ(Row(resized.Screen(), 1), "Terminal too small: 80x25 needed");
    EXPECT_EQ(resized.Screen().find("View ASCII"), std::string::npos);
  }
  resized.Keys("B DC");  // typed against a screen that cannot show them
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Row(resized.Screen(), 1), "Terminal too small: 80x25 needed");
  resized.Resize(80, 25);
  ASSERT_TRUE(resized.WaitForText("View ASCII character  66 \"B\""));
  twin.Keys("B DC");
  ASSERT_TRUE(twin.WaitForText("View ASCII character  66 \"B\""));
  std::string expected;
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    expected = twin.Picture();
    return resized.Picture() == expected;
  })) << resized.Picture()
      << "\nexpected\n"
      << expected;

  // Larger than needed: the same picture in the top-left corner, nothing else.
  resized.Resize(90, 30);
  const std::string twinScreen = twin.Screen();
  std::string larger;
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    larger = resized.Screen();
    bool same = std::count(larger.begin(), larger.end(), '\n') == 30;
    for (int row = 1; row <= 30; ++row)
      same = same && Row(larger, row) == (row <= 25 ? Row(twinScreen, row) : "");
    return same;
  })) << larger;

  resized.Keys("F3");
  twin.Keys("F3");
  ASSERT_TRUE(resized.WaitForText("Save changes? (y/N)"));
  resized.Keys("y");
  EXPECT_EQ(resized.WaitForExit(), 0);
  ASSERT_TRUE(twin.WaitForText("Save changes? (y/N)"));
  twin.Keys("n");
  std::string toggled = font;
  toggled['B' * 8] ^= char(0x80);
  EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon"), toggled), "");
}

// A shell with job control runs the program; "fg" continues it once the test says so.
constexpr const char* kJobControlScript =
    "bash --norc -c 'set -m; stty -g > stty-before; PROGRAM; echo $? > stopped-status; "
    "stty -g > stty-stopped; clear; until [ -e go ]; do sleep 0.05; done; fg; "
    "echo $? > exit-status; exec sleep 600'";

TEST_F(TerminalRun, StopFromTheShellGivesTheTerminalBackAndContinuingRepaints) {
  WriteWholeFile("f.fon", CountingFont());
  TmuxTerminal stopped(80, 25, directory, "f.fon A", kJobControlScript);
  TmuxTerminal twin(80, 25, directory, "f.fon A");
  ASSERT_TRUE(stopped.WaitForText("View ASCII character  65 \"A\""));
  ASSERT_TRUE(twin.WaitForText("View ASCII character  65 \"A\""));
  pid_t program = stopped.ProgramPid();
  ASSERT_GT(program, 0);

  ::kill(program, SIGTSTP);
  ASSERT_TRUE(stopped.WaitForFile("stty-stopped"));
  EXPECT_EQ(ReadWholeFile("stopped-status"), "148\n");
  EXPECT_EQ(ReadWholeFile("stty-stopped"), ReadWholeFile("stty-before"));
  EXPECT_FALSE(ReadWholeFile("stty-before").empty());

  WriteWholeFile("go", "");
  ASSERT_TRUE(stopped.WaitForText("View ASCII character  65 \"A\""));
  // Del would echo as ^[[3~ in the shell's modes; here it toggles a pixel.
  stopped.Keys("DC Right C-z");
  twin.Keys("DC Right C-z");
  std::string expected;
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    expected = twin.Picture();
    return stopped.Picture() == expected && expected.find("@@@") != std::string::npos;
  })) << stopped.Picture()
      << "\nexpected\n"
      << expected;
  stopped.Keys("F3 n");
  EXPECT_EQ(stopped.WaitForExit(), 0);
  twin.Keys("F3 n");
}

// The shell script of the rescue runs: the terminal's modes before and after, the exit status.
constexpr const char* kModesScript =
    "trap : INT; stty -g > stty-before; PROGRAM; echo $? > status.part; stty -g > stty-after; "
    "mv status.part exit-status; exec sleep 600";

// The program on f.fon at "A", with a font and an include already on disk in the current
// directory.
struct RescueRun {
  std::string font = CountingFont();
  std::string include = "; the include of the last save\n";
  std::unique_ptr<TmuxTerminal> terminal;

  RescueRun() {
    WriteWholeFile("f.fon", font);
    WriteWholeFile("f.inc", include);
  }
  explicit RescueRun(const std::filesystem::path& directory,
                     const std::string& script = kModesScript)
      : RescueRun() {
    Start(directory, script);
  }
  void Start(const std::filesystem::path& directory, const std::string& script = kModesScript,
             const std::string& prefix = "") {
    std::string scriptWithPrefix = script;
    scriptWithPrefix.replace(scriptWithPrefix.find("PROGRAM"), 7, prefix + "PROGRAM");
    terminal = std::make_unique<TmuxTerminal>(80, 25, directory, "f.fon A", scriptWithPrefix);
  }
  bool Started() const { return terminal->WaitForText("View ASCII character  65 \"A\""); }
  // Sends keys and waits until the screen shows their effect.
  bool Press(const std::string& keys) const {
    std::string before = terminal->Screen();
    terminal->Keys(keys);
    return terminal->WaitForChange(before);
  }
  bool FontAndIncludeUntouched() const {
    return ReadWholeFile("f.fon") == font && ReadWholeFile("f.inc") == include;
  }
};

std::string WithToggled(std::string font, int code, int row, int column) {
  font[static_cast<std::size_t>(code * 8 + row - 1)] ^= static_cast<char>(0x80 >> (column - 1));
  return font;
}

TEST_F(TerminalRun, HangupAndTerminationKeepUnsavedGlyphsInARescueFile) {
  for (int signal : {SIGHUP, SIGTERM}) {
    ScratchDirectory perCase;
    RescueRun run(std::filesystem::current_path());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Press("DC"));
    ::kill(run.terminal->ProgramPid(), signal);
    ASSERT_EQ(run.terminal->WaitForExit(), 128 + signal) << signal;
    EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon.save"), WithToggled(run.font, 'A', 1, 1)), "");
    EXPECT_TRUE(run.FontAndIncludeUntouched());
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before"));
    EXPECT_TRUE(run.terminal->WaitForText("kestrova: unsaved changes kept in \"f.fon.save\""));
    EXPECT_EQ(perCase.Entries(),
              (std::vector<std::string>{"exit-status", "f.fon", "f.fon.save", "f.inc", "stty-after",
                                        "stty-before", "tmux.conf"}));
  }
}

// Every signal whose default action ends a process, the program's fault signals among them
// when another process sends them: the terminal comes back with its modes and numeric keypad,
// the unsaved glyphs are kept, and the status is that signal's. No core file is wanted.
TEST_F(TerminalRun, EverySignalThatWouldEndTheProgramIsTreatedAsATermination) {
  const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
                         SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX,  SIGSEGV, SIGBUS,  SIGTRAP};
  for (int signal : signals) {
    ScratchDirectory perCase;
    RescueRun run;
    run.Start(std::filesystem::current_path(), kModesScript, "ulimit -c 0; ");
    ASSERT_TRUE(run.Started()) << signal;
    ASSERT_TRUE(run.Press("DC")) << signal;
    EXPECT_EQ(run.terminal->Tmux("display -p -t main '#{keypad_flag}'").output, "1\n");
    ::kill(run.terminal->ProgramPid(), signal);
    ASSERT_EQ(run.terminal->WaitForExit(), 128 + signal) << signal;
    EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon.save"), WithToggled(run.font, 'A', 1, 1)), "")
        << signal;
    EXPECT_TRUE(run.FontAndIncludeUntouched()) << signal;
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << signal;
    EXPECT_EQ(run.terminal->Tmux("display -p -t main '#{keypad_flag}'").output, "0\n") << signal;
    EXPECT_TRUE(run.terminal->WaitForText("kestrova: unsaved changes kept in \"f.fon.save\""))
        << signal;
  }
}

// A font's name may take up to 255 bytes, but a temporary name beside it would not fit from
// 244 on, and "NAME.save" from 251 on: the rescue then takes a shortened name and says which.
TEST_F(TerminalRun, AFontWithALongNameIsRescuedToo) {
  struct Case {
    std::size_t length;
    std::size_t rescueLength;  // of the part of the font's name the rescue's name keeps
  };
  for (const Case& c : {Case{246, 246}, Case{252, 250}}) {
    ScratchDirectory perCase;
    const std::string name = std::string(c.length - 4, 'l') + ".fon";
    const std::string rescue = name.substr(0, c.rescueLength) + ".save";
    const std::string font = CountingFont();
    WriteWholeFile(name, font);
    TmuxTerminal terminal(80, 25, std::filesystem::current_path(), name + " A", kModesScript);
    ASSERT_TRUE(terminal.WaitForText("View ASCII character  65 \"A\"")) << c.length;
    std::string before = terminal.Screen();
    terminal.Keys("DC");
    ASSERT_TRUE(terminal.WaitForChange(before)) << c.length;
    ::kill(terminal.ProgramPid(), SIGHUP);
    ASSERT_EQ(terminal.WaitForExit(), 129) << c.length;
    EXPECT_EQ(FirstDifference(ReadWholeFile(rescue), WithToggled(font, 'A', 1, 1)), "") << c.length;
    EXPECT_EQ(ReadWholeFile(name), font) << c.length;
    std::string said = terminal.Screen();
    said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
    EXPECT_NE(said.find("kestrova: unsaved changes kept in \"" + rescue + "\""), std::string::npos)
        << said;
    EXPECT_EQ(said.find(" (shortened: ") != std::string::npos, c.rescueLength < c.length);
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << c.length;
  }
}

TEST_F(TerminalRun, NothingIsRescuedWhenNothingIsUnsaved) {
  struct Case {
    std::string keys;  // pressed before the signal
    int signal;
    int status;
  };
  const Case cases[] = {
      {"", SIGHUP, 129},
      {"DC F2 Right Down C-PageUp", SIGTERM, 143},
      {"DC C-c", 0, 130},  // Ctrl+C ends at once and keeps nothing
  };
  for (const Case& c : cases) {
    ScratchDirectory perCase;
    RescueRun run(std::filesystem::current_path());
    ASSERT_TRUE(run.Started());
    if (!c.keys.empty()) run.terminal->Keys(c.keys);
    if (c.signal != 0) {
      if (!c.keys.empty()) {
        ASSERT_TRUE(run.terminal->WaitForText("character  66 \"B\""));
      }
      ::kill(run.terminal->ProgramPid(), c.signal);
    }
    ASSERT_EQ(run.terminal->WaitForExit(), c.status) << c.keys;
    EXPECT_FALSE(std::filesystem::exists("f.fon.save")) << c.keys;
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << c.keys;
  }
}

TEST_F(TerminalRun, ASecondRescueTakesTheNextNameAndLeavesTheFirst) {
  WriteWholeFile("f.fon.save", "the first rescue");
  RescueRun run(directory);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Press("Right DC"));
  ::kill(run.terminal->ProgramPid(), SIGHUP);
  ASSERT_EQ(run.terminal->WaitForExit(), 129);
  EXPECT_EQ(ReadWholeFile("f.fon.save"), "the first rescue");
  EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon.save.1"), WithToggled(run.font, 'A', 1, 2)), "");
  EXPECT_TRUE(run.FontAndIncludeUntouched());
}

// No rescue can be written: the program still ends as the signal would end it, and leaves
// nothing behind. A file size limit stands in for a full disk; the read-only directory needs a
// user without the right to write anywhere, so root runs the program as nobody.
TEST_F(TerminalRun, ARescueThatCannotBeWrittenLeavesNothingAndEndsAsUsual) {
  struct Case {
    std::string name;
    std::string prefix;
    bool readOnly;
  };
  const std::string asNobody =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  for (const Case& c :
       {Case{"full disk", "ulimit -f 1; ", false}, Case{"read-only directory", asNobody, true}}) {
    ScratchDirectory perCase;
    const std::filesystem::path fonts = std::filesystem::current_path() / "fonts";
    std::filesystem::create_directory(fonts);
    std::filesystem::current_path(fonts);
    RescueRun run;
    std::filesystem::current_path(perCase.Path());
    ::chmod("fonts/f.fon", 0666);
    if (c.readOnly) ::chmod("fonts", 0555);
    ::chmod(perCase.Path().c_str(), 0777);
    run.Start(perCase.Path(),
              "cd fonts; stty -g > ../stty-before; PROGRAM; echo $? > ../status.part; "
              "stty -g > ../stty-after; mv ../status.part ../exit-status; exec sleep 600",
              c.prefix);
    ASSERT_TRUE(run.Started()) << c.name;
    ASSERT_TRUE(run.Press("DC")) << c.name;
    ::kill(run.terminal->ProgramPid(), SIGTERM);
    ASSERT_EQ(run.terminal->WaitForExit(), 143) << c.name;
    EXPECT_TRUE(run.terminal->WaitForText("kestrova: unsaved changes lost")) << c.name;
    ::chmod("fonts", 0755);
    EXPECT_EQ(ReadWholeFile("fonts/f.fon"), run.font) << c.name;
    EXPECT_EQ(ReadWholeFile("fonts/f.inc"), run.include) << c.name;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("fonts"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"f.fon", "f.inc"})) << c.name;
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << c.name;
  }
}

// With SIGHUP ignored the program learns of the closed terminal only from its input ending,
// and takes the same way out.
TEST_F(TerminalRun, ATerminalThatIsGoneIsTreatedAsAHangup) {
  RescueRun run(directory, "trap \"\" HUP; PROGRAM; echo $? > exit-status; exec sleep 600");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Press("DC"));
  run.terminal->Tmux("kill-server");
  ASSERT_EQ(run.terminal->WaitForExit(), 129);
  EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon.save"), WithToggled(run.font, 'A', 1, 1)), "");
  EXPECT_TRUE(run.FontAndIncludeUntouched());
}

// A glyph of the font's own shape whose pixels the test sets by number, for the expected files.
struct ShapedFont {
  int width, height;
  std::string bytes;

  ShapedFont(int w, int h) : width(w), height(h), bytes(TableSize(w, h), '\0') {}
  void Set(std::uint8_t code, int row, int column) {
    std::size_t at = code * GlyphBytes(width, height) +
                     static_cast<std::size_t>(row - 1) * RowBytes(width) + ColumnByte(column);
    bytes[at] = static_cast<char>(bytes[at] | ColumnMask(column));
  }
};

struct EditedShape {
  int width, height;
  int screenWidth, screenHeight;
};

// Every key on a font of another shape: created at once by --height, the corners, Del, a locked
// stroke across the whole width, a slide, a copy with Ins taken back by undo, F2 and F3. The font
// file must hold exactly those pixels and the include file be the converter's for that font.
TEST_F(TerminalRun, FontsOfOtherShapesAreEditedWithEveryKey) {
  const EditedShape shapes[] = {{5, 7, 80, 25},   {6, 12, 80, 25},  {12, 16, 80, 25},
                                {16, 16, 80, 25}, {16, 32, 80, 41}, {32, 32, 80, 41}};
  for (const EditedShape& shape : shapes) {
    const int w = shape.width, h = shape.height;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    ScratchDirectory perShape;
    TmuxTerminal terminal(
        shape.screenWidth, shape.screenHeight, perShape.Path(),
        "--width " + std::to_string(w) + " --height " + std::to_string(h) + " shape.fon A");
    ASSERT_TRUE(terminal.WaitForText("\"shape.fon\"     Size: " + size));
    const int gridLeft = std::min(50, 80 - w);  // screen column of grid column 1

    terminal.Keys("End DC C-Home DC C-End DC Home Down DC NPage");
    for (int column = 2; column <= w; ++column) terminal.Keys("Right");
    terminal.Keys("NPage");
    ASSERT_TRUE(terminal.WaitForText(std::string(static_cast<std::size_t>(w), '@')));
    std::string screen = terminal.Screen();
    const std::string marker = w >= 10 ? std::to_string(w) : std::to_string(w).substr(0, 1);
    EXPECT_EQ(Row(screen, 5), std::string(gridLeft + w - 1 - marker.size(), ' ') + marker)
        << "the column marker ends above the last column";
    EXPECT_EQ(Row(screen, 7).substr(gridLeft - 3), " 2" + std::string(w, '@'));
    EXPECT_EQ(Row(screen, 6).substr(gridLeft - 1), std::string(w - 1, '.') + "@");
    EXPECT_EQ(Row(screen, shape.screenHeight - 1).substr(56), "RotAllRight [NxN only]");

    terminal.Keys("M-l");
    terminal.Text("B");
    ASSERT_TRUE(terminal.WaitForText("View ASCII character  66 \"B\""));
    terminal.Keys("IC");
    terminal.Text("A");
    ASSERT_TRUE(terminal.WaitForRow(7, Row(screen, 7)));
    terminal.Keys("M-u");
    ASSERT_TRUE(
        terminal.WaitForRow(7, std::string(gridLeft - 3, ' ') + " 2" + std::string(w, '.')));
    terminal.Keys("F2 F3");
    ASSERT_EQ(terminal.WaitForExit(), 0);

    // Slid one column right, the last column wrapping round to the first.
    ShapedFont expected(w, h);
    expected.Set('A', 1, 1);
    expected.Set('A', h, 1);
    expected.Set('A', h, 2);
    for (int column = 1; column <= w; ++column) expected.Set('A', 2, column);
    EXPECT_EQ(FirstDifference(ReadWholeFile(perShape.Path() / "shape.fon"), expected.bytes), "");
    WriteWholeFile(perShape.Path() / "expected.fon", expected.bytes);
    CommandResult convert =
        RunCommand("cd " + Quoted(perShape.Path().string()) + " && " +
                   std::string(KESTROVA_BINARY) + " --convert expected.fon expected.inc --width " +
                   std::to_string(w) + " --height " + std::to_string(h));
    ASSERT_EQ(convert.status, 0) << convert.output;
    EXPECT_EQ(FirstDifference(ReadWholeFile(perShape.Path() / "shape.inc"),
                              ReadWholeFile(perShape.Path() / "expected.inc")),
              "");
  }
}

TEST_F(TerminalRun, ATerminalTooSmallForTheShapeIsRefusedAfterCreatingTheFont) {
  TmuxTerminal terminal(80, 40, directory, "--width 16 --height 32 tall.fon");
  ASSERT_EQ(terminal.WaitForExit(), 1);
  EXPECT_TRUE(
      terminal.WaitForText("ERROR: Terminal too small (80x40): 16x32 fonts need at least 80x41"));
  EXPECT_EQ(ReadWholeFile("tall.fon"), std::string(TableSize(16, 32), '\0'));
}

// The font file as another program leaves it, and what the editor must then do on F2 and on
// "y" at the question at F3.
constexpr const char* kOverwriteQuestion = "Font file changed on disk. Overwrite? (y/N)";
const std::string kOverwriteRow = std::string(19, ' ') + kOverwriteQuestion;

const std::string kOtherFont(2048, '\x11');

struct DiskChange {
  std::string what;
  void (*make)();
  std::string leftOnDisk;  // what f.fon holds after the change; empty when there is no f.fon
};

const DiskChange kDiskChanges[] = {
    {"replaced by a rename",
     [] {
       WriteWholeFile("f.fon.new", kOtherFont);
       std::filesystem::rename("f.fon.new", "f.fon");
     },
     kOtherFont},
    {"removed", [] { std::filesystem::remove("f.fon"); }, ""},
    {"rewritten in place", [] { WriteWholeFile("f.fon", kOtherFont); }, kOtherFont},
};

std::string FontOnDisk() {
  return std::filesystem::exists("f.fon") ? ReadWholeFile("f.fon") : std::string();
}

TEST_F(TerminalRun, F2AsksBeforeWritingOverAFontFileChangedOnDisk) {
  for (const DiskChange& change : kDiskChanges) {
    ScratchDirectory perCase;
    RescueRun run(std::filesystem::current_path());
    ASSERT_TRUE(run.Started()) << change.what;
    ASSERT_TRUE(run.Press("DC")) << change.what;
    const std::string editing = run.terminal->Picture();
    change.make();

    run.terminal->Keys("F2");
    ASSERT_TRUE(run.terminal->WaitForText(kOverwriteQuestion)) << change.what;
    EXPECT_EQ(Row(run.terminal->Screen(), 13), kOverwriteRow) << change.what;
    EXPECT_EQ(run.terminal->Cursor(), "63,12\n") << change.what;
    run.terminal->Keys("n");
    EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return run.terminal->Picture() == editing; }))
        << change.what << ": the editing screen does not come back\n"
        << run.terminal->Picture();
    EXPECT_EQ(FontOnDisk(), change.leftOnDisk) << change.what;
    EXPECT_EQ(ReadWholeFile("f.inc"), run.include) << change.what;

    run.terminal->Keys("F2");
    ASSERT_TRUE(run.terminal->WaitForText(kOverwriteQuestion)) << change.what;
    run.terminal->Keys("y");
    const std::string edited = WithToggled(run.font, 'A', 1, 1);
    const std::string include = ExpectedInclude(edited, 8);
    EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadWholeFile("f.inc") == include; }))
        << change.what;
    EXPECT_EQ(FirstDifference(FontOnDisk(), edited), "") << change.what;
    EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return run.terminal->Picture() == editing; }))
        << change.what;

    // Saved to the name: the next save and leaving ask nothing.
    ASSERT_TRUE(run.Press("Right DC F2")) << change.what;
    run.terminal->Keys("F3");
    ASSERT_EQ(run.terminal->WaitForExit(), 0) << change.what;
    EXPECT_EQ(FirstDifference(FontOnDisk(), WithToggled(edited, 'A', 1, 2)), "") << change.what;
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << change.what;
  }
}

TEST_F(TerminalRun, YesAtF3AsksAgainAndAnyOtherKeyGoesBackToEditing) {
  for (const DiskChange& change : kDiskChanges) {
    ScratchDirectory perCase;
    RescueRun run(std::filesystem::current_path());
    ASSERT_TRUE(run.Started()) << change.what;
    ASSERT_TRUE(run.Press("DC")) << change.what;
    change.make();
    run.terminal->Keys("F3");
    ASSERT_TRUE(run.terminal->WaitForText("Save changes? (y/N)")) << change.what;
    run.terminal->Keys("y");
    ASSERT_TRUE(run.terminal->WaitForText(kOverwriteQuestion)) << change.what;
    EXPECT_EQ(Row(run.terminal->Screen(), 13), kOverwriteRow) << change.what;

    run.terminal->Keys("Escape");
    ASSERT_TRUE(run.terminal->WaitForText("View ASCII character  65 \"A\"")) << change.what;
    EXPECT_EQ(Row(run.terminal->Screen(), 6).substr(49, 8),
              GridLine(std::uint8_t(WithToggled(run.font, 'A', 1, 1)['A' * 8])).substr(2))
        << change.what << ": the change is still there";
    EXPECT_EQ(FontOnDisk(), change.leftOnDisk) << change.what;
    EXPECT_EQ(ReadWholeFile("f.inc"), run.include) << change.what;

    run.terminal->Keys("F3");
    ASSERT_TRUE(run.terminal->WaitForText("Save changes? (y/N)")) << change.what;
    run.terminal->Keys("y");
    ASSERT_TRUE(run.terminal->WaitForText(kOverwriteQuestion)) << change.what;
    run.terminal->Keys("y");
    ASSERT_EQ(run.terminal->WaitForExit(), 0) << change.what;
    const std::string edited = WithToggled(run.font, 'A', 1, 1);
    EXPECT_EQ(FirstDifference(FontOnDisk(), edited), "") << change.what;
    EXPECT_EQ(FirstDifference(ReadWholeFile("f.inc"), ExpectedInclude(edited, 8)), "")
        << change.what;
    EXPECT_EQ(run.terminal->Screen(), std::string(25, '\n')) << change.what;
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before")) << change.what;
  }
}

// Two editors on one file: the second save no longer undoes the first without a word.
TEST_F(TerminalRun, ASecondEditorsSaveIsNoticed) {
  RescueRun first(directory);
  ASSERT_TRUE(first.Started());
  TmuxTerminal second(80, 25, directory, "f.fon A");
  ASSERT_TRUE(second.WaitForText("View ASCII character  65 \"A\""));
  ASSERT_TRUE(first.Press("DC F2"));
  const std::string firstSave = WithToggled(first.font, 'A', 1, 1);
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadWholeFile("f.fon") == firstSave; }));

  second.Keys("Right DC F2");
  ASSERT_TRUE(second.WaitForText(kOverwriteQuestion));
  EXPECT_EQ(ReadWholeFile("f.fon"), firstSave);
  second.Keys("y");
  const std::string secondSave = WithToggled(first.font, 'A', 1, 2);
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadWholeFile("f.fon") == secondSave; }));
  EXPECT_TRUE(TmuxTerminal::WaitUntil(
      [&] { return ReadWholeFile("f.inc") == ExpectedInclude(secondSave, 8); }));
  second.Keys("F3");
  EXPECT_EQ(second.WaitForExit(), 0);

  // The first editor is asked in turn.
  first.terminal->Keys("Down DC F2");
  ASSERT_TRUE(first.terminal->WaitForText(kOverwriteQuestion));
  first.terminal->Keys("n F3");
  ASSERT_TRUE(first.terminal->WaitForText("Save changes? (y/N)"));
  first.terminal->Keys("n");
  EXPECT_EQ(first.terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile("f.fon"), secondSave);
}

// With no other program at the font file the save is what it always was: no question, and the
// glyphs and the include each written in one call.
TEST_F(TerminalRun, AnUntouchedFontFileIsSavedWithoutAQuestionInTwoWrites) {
  if (RunCommand("strace -V").status != 0) GTEST_SKIP() << "strace is not installed";
  RescueRun run;
  // LeakSanitizer cannot run under ptrace, and would end a sanitized build with status 1; -y
  // names each descriptor's file, so that only the writes to the two files count.
  run.Start(directory, kModesScript,
            "env ASAN_OPTIONS=detect_leaks=0 strace -y -o trace -e "
            "trace=pwrite64,write,pwritev,writev,ftruncate ");
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Press("DC"));
  run.terminal->Keys("F2 F3");
  ASSERT_EQ(run.terminal->WaitForExit(), 0);
  EXPECT_EQ(run.terminal->Screen(), std::string(25, '\n'));
  const std::string edited = WithToggled(run.font, 'A', 1, 1);
  EXPECT_EQ(FirstDifference(ReadWholeFile("f.fon"), edited), "");
  EXPECT_EQ(FirstDifference(ReadWholeFile("f.inc"), ExpectedInclude(edited, 8)), "");

  std::vector<std::string> fileWrites;
  std::istringstream trace(ReadWholeFile("trace"));
  for (std::string line; std::getline(trace, line);)
    if (line.find("/f.fon>") != std::string::npos || line.find("/f.inc>") != std::string::npos)
      fileWrites.push_back(line.substr(0, line.find('(')) + " " + line.substr(line.rfind('=') + 2));
  EXPECT_EQ(fileWrites,
            (std::vector<std::string>{"pwrite64 2048",
                                      "write " + std::to_string(ReadWholeFile("f.inc").size())}));
}

// Linux console fonts, edited as they are. Debian's fonts come from console-setup-linux and kbd;
// gzip, kbd's psfgettable and the Python reader next to the converter's tests are the oracles.
const std::string kConsoleFonts = "/usr/share/consolefonts/";
const std::string kPsfReader = PSF_GLYPHS_SCRIPT;

// The bytes of a PSF file, inflated by gzip when it is compressed.
std::string PlainPsf(const std::string& path) {
  return RunCommand("gzip -dcf " + Quoted(path)).output;
}

bool IsGzipFile(const std::string& path) { return ReadWholeFile(path).starts_with("\x1f\x8b"); }

// Where glyph 0 lies, read from the header the way the kernel does.
std::size_t PsfFirstGlyph(const std::string& psf) {
  if (psf.starts_with("\x36\x04")) return 4;
  std::size_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<std::uint8_t>(psf[8 + i]);
  return offset;
}

std::string WithPsfPixelToggled(std::string psf, int width, int height, int code, int row,
                                int column) {
  const std::size_t at = PsfFirstGlyph(psf) + code * GlyphBytes(width, height) +
                         static_cast<std::size_t>(row - 1) * RowBytes(width) + ColumnByte(column);
  psf[at] = static_cast<char>(psf[at] ^ ColumnMask(column));
  return psf;
}

// What kbd's psfgettable reads as the font's Unicode table; it takes plain files only.
std::string UnicodeTableOf(const std::string& plainPsf) {
  WriteWholeFile("table-probe.psf", plainPsf);
  CommandResult table = RunCommand("psfgettable table-probe.psf");
  std::filesystem::remove("table-probe.psf");
  return table.status == 0 ? table.output : "psfgettable failed: " + table.output;
}

struct ConsoleFontCase {
  std::string font;  // in /usr/share/consolefonts
  bool compressed;   // kept compressed, or inflated to a plain .psf first
  int width, height;
  int screenHeight;
};

// Open, toggle two pixels of "A" with a save after each, leave. The file must be the original but
// for those two pixels, glyphs past 255 and the Unicode table included; a plain file is written
// in place, a compressed one replaced keeping its permissions. The second save asks nothing: the
// font file it checks is the one the first save left.
TEST_F(TerminalRun, ConsoleFontsAreEditedKeepingEverythingButTheGlyphs) {
  if (RunCommand("psfgettable -V").output.find("kbd") == std::string::npos)
    GTEST_SKIP() << "kbd is not installed";
  const ConsoleFontCase cases[] = {
      {"Lat15-VGA8.psf.gz", true, 8, 8, 25},
      {"Lat15-VGA14.psf.gz", false, 8, 14, 25},
      {"Arabic-VGA16.psf.gz", true, 8, 16, 25},  // PSF1 of 512 glyphs and a table
      {"Arabic-VGA16.psf.gz", false, 8, 16, 25},
      {"Lat15-Terminus12x6.psf.gz", false, 6, 12, 25},
      {"Lat15-Terminus24x12.psf.gz", true, 12, 24, 33},
      {"FullGreek-Terminus32x16.psf.gz", false, 16, 32, 41},  // PSF2 of 512 glyphs
  };
  for (const ConsoleFontCase& c : cases) {
    SCOPED_TRACE(c.font + (c.compressed ? "" : " inflated"));
    if (!std::filesystem::exists(kConsoleFonts + c.font)) GTEST_SKIP() << c.font << " missing";
    ScratchDirectory perCase;
    const std::string name = c.compressed ? "font.psf.gz" : "font.psf";
    const std::string original = PlainPsf(kConsoleFonts + c.font);
    if (c.compressed)
      std::filesystem::copy_file(kConsoleFonts + c.font, name);
    else
      WriteWholeFile(name, original);
    ::chmod(name.c_str(), 0640);
    struct stat before {};
    ::stat(name.c_str(), &before);
    // Holds the original inode, so that no new file can be given its number.
    ASSERT_EQ(::link(name.c_str(), "original"), 0);
    const std::string originalFile = ReadWholeFile("original");

    TmuxTerminal terminal(80, c.screenHeight, perCase.Path(), name + " A");
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_TRUE(terminal.WaitForText("Editing file \"" + name + "\"     Size: " + size));
    terminal.Keys("DC F2");
    ASSERT_TRUE(TmuxTerminal::WaitUntil([] { return std::filesystem::exists("font.inc"); }));
    terminal.Keys("Right DC F2 F3");
    ASSERT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();

    const std::string edited = WithPsfPixelToggled(
        WithPsfPixelToggled(original, c.width, c.height, 'A', 1, 1), c.width, c.height, 'A', 1, 2);
    const std::string saved = PlainPsf(name);
    EXPECT_EQ(FirstDifference(saved, edited), "");
    EXPECT_EQ(UnicodeTableOf(saved), UnicodeTableOf(original));
    WriteWholeFile("expected.psf", edited);
    CommandResult read = RunCommand("python3 " + Quoted(kPsfReader) + " " + name + " expected.psf");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::string firstLine = read.output.substr(0, read.output.find('\n') + 1);
    EXPECT_TRUE(firstLine.starts_with(std::to_string(c.width) + " " + std::to_string(c.height)));
    EXPECT_EQ(read.output, firstLine + firstLine) << "the independent reader sees the same glyphs";

    struct stat after {};
    ::stat(name.c_str(), &after);
    EXPECT_EQ(after.st_ino == before.st_ino, !c.compressed) << "in place only when plain";
    EXPECT_EQ(ReadWholeFile("original") == originalFile, c.compressed)
        << "a compressed font is replaced, never written into";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(IsGzipFile(name), c.compressed);
    const std::string table = edited.substr(PsfFirstGlyph(edited), TableSize(c.width, c.height));
    EXPECT_EQ(FirstDifference(ReadWholeFile("font.inc"),
                              FormatInclude(std::vector<std::uint8_t>(table.begin(), table.end()),
                                            c.width, c.height, false)),
              "");
    EXPECT_EQ(perCase.Entries(),
              (std::vector<std::string>{"exit-status", "expected.psf", "font.inc", name, "original",
                                        "tmux.conf"}));
  }
}

// 4 + 4096 bytes is also the size of a raw 8x16 font with 4 bytes after it: the name and the
// magic number make it a console font, whose glyphs start after the header.
TEST_F(TerminalRun, APsf1Of4100BytesOpensAsAConsoleFontUnshifted) {
  const std::string vga16 = kConsoleFonts + "Lat15-VGA16.psf.gz";
  if (!std::filesystem::exists(vga16)) GTEST_SKIP() << vga16 << " missing";
  std::string font = PlainPsf(vga16).substr(0, 4 + 4096);
  font[2] = '\0';  // 256 glyphs, no Unicode table
  WriteWholeFile("vga.psf", font);
  TmuxTerminal terminal(80, 25, directory, "vga.psf A");
  ASSERT_TRUE(terminal.WaitForText("Editing file \"vga.psf\"     Size: 8x16"));
  // Row 3 of "A" as the file holds it.
  EXPECT_TRUE(terminal.WaitForRow(
      8, std::string(47, ' ') + GridLine(static_cast<std::uint8_t>(font[4 + 'A' * 16 + 2]))));
  terminal.Keys("DC F2 F3");
  ASSERT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(FirstDifference(ReadWholeFile("vga.psf"), WithPsfPixelToggled(font, 8, 16, 'A', 1, 1)),
            "");
}

// A missing file with a console font's name is made as the converter makes a console font of
// 256 blank glyphs: PSF2 with the code page 437 table.
TEST_F(TerminalRun, ANewConsoleFontIsAPsf2OfBlankGlyphsWithItsTable) {
  if (RunCommand("psfgettable -V").output.find("kbd") == std::string::npos)
    GTEST_SKIP() << "kbd is not installed";
  struct Case {
    std::string arguments, name, promptKey;
    int width, height;
  };
  const Case cases[] = {{"new.psf", "new.psf", "8", 8, 8},
                        {"new.psf", "new.psf", "4", 8, 14},
                        {"new.psf", "new.psf", "6", 8, 16},
                        {"--width 12 new.psfu.gz", "new.psfu.gz", "6", 12, 16},
                        {"--width 6 --height 12 new.psf.gz", "new.psf.gz", "", 6, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + " " + c.promptKey);
    ScratchDirectory perCase;
    TmuxTerminal terminal(80, 25, perCase.Path(), c.arguments);
    if (!c.promptKey.empty()) {
      ASSERT_TRUE(terminal.WaitForText("What size font do you want?"));
      terminal.Text(c.promptKey);
    }
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_TRUE(terminal.WaitForText("Editing file \"" + c.name + "\"     Size: " + size));
    terminal.Keys("F3");
    ASSERT_EQ(terminal.WaitForExit(), 0);

    const std::string made = PlainPsf(c.name);
    EXPECT_EQ(IsGzipFile(c.name), c.name.ends_with(".gz"));
    ASSERT_TRUE(made.starts_with("\x72\xB5\x4A\x86")) << "PSF2";
    WriteWholeFile("blank.fon", std::string(TableSize(c.width, c.height), '\0'));
    CommandResult convert =
        RunCommand(std::string(KESTROVA_BINARY) + " --convert blank.fon blank.psf --width " +
                   std::to_string(c.width) + " --height " + std::to_string(c.height));
    ASSERT_EQ(convert.status, 0) << convert.output;
    EXPECT_EQ(FirstDifference(made, ReadWholeFile("blank.psf")), "");
    const std::string table = UnicodeTableOf(made);
    std::istringstream entries(table);
    int codes = 0;
    for (std::string line; std::getline(entries, line);) codes += line.starts_with("0x") ? 1 : 0;
    EXPECT_EQ(codes, 256) << table;
    EXPECT_NE(table.find("0x001\tU+263a"), std::string::npos) << "code page 437";
    CommandResult read = RunCommand("python3 " + Quoted(kPsfReader) + " " + c.name);
    EXPECT_EQ(read.output, size.substr(0, size.find('x')) + " " + std::to_string(c.height) + " " +
                               std::string(2 * TableSize(c.width, c.height), '0') + "\n");
  }
}

// A PSF2 header for `count` glyphs of that cell, followed by `body`.
std::string Psf2(int width, int height, std::uint32_t count, std::uint32_t glyphBytes,
                 std::size_t bodyBytes) {
  std::string header = "\x72\xB5\x4A\x86";
  for (std::uint32_t field :
       {0u, 32u, 0u, count, glyphBytes, std::uint32_t(height), std::uint32_t(width)})
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(field >> (8 * i) & 0xFF));
  return header + std::string(bodyBytes, '\x55');
}

// What the editor cannot hold is refused before anything is drawn or written.
TEST_F(TerminalRun, ConsoleFontsTheEditorCannotHoldAreRefusedTouchingNothing) {
  const std::string vga16 = kConsoleFonts + "Lat15-VGA16.psf.gz";
  if (!std::filesystem::exists(vga16)) GTEST_SKIP() << vga16 << " missing";
  const std::string compressed = ReadWholeFile(vga16);
  struct Case {
    std::string name, bytes, arguments, reason;
  };
  const Case cases[] = {
      {"wide.psf", Psf2(33, 16, 256, 16 * 5, 256 * 16 * 5), "wide.psf",
       "its glyphs are 33x16; the editor takes cells from 1x1 to 32x32"},
      {"tall.psfu", Psf2(8, 40, 256, 40, 256 * 40), "tall.psfu",
       "its glyphs are 8x40; the editor takes cells from 1x1 to 32x32"},
      {"sizes.psf", Psf2(12, 16, 256, 16, 256 * 32), "sizes.psf",
       "PSF2 glyph size 16 at byte 20 does not match its width and height (32 bytes)"},
      {"few.psf", Psf2(8, 8, 128, 8, 128 * 8), "few.psf",
       "it holds 128 glyphs; the editor needs 256"},
      {"short.psf", Psf2(8, 8, 256, 8, 256 * 8 - 1), "short.psf", "ends at byte 2079"},
      {"cut.psf.gz", compressed.substr(0, compressed.size() / 2), "cut.psf.gz",
       "gzip data ends early"},
      {"vga.psf.gz", compressed, "--height 16 vga.psf.gz",
       "--width and --height do not apply to a PSF font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ScratchDirectory perCase;
    WriteWholeFile(c.name, c.bytes);
    TmuxTerminal terminal(80, 25, perCase.Path(), c.arguments);
    ASSERT_EQ(terminal.WaitForExit(), 1);
    const std::string screen = terminal.Screen();
    // A line longer than the screen goes on in the next row.
    std::string line = Row(screen, 1);
    int rows = 1;
    while (Row(screen, rows).size() == 80) line += Row(screen, ++rows);
    EXPECT_TRUE(line.starts_with("ERROR: " + c.name + ": ")) << screen;
    EXPECT_NE(line.find(c.reason), std::string::npos) << screen;
    EXPECT_EQ(Row(screen, rows + 1), "") << "one line";
    EXPECT_EQ(ReadWholeFile(c.name), c.bytes);
    std::vector<std::string> entries{c.name, "exit-status", "tmux.conf"};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(perCase.Entries(), entries);
  }
}

// The program on fonts/f.psf.gz, Debian's 8x8 console font, at "A".
struct CompressedFontRun {
  std::string font = ReadWholeFile(kConsoleFonts + "Lat15-VGA8.psf.gz");
  std::unique_ptr<TmuxTerminal> terminal;

  explicit CompressedFontRun(const std::filesystem::path& directory,
                             const std::string& prefix = "") {
    std::filesystem::create_directory(directory / "fonts");
    WriteWholeFile(directory / "fonts/f.psf.gz", font);
    ::chmod((directory / "fonts/f.psf.gz").c_str(), 0666);
    terminal = std::make_unique<TmuxTerminal>(
        80, 25, directory, "fonts/f.psf.gz A",
        "stty -g > stty-before; " + prefix +
            "PROGRAM; echo $? > status.part; stty -g > stty-after; mv status.part exit-status; "
            "exec sleep 600");
  }
  bool Started() const { return terminal->WaitForText("View ASCII character  65 \"A\""); }
  std::vector<std::string> FontsEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("fonts"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A compressed font is replaced whole; when the new file cannot be written the old one stays as
// it was, nothing else is left behind, and the failure is reported as for a raw font. The
// read-only directory needs a user without the right to write anywhere, so root runs the program
// as nobody.
TEST_F(TerminalRun, ACompressedFontThatCannotBeSavedIsLeftWhole) {
  if (!std::filesystem::exists(kConsoleFonts + "Lat15-VGA8.psf.gz")) GTEST_SKIP();
  struct Case {
    std::string name, prefix, report;
    bool readOnly;
  };
  const std::string asNobody =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  for (const Case& c : {Case{"full disk", "ulimit -f 1; ", "Disk Full", false},
                        Case{"read-only directory", asNobody, "Access denied", true}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory perCase;
    ::chmod(perCase.Path().c_str(), 0777);
    if (c.readOnly) {
      std::filesystem::create_directory("fonts");
      ::chmod("fonts", 0555);
    }
    CompressedFontRun run(perCase.Path(), c.prefix);
    ASSERT_TRUE(run.Started());
    run.terminal->Keys("DC F2");
    ASSERT_EQ(run.terminal->WaitForExit(), kInOutErrorExitCode);
    EXPECT_TRUE(run.terminal->WaitForText(c.report)) << run.terminal->Screen();
    ::chmod("fonts", 0755);
    EXPECT_EQ(ReadWholeFile("fonts/f.psf.gz"), run.font);
    EXPECT_EQ(run.FontsEntries(), (std::vector<std::string>{"f.psf.gz"}));
    EXPECT_EQ(ReadWholeFile("stty-after"), ReadWholeFile("stty-before"));
  }
}

// The rescue of a console font is the whole font, uncompressed, under a name that opens as one,
// beside a rescue already there.
TEST_F(TerminalRun, AConsoleFontIsRescuedWholeUnderAConsoleFontsName) {
  if (!std::filesystem::exists(kConsoleFonts + "Lat15-VGA8.psf.gz")) GTEST_SKIP();
  for (bool earlierRescue : {false, true}) {
    SCOPED_TRACE(earlierRescue);
    ScratchDirectory perCase;
    std::filesystem::create_directory("fonts");
    if (earlierRescue) WriteWholeFile("fonts/f.save.psf", "the first rescue");
    CompressedFontRun run(perCase.Path());
    ASSERT_TRUE(run.Started());
    const std::string before = run.terminal->Screen();
    run.terminal->Keys("DC");
    ASSERT_TRUE(run.terminal->WaitForChange(before));
    ::kill(run.terminal->ProgramPid(), SIGHUP);
    ASSERT_EQ(run.terminal->WaitForExit(), 129);
    const std::string rescue = earlierRescue ? "fonts/f.save.1.psf" : "fonts/f.save.psf";
    EXPECT_TRUE(run.terminal->WaitForText("kestrova: unsaved changes kept in \"" + rescue + "\""))
        << run.terminal->Screen();
    const std::string edited = WithPsfPixelToggled(PlainPsf("fonts/f.psf.gz"), 8, 8, 'A', 1, 1);
    EXPECT_EQ(FirstDifference(ReadWholeFile(rescue), edited), "");
    EXPECT_EQ(ReadWholeFile("fonts/f.psf.gz"), run.font);
    EXPECT_EQ(ReadWholeFile("fonts/f.save.psf") == "the first rescue", earlierRescue);

    // The rescue opens as a console font.
    std::filesystem::remove("exit-status");
    TmuxTerminal reopened(80, 25, perCase.Path(), rescue + " A");
    EXPECT_TRUE(reopened.WaitForText("Editing file \"" + rescue + "\"     Size: 8x8"));
    reopened.Keys("F3");
    EXPECT_EQ(reopened.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace kestrova
