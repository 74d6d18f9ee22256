#pragma once

#include <string>

namespace kestrova {

// Why the console cannot run on this terminal, or empty when it can. `term` is $TERM (null
// when unset).
std::string WhyTerminalUnusable(bool inputIsTerminal, bool outputIsTerminal, const char* term);

// Whether typed and shown characters are UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is
// set decides, as the C library would.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// Whether the console switches the keypad to application mode, in which the keypad's / key
// differs from "/" and, inside tmux, the keypad's Enter from Ctrl+J. Not on the Linux console
// or rxvt (`term` linux..., rxvt...): there the mode sends the keypad's navigation keys, Num
// Lock off, as the sequences of its digits, and the Linux console its /, * and - keys as those
// of F2 to F4.
bool WantsApplicationKeypad(const char* tmux, const char* term);

// GNU screen keeps the request for Alt as an ESC prefix to itself, so behind an xterm Alt
// keys arrive as 8-bit characters; inside screen (and not in a tmux within it) the request is
// passed on to the terminal outside. `sty` is $STY, which screen sets.
bool WantsOuterAltAsEscape(const char* sty, const char* tmux, const char* term);

}  // namespace kestrova
