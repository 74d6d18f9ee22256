/*
 * Runs the editor for one command line, from checking its arguments to giving the terminal back.
 * Arguments are checked before the terminal is opened. The console and editing state are then
 * handed to RunEditor. A normal return or a ProgramExit shows the console and closes the terminal.
 * A signal first rescues unsaved glyphs and reports the rescue, then ends the process as that
 * signal would. An input/output error prints its report after the terminal is restored, and any
 * other exception closes the terminal and is rethrown.
 */
#include "editor/editor_program.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/terminal_device.h"
#include "console/terminal_environment.h"
#include "editor/editor_arguments.h"
#include "editor/editor_state.h"
#include "editor/run_editor.h"
#include "editor/undo_history.h"
#include "editor/unsaved_rescue.h"
#include "font/file_error.h"
#include "font/font_store.h"
#include "font/load_font.h"
#include "glyph/glyph_ops.h"

namespace kestrova {

namespace {

// Shows the console before closing the terminal, and passes the exit code through so that each
// exit path returns in one line.
int WithTerminalGivenBack(Console& console, TerminalDevice& terminal, int exitCode) {
  ShowConsole(console);
  terminal.Close();
  return exitCode;
}

// The terminal may be gone, or stalled: the line is written only when it can be taken soon,
// and a failed write is no matter.
void TellIfPossible(const std::string& line) {
  constexpr int kWaitMilliseconds = 1000;
  // With SIGPIPE ignored, a write to a closed pipe fails with an error instead of ending the
  // process before EndAsKilledBy runs.
  std::signal(SIGPIPE, SIG_IGN);
  // On a terminal the report starts on a fresh line, since the cursor may stand in the middle of
  // one.
  std::string text = (isatty(STDERR_FILENO) == 1 ? "\n" : "") + line;
  pollfd error{STDERR_FILENO, POLLOUT, 0};
  // A timeout gives 0 and a poll failure a negative value; either way the report is dropped rather
  // than blocking the exit.
  if (poll(&error, 1, kWaitMilliseconds) <= 0) return;
  ssize_t written = write(STDERR_FILENO, text.data(), text.size());
  static_cast<void>(written);
}

}  // namespace

int RunEditorProgram(std::span<const std::string_view> words) {
  const EditorArguments arguments = ParseEditorArguments(words);
  if (!arguments.Ok()) {
    if (arguments.showUsage) std::fprintf(stderr, "%s\n", std::string(kEditorUsage).c_str());
    std::fprintf(stderr, "kestrova: %s\n", arguments.error.c_str());
    return 1;
  }
  TerminalDevice terminal;
  std::string whyNot;
  if (!terminal.Open(whyNot)) {
    std::fprintf(stderr, "kestrova: %s\n", whyNot.c_str());
    return 1;
  }
  static Console console;
  static FontStore font;
  static EditorState editor;
  static GlyphClipboard clipboard;
  static UndoHistory history;
  OpenConsole(console, terminal, terminal.Width(), terminal.Height());
  try {
    const bool utf8Locale =
        LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    int exitCode = RunEditor(console, font, editor, clipboard, history, arguments.fontFile,
                             arguments.startCharacter, utf8Locale, arguments.shape);
    return WithTerminalGivenBack(console, terminal, exitCode);
  } catch (const ProgramExit& exit) {
    return WithTerminalGivenBack(console, terminal, exit.exitCode);
  } catch (const EndedBySignal& ended) {
    // The rescue runs before the terminal is closed, and the cursor is sent to the last row only
    // when there is a report to print.
    std::string report = RescueUnsavedGlyphs(font, history);
    if (!report.empty()) ShowCursorOnLastRow(console);
    terminal.Close();
    if (!report.empty()) TellIfPossible(report);
    EndAsKilledBy(ended.signal);
  } catch (const InOutError& error) {
    // The terminal is restored first, so the report lands on a normal screen after the editor's
    // display.
    WithTerminalGivenBack(console, terminal, kInOutErrorExitCode);
    std::fputs(RunTimeErrorReport(error).c_str(), stderr);
    return kInOutErrorExitCode;
  } catch (...) {
    terminal.Close();
    throw;
  }
}

}  // namespace kestrova
