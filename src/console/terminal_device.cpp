#include "console/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "console/key_decoder.h"
#include "console/program_exit.h"
#include "console/screen_renderer.h"
#include "console/terminal_environment.h"

namespace kestrova {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

// How long a lone ESC (or a sequence cut short) may wait for the rest of its sequence
// before it counts as the Esc key.
constexpr int kEscTimeoutMilliseconds = 50;
// Every terminal answers the device attributes request; at close it gets this long to do so,
// so that the answer is not typed into the shell after the program has gone.
constexpr int kAnswerWaitMilliseconds = 200;
// kitty keyboard protocol: disambiguate, report releases, report alternate keys, report all
// keys as sequences, report their text. Releases of Alt are what Alt composition needs.
constexpr int kKeyFlags = 1 | 2 | 4 | 8 | 16;
constexpr int kReleaseFlags = 2 | 8;
// A program that is ending gives a stalled terminal this long for each piece of output.
constexpr int kEndingWriteWaitMilliseconds = 1000;
constexpr std::size_t kEndingWritePiece = 256;
constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 24;

constexpr char kTakeOver[] = "\x1b[?1036h\x1b[?1039h";
constexpr char kAskKeyProtocol[] = "\x1b[?u\x1b[c";
constexpr char kAskKeyFlags[] = "\x1b[?u";
constexpr char kApplicationKeypad[] = "\x1b=";
constexpr char kPopKeyFlags[] = "\x1b[<u";
constexpr char kNumericKeypad[] = "\x1b>";
constexpr char kGiveBack[] = "\x1b[0m\x1b[?7h\x1b[?1036l\x1b[?1039l\x1b[?25h";
// GNU screen keeps the Alt request for itself; its DCS passthrough hands it to the terminal
// outside.
constexpr char kOuterAltAsEscape[] = "\x1bP\x1b[?1036h\x1b\\";
constexpr char kOuterAltGiveBack[] = "\x1bP\x1b[?1036l\x1b\\";
constexpr char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

// Signals that end the program on the spot: nothing may wait for them.
constexpr int kImmediateSignals[] = {SIGINT, SIGQUIT, SIGABRT};

// What the program does with a signal. Every signal whose default action ends the process is
// taken, so that none leaves the terminal raw; SIGXFSZ is the one left alone, since saving
// ignores it to learn of a file size limit from the failing write instead.
enum class SignalRole {
  Untouched,
  Immediate,  // gives the terminal back and ends the program at once
  Waking,     // wakes the key wait, which then does what it asks in the ordinary flow
  Fault,      // the program's own fault, or, sent by another process, an end request
};

SignalRole RoleOf(int signal) {
  for (int immediate : kImmediateSignals)
    if (signal == immediate) return SignalRole::Immediate;
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGTRAP:
    case SIGSYS:
      return SignalRole::Fault;
    case SIGTERM:
    case SIGHUP:
    case SIGWINCH:
    case SIGTSTP:
    case SIGCONT:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGXCPU:
    case SIGPIPE:
    case SIGIO:
    case SIGPWR:
    case SIGSTKFLT:
      return SignalRole::Waking;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX ? SignalRole::Waking : SignalRole::Untouched;
  }
}

// Every waking signal but these asks the program to end.
bool AsksToEnd(int signal) { return signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT; }

// The actions found at Open, put back at Close; a fault also goes back to its own on the way out.
struct SignalActions {
  struct sigaction previous[NSIG] = {};
  bool replaced[NSIG] = {};
};
SignalActions gSignalActions;

// What a signal handler needs to give the terminal back. Only plain data, written before
// `active` is set, so the handler can use it at any moment.
struct TerminalRestore {
  termios saved{};
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t keyFlagsPushed = 0;
  volatile std::sig_atomic_t applicationKeypad = 0;
  volatile std::sig_atomic_t outerAltAsEscape = 0;
};
TerminalRestore gRestore;

