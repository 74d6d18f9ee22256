// The real program on a pseudo-terminal: the exit codes, messages and files of loading and of
// saving a new font, and the run-time error report on standard error.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_directory.h"
#include "terminal_run.h"

namespace kestrova {
namespace {

constexpr std::string_view kPromptStart = "What size font do you want?";

class ProgramExitTest : public ScratchDirectoryTest {
 protected:
  ProgramRun Run(RunRequest request) {
    ProgramRun run = RunInTerminal(KESTROVA_BINARY, request);
    EXPECT_NE(run.exitCode, -1) << "the program did not end; it wrote:\n" << run.terminalOutput;
    return run;
  }

  ProgramRun RunNewFont(const std::string& argument, const std::string& keys,
                        rlim_t fileSizeLimit = RLIM_INFINITY) {
    return Run({{argument}, std::string(kPromptStart), keys, fileSizeLimit});
  }
};

// The terminal output without its control sequences, so that a message that wrapped to the next
// row reads as one text again.
std::string VisibleText(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] != '\x1b') {
      text += output[i];
    } else if (i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && (output[i] < 0x40 || output[i] > 0x7E)) ++i;
    } else {
      ++i;
    }
  }
  return text;
}

// The report's layout with the code addresses left out; they are checked on their own.
void ExpectInOutReport(const std::string& report, const std::string& message) {
  std::vector<std::string> lines = SplitLines(report);
  ASSERT_GE(lines.size(), 5u) << report;
  const std::string atPrefix = "An unhandled exception occurred at $";
  EXPECT_EQ(lines[0].substr(0, atPrefix.size()), atPrefix) << report;
  EXPECT_EQ(lines[0].size(), atPrefix.size() + 9) << report;
  EXPECT_EQ(lines[1], "EInOutError: " + message);
  EXPECT_EQ(lines[2], "  $" + lines[0].substr(atPrefix.size(), 8));
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 11u) << report;
    EXPECT_EQ(lines[i].substr(3).find_first_not_of("0123456789ABCDEF"), std::string::npos)
        << report;
  }
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(report.substr(report.size() - 2), "\n\n");
}

TEST_F(ProgramExitTest, LoadingFailuresEndWithCodeOne) {
  WriteWholeFile("nine.fon", std::string(9 * 256, '\0'));
  ASSERT_TRUE(std::filesystem::create_directory("folder.fon"));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "Usage: KESTROVA <fontfile> [<character>]"},
      {{""}, "Usage: KESTROVA <fontfile> [<character>]"},
      {{"nodir/x"}, "ERROR opening file nodir/x.fon"},
      {{"folder.fon"}, "ERROR opening file folder.fon"},
      {{"nine.fon"}, "ERROR: Cannot operate on fonts other than 8x8, 8x14, or 8x16"}};
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments[0]);
    ProgramRun run = Run({arguments, "", "", RLIM_INFINITY});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(VisibleText(run.terminalOutput).find(message), std::string::npos)
        << run.terminalOutput;
    EXPECT_EQ(run.errorOutput, "");
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.fon", "nine.fon"}));
}

TEST_F(ProgramExitTest, EscAtTheSizePromptEndsWithCodeZeroAndNoFiles) {
  ProgramRun run = RunNewFont("x", "\x1b");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Entries().empty());
}

// A mistyped option would otherwise be taken for a new font's name: the keys answer the size
// prompt and leave, which would create the font and its include file.
TEST_F(ProgramExitTest, AMistypedOptionIsRefusedAndCreatesNothing) {
  for (std::string option : {"--shwo", "--", "--Help", "--convert-to"}) {
    ProgramRun run = Run({{option, "f.fon", "A"}, "", "8\x1bOR"});
    EXPECT_EQ(run.exitCode, 1) << option;
    EXPECT_EQ(run.errorOutput, "Usage: KESTROVA <fontfile> [<character>]\nkestrova: " + option +
                                   " is no option; a font file named like that is reached as ./" +
                                   option + "\n");
    EXPECT_EQ(run.terminalOutput.find('\x1b'), std::string::npos)
        << option << ": the terminal was taken over";
    EXPECT_TRUE(Entries().empty()) << option;
  }
}

TEST_F(ProgramExitTest, AnIncludeFileThatCannotBeCreatedEndsWithCodeOneAfterTheFontFile) {
  ASSERT_TRUE(std::filesystem::create_directory("x.inc"));
  ProgramRun run = RunNewFont("x", "4");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(VisibleText(run.terminalOutput).find("ERROR: Cannot create ASCII font file"),
            std::string::npos)
      << run.terminalOutput;
  EXPECT_EQ(ReadWholeFile("x.fon"), std::string(3584, '\0'));
}

