// kestrova --show as the real program: its output on a pipe, in both character sets, and its
// refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/scratch_directory.h"

namespace kestrova {
namespace {

// The outcome of one --show run; status stays -1 when the program did not end by exiting.
struct Shown {
  std::string output;  // standard output; standard error goes to "err"
  int status = -1;
};

// Runs the real binary through the shell with LC_ALL set to the locale, reads its standard output
// from the pipe until fread returns 0, and sends standard error to the file "err" in the current
// directory. The arguments are pasted in unquoted, so the shell splits them into font and text.
// The default locale is UTF-8, which the tests below expect to give half blocks; "C" gives ASCII.
Shown Show(const std::string& arguments, const std::string& locale = "C.UTF-8") {
  Shown shown;
  std::string command =
      "env LC_ALL=" + locale + " " + KESTROVA_BINARY + " --show " + arguments + " 2>err";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    shown.output.append(buffer, count);
  int status = ::pclose(pipe);
  shown.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return shown;
}

// An 8x8 raw font whose "H" is the only glyph with ink.
std::string LetterFont() {
  // 256 glyphs of 8 one-byte rows, so the rows of H start at 'H' * 8 = 576. Row 0x42 inks columns
  // 1 and 6, and 0x7E inks columns 1 to 6.
  std::string font(2048, '\0');
  font.replace('H' * 8, 8, "\x42\x42\x42\x7E\x42\x42\x42\x00", 8);
  return font;
}

class ShowTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(ShowTest, DrawsTextInHalfBlocksOrInAsciiPairs) {
  WriteWholeFile("h.fon", LetterFont());
  // Two pixel rows make one line, so 8 rows give 4 lines. Rows 2 and 3 (0x42 over 0x7E) give full
  // blocks at columns 1 and 6 and lower halves at 2 to 5. Rows 6 and 7 (0x42 over nothing) give
  // upper halves. Each line ends at its last inked column.
  Shown halfBlocks = Show("h.fon HH");
  EXPECT_EQ(halfBlocks.status, 0);
  EXPECT_EQ(halfBlocks.output,
            " \u2588    \u2588  \u2588    \u2588\n"
            " \u2588\u2584\u2584\u2584\u2584\u2588  \u2588\u2584\u2584\u2584\u2584\u2588\n"
            " \u2588    \u2588  \u2588    \u2588\n"
            " \u2580    \u2580  \u2580    \u2580\n");
  // In ASCII each pixel is "##" or two spaces and each row is a line, so the empty row 7 is an
  // empty line.
  Shown ascii = Show("h.fon H", "C");
  EXPECT_EQ(ascii.status, 0);
  EXPECT_EQ(ascii.output,
            "  ##        ##\n"
            "  ##        ##\n"
            "  ##        ##\n"
            "  ############\n"
            "  ##        ##\n"
            "  ##        ##\n"
            "  ##        ##\n"
            "\n");
  EXPECT_EQ(ReadWholeFile("err"), "");
}

TEST_F(ShowTest, ReadsWhatTheConverterReads) {
  WriteWholeFile("h.fon", LetterFont());
  // A BDF written by --convert from the same raw font must draw identically.
  ASSERT_EQ(std::system((std::string(KESTROVA_BINARY) + " --convert h.fon h.bdf").c_str()), 0);
  EXPECT_EQ(Show("h.bdf H").output, Show("h.fon H").output);
  // A name without the .fon ending is still read as a raw font.
  WriteWholeFile("h.font", LetterFont());
  EXPECT_EQ(Show("h.font H").output, Show("h.fon H").output) << "another name is a raw font";
}

TEST_F(ShowTest, WithoutTextDrawsTheWholeFontSixteenToABandOnAPipe) {
  WriteWholeFile("h.fon", LetterFont());
  // Without text the whole table is drawn: 16 bands, each a label line and 4 picture lines.
  Shown table = Show("h.fon");
  EXPECT_EQ(table.status, 0);
  // 16 bands of a label line and 4 picture lines; "H" (72) is the ninth glyph of band 64.
  EXPECT_EQ(std::count(table.output.begin(), table.output.end(), '\n'), 16 * 5);
  std::size_t band = table.output.find("\n64\n");
  ASSERT_NE(band, std::string::npos);
  // 8 * 8 + 1 spaces stand for the eight empty glyphs 64 to 71, 8 columns each, and then column 0
  // of H, before its first block.
  EXPECT_EQ(table.output.substr(band + 4, table.output.find('\n', band + 4) - band - 4),
            std::string(8 * 8 + 1, ' ') + "\u2588    \u2588");
}

// A 12x16 font whose "H" is its only ink, as a PSF.
void WriteWideLetterFont(const std::string& name) {
  // Each 12-pixel row takes two bytes, most significant bit first. 0x80 0x10 inks columns 0 and
  // 11, and row 7's 0xFF 0xF0 inks columns 0 to 11. Rows 2 to 13 carry ink.
  std::string font(256 * 16 * 2, '\0');
  for (int row = 2; row < 14; ++row) font.replace(('H' * 16 + row) * 2, 2, "\x80\x10", 2);
  font.replace(('H' * 16 + 7) * 2, 2, "\xFF\xF0", 2);
  WriteWholeFile("wide.fon", font);
  std::string convert =
      std::string(KESTROVA_BINARY) + " --convert wide.fon " + name + " --width 12 --height 16";
  ASSERT_EQ(std::system(convert.c_str()), 0);
}

TEST_F(ShowTest, DrawsGlyphsOfAnyWidth) {
  WriteWideLetterFont("wide.psf");
  // Expected in ASCII: rows 0 and 1 empty, 5 bar lines, row 7 solid, 6 bar lines, rows 14 and 15
  // empty. Each glyph is 24 characters wide.
  Shown shown = Show("wide.psf HH", "C");
  EXPECT_EQ(shown.status, 0);
  const std::string bars = "##                    ##";
  const std::string line = bars + bars + "\n";
  const std::string bar = std::string(24, '#');
  EXPECT_EQ(shown.output, "\n\n" + line + line + line + line + line + bar + bar + "\n" + line +
                              line + line + line + line + line + "\n\n");
}

// On a terminal, a band holds as many glyphs as fit its columns: 4 of 12 pixels in 80 columns,
// 16 in 200.
TEST_F(ShowTest, ATerminalBandHoldsWhatFitsItsWidth) {
  WriteWideLetterFont("wide.psf");
  for (auto [columns, band] : {std::pair{80, 4}, std::pair{200, 16}}) {
    SCOPED_TRACE(columns);
    // script runs the program on a pseudo-terminal with stty's column count, so the terminal's
    // lines end in "\r\n". Each band is labelled with its first code, so label 4 must appear and
    // label 2 must not.
    std::string command = "script -qec 'stty cols " + std::to_string(columns) + " rows 24; " +
                          KESTROVA_BINARY + " --show wide.psf' /dev/null >tty.out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string output = ReadWholeFile("tty.out");
    std::string label = "\n" + std::to_string(band) + "\r\n";
    EXPECT_NE(output.find(label), std::string::npos);
    EXPECT_EQ(output.find("\n" + std::to_string(band / 2) + "\r\n"), std::string::npos);
    // 256 / band bands of a label line and 8 picture lines.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 256 / band * 9);
  }
}

TEST_F(ShowTest, AFontThatCannotBeReadGivesOneLineAndNoOutput) {
  // A file too short for a font, a missing file, a directory and an endless device must each exit
  // with status 1, print nothing on standard output and give one error line starting with
  // "kestrova: NAME: ". rfind at position 0 checks that prefix.
  WriteWholeFile("short.fon", std::string(100, '\x55'));
  ::mkdir("dir.fon", 0700);
  for (std::string name : {"short.fon", "missing.fon", "dir.fon", "/dev/zero"}) {
    SCOPED_TRACE(name);
    Shown shown = Show(name + " A");
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.output, "");
    std::string error = ReadWholeFile("err");
    EXPECT_EQ(error.rfind("kestrova: " + name + ": ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
  // An empty argument string leaves --show without a font, which gives the usage line.
  EXPECT_EQ(Show("").status, 1);
  EXPECT_EQ(ReadWholeFile("err"), "Usage: kestrova --show FONT [TEXT]\n");
}

}  // namespace
}  // namespace kestrova