// What the waking signals asked for, and the pipe through which they wake the key wait.
struct PendingSignals {
  volatile std::sig_atomic_t endSignal = 0;  // one that asks to end, until the key wait sees it
  volatile std::sig_atomic_t ending = 0;     // set for good by a signal that asks to end
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t stopRequested = 0;
  volatile std::sig_atomic_t continued = 0;
  int wakeRead = -1;
  volatile std::sig_atomic_t wakeWrite = -1;
};
PendingSignals gPending;

// Async-signal-safe. Once the program is ending, a terminal that takes nothing more (a stalled
// connection) must not keep it alive: each piece then waits a bounded time to be taken.
void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t piece = size;
    if (gPending.ending) {
      pollfd output{kOutput, POLLOUT, 0};
      if (poll(&output, 1, kEndingWriteWaitMilliseconds) <= 0) return;
      piece = std::min(size, kEndingWritePiece);
    }
    ssize_t written = write(kOutput, data, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Output left non-blocking by another program: wait until the terminal takes more.
      pollfd output{kOutput, POLLOUT, 0};
      int wait = gPending.ending ? kEndingWriteWaitMilliseconds : -1;
      if (errno == EAGAIN && poll(&output, 1, wait) > 0) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

template <std::size_t N>
void WriteText(const char (&text)[N]) {
  WriteAll(text, N - 1);
}

// Async-signal-safe: switches off what the console switched on and puts the saved modes back.
void GiveTerminalBack() {
  if (!gRestore.active) return;
  gRestore.active = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (gRestore.keyFlagsPushed) WriteText(kPopKeyFlags);
  if (gRestore.applicationKeypad) WriteText(kNumericKeypad);
  WriteText(kGiveBack);
  if (gRestore.outerAltAsEscape) WriteText(kOuterAltGiveBack);
  tcsetattr(kInput, TCSANOW, &gRestore.saved);
}

// Outside a handler: a signal that ends the program at once waits until the terminal is back
// whole, and then ends it.
void GiveTerminalBackWhole() {
  sigset_t immediate;
  sigset_t previous;
  sigemptyset(&immediate);
  for (int signal : kImmediateSignals) sigaddset(&immediate, signal);
  sigprocmask(SIG_BLOCK, &immediate, &previous);
  GiveTerminalBack();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Installed with SA_RESETHAND and SA_NODEFER: raising the signal again takes its default
// action at once, so the exit status tells which signal ended the program.
void GiveBackAndDie(int signal) {
  int savedErrno = errno;
  GiveTerminalBack();
  raise(signal);
  errno = savedErrno;
}

// Async-signal-safe: records the request and wakes the key wait.
void WakeKeyWait(int signal) {
  int savedErrno = errno;
  if (signal == SIGWINCH)
    gPending.resized = 1;
  else if (signal == SIGTSTP)
    gPending.stopRequested = 1;
  else if (signal == SIGCONT)
    gPending.continued = 1;
  else {
    gPending.endSignal = signal;
    gPending.ending = 1;
  }
  char byte = 0;
  // A full pipe already holds a wake-up.
  ssize_t ignored = write(gPending.wakeWrite, &byte, 1);
  static_cast<void>(ignored);
  errno = savedErrno;
}

// A fault cannot wait for the key wait, and the program's memory can no longer be trusted to
// write a rescue: the terminal is given back and the faulting instruction runs again under the
// action found at Open, which ends the program as it would have (or reports the fault, under a
// sanitizer). The same signal sent by another process is a request to end like SIGTERM.
void OnFault(int signal, siginfo_t* info, void*) {
  const bool sentByAProcess = info != nullptr && info->si_code <= 0;
  if (sentByAProcess) {
    WakeKeyWait(signal);
    return;
  }
  int savedErrno = errno;
  GiveTerminalBack();
  sigaction(signal, &gSignalActions.previous[signal], nullptr);
  errno = savedErrno;
}

void DrainWakePipe() {
  char buffer[64];
  while (read(gPending.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

void UnblockSignal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays on so Ctrl+C interrupts; the suspend and quit characters are switched off
  // so that Ctrl+Z and Ctrl+\ arrive as keys.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  return raw;
}

void TerminalSize(int& width, int& height) {
  winsize size{};
  bool known = ioctl(kOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  width = std::min(known ? static_cast<int>(size.ws_col) : kDefaultWidth, kMaxScreenSide);
  height = std::min(known ? static_cast<int>(size.ws_row) : kDefaultHeight, kMaxScreenSide);
}

// Waits for input; a negative timeout waits for ever. True when there is something to read.
bool WaitForInput(int timeoutMilliseconds) {
  pollfd input{kInput, POLLIN, 0};
  for (;;) {
    int ready = poll(&input, 1, timeoutMilliseconds);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the read report it
  }
}

enum class WaitResult { Input, Timeout, Signal };

// Waits for input (with `keys` false, only for the terminal to go), or for a signal; a
// negative timeout waits for ever. A signal caught during the wait wakes it through the pipe.
WaitResult WaitForKeysOrSignal(bool keys, int timeoutMilliseconds) {
  pollfd watched[2] = {{gPending.wakeRead, POLLIN, 0},
                       {kInput, static_cast<short>(keys ? POLLIN : 0), 0}};
  for (;;) {
    int ready = poll(watched, 2, timeoutMilliseconds);
    if (ready == 0) return WaitResult::Timeout;
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && watched[0].revents != 0) return WaitResult::Signal;
    return WaitResult::Input;  // or a failing poll: let the read report it
  }
}

// Saving goes on undisturbed by any of them; only a request to end also breaks off a write to
// the terminal that does not go through.
struct sigaction WakingAction(int signal) {
  struct sigaction action {};
  action.sa_handler = WakeKeyWait;
  sigemptyset(&action.sa_mask);
  action.sa_flags = AsksToEnd(signal) ? 0 : SA_RESTART;
  return action;
}

struct sigaction ActionFor(int signal, SignalRole role) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (role == SignalRole::Immediate) {
    action.sa_handler = GiveBackAndDie;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
  } else if (role == SignalRole::Fault) {
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
  } else {
    action = WakingAction(signal);
  }
  return action;
}

bool IsIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void InstallSignalHandlers() {
  gSignalActions = SignalActions{};
  for (int signal = 1; signal < NSIG; ++signal) {
    SignalRole role = RoleOf(signal);
    if (role == SignalRole::Untouched) continue;
    sigaction(signal, nullptr, &gSignalActions.previous[signal]);
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (IsIgnored(gSignalActions.previous[signal])) continue;
    struct sigaction action = ActionFor(signal, role);
    sigaction(signal, &action, nullptr);
    gSignalActions.replaced[signal] = true;
  }
}

void RestoreSignalHandlers() {
  for (int signal = 1; signal < NSIG; ++signal)
    if (gSignalActions.replaced[signal])
      sigaction(signal, &gSignalActions.previous[signal], nullptr);
}

bool OpenWakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  gPending = PendingSignals{};
  gPending.wakeRead = ends[0];
  gPending.wakeWrite = ends[1];
  return true;
}

void CloseWakePipe() {
  close(gPending.wakeRead);
  close(gPending.wakeWrite);
  gPending.wakeRead = -1;
  gPending.wakeWrite = -1;
}

void PushKeyFlags() {
  std::string push = "\x1b[>" + std::to_string(kKeyFlags) + "u";
  WriteAll(push.data(), push.size());
}

// Switches on raw mode and the terminal modes the console works with; the key protocol's flags
// are pushed again when the terminal took them before.
void TakeTerminal() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gRestore.active = 1;
  termios raw = RawModes(gRestore.saved);
  tcsetattr(kInput, TCSANOW, &raw);
  WriteText(kTakeOver);
  if (gRestore.applicationKeypad) WriteText(kApplicationKeypad);
  if (gRestore.outerAltAsEscape) WriteText(kOuterAltAsEscape);
  if (gRestore.keyFlagsPushed) PushKeyFlags();
}

// Gives the terminal back and stops as the shell asked; returns once continued.
void StopUntilContinued() {
  GiveTerminalBackWhole();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  UnblockSignal(SIGTSTP);
  raise(SIGTSTP);
  struct sigaction waking = WakingAction(SIGTSTP);
  sigaction(SIGTSTP, &waking, nullptr);
  TakeTerminal();
}

// Reads what the terminal has sent. A terminal that is gone ends the editing as a hang-up.
void ReadInput(std::string& input) {
  char buffer[4096];
  for (;;) {
    ssize_t count = read(kInput, buffer, sizeof buffer);
    if (count > 0) {
      input.append(buffer, static_cast<std::size_t>(count));
      return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    throw EndedBySignal{SIGHUP};
  }
}

}  // namespace

struct TerminalDevice::State {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  KeyDecoder decoder;
  TerminalScreen screen;
  std::string input;  // read but not yet decoded
  // Answers still on their way: the device attributes, and the flags after a push.
  bool attributesAnswered = false;
  bool keyFlagsConfirmed = false;
  // The console last shown, repainted whole when the terminal has lost what it showed.
  const Console* shown = nullptr;
  // The terminal is smaller than the console: it shows only what size is needed, and keys
  // wait until the console fits again.
  bool tooSmall = false;

  bool AnswersIn() const {
    return attributesAnswered && (!gRestore.keyFlagsPushed || keyFlagsConfirmed);
  }
};

namespace {

// Draws the console anew on a terminal that may show anything, or, when the terminal is now
// too small for it, one line saying what size is needed.
void Repaint(TerminalDevice::State& state) {
  int width = 0;
  int height = 0;
  TerminalSize(width, height);
  state.tooSmall = width < state.width || height < state.height;
  ForgetTerminalScreen(state.screen, state.width, state.height);
  std::string out = kClearScreen;
  if (state.tooSmall)
    out += TooSmallNotice(state.width, state.height);
  else if (state.shown != nullptr)
    RenderConsole(state.screen, *state.shown, out);
  WriteAll(out.data(), out.size());
}

// Does what the signals caught since the last look asked for. Each flag is cleared before it
// is acted on, so a signal that comes meanwhile is seen on the next look.
void HandleSignals(TerminalDevice::State& state) {
  DrainWakePipe();
  if (int signal = gPending.endSignal; signal != 0) {
    gPending.endSignal = 0;
    throw EndedBySignal{signal};
  }
  bool repaint = false;
  if (gPending.stopRequested) {
    gPending.stopRequested = 0;
    StopUntilContinued();
    gPending.continued = 0;
    repaint = true;
  }
  if (gPending.continued) {
    // Stopped by a signal that cannot be caught: whoever ran meanwhile may have set the modes.
    gPending.continued = 0;
    termios raw = RawModes(gRestore.saved);
    tcsetattr(kInput, TCSANOW, &raw);
    repaint = true;
  }
  if (gPending.resized) {
    gPending.resized = 0;
    repaint = true;
  }
  if (repaint) Repaint(state);
}

}  // namespace

TerminalDevice::~TerminalDevice() { Close(); }

bool TerminalDevice::Open(std::string& whyNot) {
  if (state_ != nullptr) return true;
  whyNot = WhyTerminalUnusable(isatty(kInput) == 1, isatty(kOutput) == 1, std::getenv("TERM"));
  if (!whyNot.empty()) return false;
  termios saved{};
  if (tcgetattr(kInput, &saved) != 0) {
    whyNot = "the terminal's modes cannot be read";
    return false;
  }
  if (!OpenWakePipe()) {
    whyNot = "no pipe for the signals can be made";
    return false;
  }
  state_ = new State;
  TerminalSize(state_->width, state_->height);
  state_->decoder.utf8 =
      LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  state_->screen.utf8 = state_->decoder.utf8;

  gRestore.saved = saved;
  gRestore.keyFlagsPushed = 0;
  gRestore.applicationKeypad = WantsApplicationKeypad(std::getenv("TMUX"), std::getenv("TERM"));
  gRestore.outerAltAsEscape =
      WantsOuterAltAsEscape(std::getenv("STY"), std::getenv("TMUX"), std::getenv("TERM"));
  InstallSignalHandlers();
  TakeTerminal();
  // The answers are read with the keys; a terminal without the protocol answers only the
  // second question, and the console then stays with the keys every terminal sends.
  WriteText(kAskKeyProtocol);
  return true;
}

int TerminalDevice::Width() const { return state_ != nullptr ? state_->width : 0; }
int TerminalDevice::Height() const { return state_ != nullptr ? state_->height : 0; }

void TerminalDevice::Show(const Console& console) {
  if (state_ == nullptr) return;
  state_->shown = &console;
  if (state_->tooSmall) return;
  std::string out;
  RenderConsole(state_->screen, console, out);
  WriteAll(out.data(), out.size());
}

KeyEvent TerminalDevice::NextKey() {
  State& state = *state_;
  for (;;) {
    HandleSignals(state);
    if (state.tooSmall) {
      // Keys stay in the terminal's queue until the user can see what they act on; only a
      // terminal that has gone is read, to learn that it has.
      if (WaitForKeysOrSignal(false, -1) == WaitResult::Input) ReadInput(state.input);
      continue;
    }
    if (state.input.empty()) {
      if (WaitForKeysOrSignal(true, -1) == WaitResult::Input) ReadInput(state.input);
      continue;
    }
    DecodedInput decoded = DecodeInput(state.decoder, state.input, false);
    if (decoded.kind == DecodedInput::Kind::Incomplete) {
      WaitResult waited = WaitForKeysOrSignal(true, kEscTimeoutMilliseconds);
      if (waited == WaitResult::Input) ReadInput(state.input);
      if (waited != WaitResult::Timeout) continue;
      decoded = DecodeInput(state.decoder, state.input, true);
    }
    state.input.erase(0, decoded.length);
    switch (decoded.kind) {
      case DecodedInput::Kind::Key:
        return decoded.key;
      case DecodedInput::Kind::Interrupt:
        EndAsKilledBy(SIGINT);
      case DecodedInput::Kind::KeyProtocolFlags:
        if (!gRestore.keyFlagsPushed) {
          gRestore.keyFlagsPushed = 1;
          // Pushed, then asked again: the answer tells which flags the terminal took.
          PushKeyFlags();
          WriteText(kAskKeyFlags);
        } else {
          state.keyFlagsConfirmed = true;
          state.decoder.releasesReported = (decoded.flags & kReleaseFlags) == kReleaseFlags;
        }
        break;
      case DecodedInput::Kind::DeviceAttributes:
        state.attributesAnswered = true;
        break;
      default:
        break;
    }
  }
}

void TerminalDevice::Close() {
  if (state_ == nullptr) return;
  State& state = *state_;
  // Answers that come after the program has gone would be typed into the shell: wait a little
  // for those still on their way. Keys typed meanwhile are dropped, the program is ending.
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMilliseconds);
  for (;;) {
    while (!state.input.empty()) {
      DecodedInput decoded = DecodeInput(state.decoder, state.input, false);
      if (decoded.kind == DecodedInput::Kind::Incomplete) break;
      state.input.erase(0, decoded.length);
      if (decoded.kind == DecodedInput::Kind::DeviceAttributes) state.attributesAnswered = true;
      if (decoded.kind == DecodedInput::Kind::KeyProtocolFlags && gRestore.keyFlagsPushed)
        state.keyFlagsConfirmed = true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (state.AnswersIn() || left.count() <= 0 || !WaitForInput(static_cast<int>(left.count())))
      break;
    char buffer[256];
    ssize_t count = read(kInput, buffer, sizeof buffer);
    if (count <= 0) break;
    state.input.append(buffer, static_cast<std::size_t>(count));
  }
  GiveTerminalBackWhole();
  RestoreSignalHandlers();
  CloseWakePipe();
  delete state_;
  state_ = nullptr;
  // A hang-up or termination that came after the last key wait still ends the program as
  // that signal would have.
  if (int signal = gPending.endSignal; signal != 0) EndAsKilledBy(signal);
}

std::string TooSmallNotice(int width, int height) {
  return "Terminal too small: " + std::to_string(width) + "x" + std::to_string(height) + " needed";
}

[[noreturn]] void EndAsKilledBy(int signal) {
  GiveTerminalBackWhole();
  std::signal(signal, SIG_DFL);
  UnblockSignal(signal);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace kestrova