// The save must not wait for a reader: a FIFO or a socket named like the include file is an
// include file that cannot be created, after the font file has been written.
TEST_F(ProgramExitTest, AFifoOrSocketAsTheIncludeFileEndsWithCodeOneWithoutWaiting) {
  const std::string font(2048, '\0');
  std::string edited = font;
  edited['0' * 8] = '\x80';
  enum class Special { Fifo, FifoWithAReader, Socket };
  for (Special special : {Special::Fifo, Special::FifoWithAReader, Special::Socket}) {
    SCOPED_TRACE(static_cast<int>(special));
    WriteWholeFile("f.fon", font);
    std::filesystem::remove("f.inc");
    int reader = -1;
    int socketFd = -1;
    if (special == Special::Socket) {
      socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "f.inc");
      ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else {
      ASSERT_EQ(::mkfifo("f.inc", 0600), 0);
      if (special == Special::FifoWithAReader) reader = ::open("f.inc", O_RDONLY | O_NONBLOCK);
    }
    // Del on the first pixel of "0", then F2.
    ProgramRun run = Run({{"f.fon"}, "View ASCII character", "\x1b[3~\x1bOQ", RLIM_INFINITY});
    EXPECT_EQ(run.exitCode, 1);
    // Written at the cursor in the grid, the message wraps after "font".
    EXPECT_NE(VisibleText(run.terminalOutput).find("ERROR: Cannot create ASCII font"),
              std::string::npos)
        << run.terminalOutput;
    EXPECT_EQ(run.errorOutput, "");
    EXPECT_EQ(ReadWholeFile("f.fon"), edited);
    if (reader >= 0) ::close(reader);
    if (socketFd >= 0) ::close(socketFd);
  }
}

// The terminal hands the program a long paste in several reads: none of an overlong sequence
// may come through as typed characters, which would select other codes. Del then toggles the
// first pixel of the glyph still current, and F2 saves it.
TEST_F(ProgramExitTest, APastedOverlongSequenceTypesNothing) {
  const std::string font(2048, '\0');
  WriteWholeFile("p.fon", font);
  const std::string paste = "\x1b[" + std::string(10'000, '1') + "A";
  ProgramRun run =
      Run({{"p.fon"}, "View ASCII character", paste + "\x1b[3~\x1bOQ\x1bOR", RLIM_INFINITY});
  EXPECT_EQ(run.exitCode, 0);
  std::string edited = font;
  edited['0' * 8] = '\x80';
  EXPECT_EQ(ReadWholeFile("p.fon"), edited);
}

TEST_F(ProgramExitTest, AFullDiskIsReportedOnStandardErrorWithCode217) {
  ASSERT_EQ(::symlink("/dev/full", "x.inc"), 0);
  ProgramRun first = RunNewFont("x", "8");
  EXPECT_EQ(first.exitCode, 217);
  ExpectInOutReport(first.errorOutput, "Disk Full");
  EXPECT_EQ(ReadWholeFile("x.fon"), std::string(2048, '\0'));

  // The addresses are offsets into the program, the same whatever address it was loaded at.
  std::filesystem::remove("x.fon");
  ProgramRun second = RunNewFont("x", "8");
  EXPECT_EQ(second.exitCode, 217);
  EXPECT_EQ(second.errorOutput, first.errorOutput);
}

TEST_F(ProgramExitTest, AWriteOverTheFileSizeLimitIsDiskFullNotASignal) {
  ProgramRun run = RunNewFont("x", "8", 16384);
  EXPECT_EQ(run.exitCode, 217);
  ExpectInOutReport(run.errorOutput, "Disk Full");
  EXPECT_EQ(ReadWholeFile("x.fon"), std::string(2048, '\0'));
  EXPECT_EQ(std::filesystem::file_size("x.inc"), 16384u);
}

// A new font file that its first save could not fill is removed before the report, so that a
// second run starts afresh; a file that was there before stays, however short.
TEST_F(ProgramExitTest, ANewFontFileThatCouldNotBeFilledIsRemoved) {
  for (rlim_t limit : {rlim_t{0}, rlim_t{1000}}) {
    SCOPED_TRACE(limit);
    ProgramRun failed = RunNewFont("x", "8", limit);
    EXPECT_EQ(failed.exitCode, 217);
    // Standard error is a file under the same limit: without room, no report either.
    if (limit > 0) ExpectInOutReport(failed.errorOutput, "Disk Full");
    EXPECT_TRUE(Entries().empty());

    ProgramRun retried = RunNewFont("x", "6\x1bOR");
    EXPECT_EQ(retried.exitCode, 0);
    EXPECT_EQ(ReadWholeFile("x.fon"), std::string(4096, '\0'));
    std::filesystem::remove("x.fon");
    std::filesystem::remove("x.inc");
  }
  WriteWholeFile("old.fon", "");
  ProgramRun run = RunNewFont("old.fon", "8", 1000);
  EXPECT_EQ(run.exitCode, 217);
  ExpectInOutReport(run.errorOutput, "Read past end of file");
  EXPECT_EQ(Entries(), std::vector<std::string>{"old.fon"});
}

TEST_F(ProgramExitTest, AFileShorterThanAGlyphRowReadsPastItsEnd) {
  WriteWholeFile("short.fon", "abc");
  ProgramRun run = RunNewFont("short.fon", "6");
  EXPECT_EQ(run.exitCode, 217);
  ExpectInOutReport(run.errorOutput, "Read past end of file");
  EXPECT_EQ(ReadWholeFile("short.fon"), "abc");
}

}  // namespace
}  // namespace kestrova
