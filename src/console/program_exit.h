#pragma once

namespace kestrova {

// Ends the program with an exit code. Thrown rather than exiting on the spot so that main can
// show the last frame and give the terminal back on the way out, and tests can catch it.
struct ProgramExit {
  int exitCode;
};

// Thrown by the key wait when the program has been told to end (SIGTERM, or any other signal
// whose default action would end it) or its terminal has gone (SIGHUP, or input that has
// ended): main can keep the user's work before it gives the terminal back and ends as that
// signal.
struct EndedBySignal {
  int signal;
};

[[noreturn]] inline void EndProgram(int exitCode) { throw ProgramExit{exitCode}; }

}  // namespace kestrova
