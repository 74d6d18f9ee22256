#pragma once

#include <string>

#include "console/console.h"

namespace kestrova {

// The real terminal behind the console: raw mode on standard input, output of only the cells
// that differ from what the terminal shows, and key decoding of what terminals send.
class TerminalDevice final : public ConsoleDevice {
 public:
  TerminalDevice() = default;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice() override;

  // Takes over the terminal: raw mode, signal handlers, the key protocols it offers. Ctrl+C
  // and the signals that end a program at once give the terminal back and end it, and so does
  // a fault of the program itself. A size change, a stop from the shell and its continuation
  // only wake the key wait, which repaints or stops; so does every other signal that would
  // end the program (a hang-up, a termination request, SIGUSR1, SIGALRM, a CPU-time limit,
  // ...), and the key wait then throws EndedBySignal. Returns false with a one-line reason,
  // touching nothing, when standard input or output is not a terminal or the terminal cannot
  // address the cursor.
  bool Open(std::string& whyNot);
  // The size found at Open.
  int Width() const;
  int Height() const;

  void Show(const Console& console) override;
  // Waits for a key. While the terminal is smaller than the console, keys wait unread.
  KeyEvent NextKey() override;

  // Gives the terminal back exactly as Open found it (modes, protocols, visible cursor),
  // leaving the screen's contents as they are. Safe to call more than once. A hang-up or
  // termination that came after the last key wait ends the program here, as that signal.
  void Close();

  struct State;

 private:
  State* state_ = nullptr;
};

// The one line a terminal too small for a console of this size shows instead of it.
std::string TooSmallNotice(int width, int height);

// Gives the terminal back (when it is still held) and ends the program as `signal` would.
[[noreturn]] void EndAsKilledBy(int signal);

}  // namespace kestrova
