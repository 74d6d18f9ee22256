// kestrova --convert from TrueType, OpenType and PCF fonts as the real program, in a scratch
// directory: the options that choose the cell and the code page, standard input, the PSF
// table that --codepage chooses, and the refusals.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "converter_run.h"

namespace kestrova {
namespace {

// The tests read these installed system fonts in place; each path must exist for the tests that
// name it.
const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kUnifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
const std::string kTerminusOtb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string kTerminusPcf = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz";

using ConvertFreeTypeTest = FontsDirectoryTest;

// In raw output each glyph is 8 pixels wide, one byte a row. --height 8 gives 256 × 8 = 2048
// bytes, and the default 16 rows gives 4096. The same bytes through standard input must give the
// same table.
TEST_F(ConvertFreeTypeTest, TheHeightSizeAndStandardInputShapeTheImport) {
  ProgramResult run = Convert({kDejaVuSansMono, "mono8.fon", "--height", "8"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadWholeFile("mono8.fon").size(), 2048u);

  run = Convert({kDejaVuSansMono, "mono16.fon"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadWholeFile("mono16.fon").size(), 4096u);
  // Standard input has no name to tell its format, so --from names it.
  run = Convert({"-", "piped.fon", "--from", "ttf"}, kDejaVuSansMono);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadWholeFile("piped.fon"), ReadWholeFile("mono16.fon"));

  // A 24-pixel rendering is larger than the 16-row cell, so the run succeeds but reports that the
  // glyphs were cut off.
  run = Convert({kDejaVuSansMono, "big.fon", "--size", "24"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The first newline is the last character, so the notice is a single line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one notice: " << run.err;
  EXPECT_NE(run.err.find("kestrova: " + kDejaVuSansMono + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cut off"), std::string::npos) << run.err;
  EXPECT_NE(ReadWholeFile("big.fon"), ReadWholeFile("mono16.fon"));
}

// FreeType inflates a gzip-compressed PCF given as bytes, and either name tells the format.
// A BDF without a Unicode registry gives bdftopcf a PCF whose glyphs are numbered by their own
// codes: code 0 is then a glyph like any other, also when it is the only one.
TEST_F(ConvertFreeTypeTest, APcfNumberedByItsOwnCodesKeepsGlyphZero) {
  // The shell's command -v exits nonzero when bdftopcf is not on the path, and the test is then
  // skipped instead of failed.
  if (std::system("command -v bdftopcf >/dev/null") != 0) GTEST_SKIP() << "bdftopcf missing";
  struct Case {
    std::vector<int> codes;
  };
  // The three sets are code 0 among others, code 0 alone, and a font without code 0.
  for (const Case& c : {Case{{0, 1, 65}}, Case{{0}}, Case{{1, 255}}}) {
    // The ascent is 8 and the descent is 0, so the 8 BITMAP rows fill the 8-row cell from its top.
    // CHARS is the count of codes in this case.
    std::string bdf =
        "STARTFONT 2.1\nFONT -misc-own-medium-r-normal--8-80-75-75-c-80-misc-fontspecific\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
        "FONT_DESCENT 0\nENDPROPERTIES\nCHARS " +
        std::to_string(c.codes.size()) + "\n";
    // The expected raw table is 256 glyphs of 8 rows, blank wherever the font has no glyph.
    std::string expected(256 * 8, '\0');
    for (int code : c.codes) {
      // Bit 0x80 keeps every row nonzero, so even code 0 has ink and cannot pass for a blank
      // glyph. For example, code 0 gives 0x80 and code 65 gives 0x80 | 65 = 0xC1.
      const int row = 0x80 | (code % 127);  // a row of its own for each code
      char hex[3];
      // Two hex digits and the terminating NUL fill the 3-byte buffer.
      std::snprintf(hex, sizeof hex, "%02X", row);
      bdf += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
             "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n";
      for (int i = 0; i < 8; ++i) bdf += std::string(hex) + "\n";
      bdf += "ENDCHAR\n";
      // Code 65 sets bytes 520 to 527 of the table to its row value.
      expected.replace(static_cast<std::size_t>(code) * 8, 8, 8, static_cast<char>(row));
    }
    WriteWholeFile("own.bdf", bdf + "ENDFONT\n");
    // Without the PCF there is nothing to convert, so this failure stops the case.
    ASSERT_EQ(std::system("bdftopcf -o own.pcf own.bdf"), 0);
    ProgramResult run = Convert({"own.pcf", "own.fon", "--height", "8"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadWholeFile("own.fon"), expected) << c.codes.size() << " glyphs";
    // Every code the font lacks is counted once. For {0, 1, 65}, 256 - 3 = 253 codes are blank.
    EXPECT_EQ(run.err, "kestrova: own.pcf: " + std::to_string(256 - c.codes.size()) +
                           " codes are blank: the font has no glyph for their characters\n");
  }
}

// The same Terminus PCF is read three ways: gzip-compressed from a file, decompressed from a file,
// and compressed through a pipe. All three must give one 4096-byte table.
TEST_F(ConvertFreeTypeTest, APcfReadsTheSameCompressedOrNot) {
  ASSERT_EQ(std::system(("gzip -dc " + kTerminusPcf + " > plain.pcf").c_str()), 0);
  EXPECT_EQ(Convert({kTerminusPcf, "compressed.fon"}).exitCode, 0);
  EXPECT_EQ(Convert({"plain.pcf", "plain.fon"}).exitCode, 0);
  EXPECT_EQ(Convert({"-", "piped.fon", "--from", "pcf"}, kTerminusPcf).exitCode, 0);
  std::string compressed = ReadWholeFile("compressed.fon");
  EXPECT_EQ(compressed.size(), 4096u);
  EXPECT_EQ(ReadWholeFile("plain.fon"), compressed);
  EXPECT_EQ(ReadWholeFile("piped.fon"), compressed);
}

// The UTF-8 that a PSF2's Unicode table holds for one glyph (up to its 0xFF terminator).
std::string PsfTableEntry(const std::string& psf, int glyph) {
  // Reads the low 16 bits of a little-endian header field, which covers the values these fonts
  // hold.
  auto field = [&psf](std::size_t offset) {
    return static_cast<std::size_t>(static_cast<unsigned char>(psf.at(offset))) |
           static_cast<std::size_t>(static_cast<unsigned char>(psf.at(offset + 1))) << 8;
  };
  // In a PSF2 header, byte 8 holds the header size, byte 16 the glyph count and byte 20 the bytes
  // per glyph. The table begins after the glyphs. For example, 32 + 256 × 16 = 4128.
  std::size_t position = field(8) + field(16) * field(20);  // header, then the glyphs
  // Each earlier glyph's entry ends at its own 0xFF, so the search steps past one entry per glyph.
  for (int i = 0; i < glyph; ++i) position = psf.find('\xFF', position) + 1;
  // The entry's text runs up to its 0xFF terminator, which is not included.
  return psf.substr(position, psf.find('\xFF', position) - position);
}

// --width and --height give the cell: Terminus's 12x24 strike drawn from its OTB and from its
// X11 PCF holds the same ASCII glyphs, and an outline font fills a 16x32 cell, its advance
// within the width.
TEST_F(ConvertFreeTypeTest, TheWidthAndHeightGiveTheCell) {
  // The 24-row X11 PCF of Terminus has the same 12x24 strike as the OTB.
  const std::string terminus24 = "/usr/share/fonts/X11/misc/ter-u24n_iso-8859-1.pcf.gz";
  for (const auto& [font, output] :
       {std::pair{kTerminusOtb, "otb.fon"}, std::pair{terminus24, "pcf.fon"}}) {
    // A 12-pixel row takes 2 bytes, so the table is 256 × 24 × 2 = 12288 bytes.
    ProgramResult run = Convert({font, output, "--width", "12", "--height", "24"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(ReadWholeFile(output).size(), 256u * 24 * 2);
  }
  const std::size_t glyphBytes = 24 * 2;
  // Only the printable ASCII codes 32 to 126 are compared, which is 95 glyphs of 48 bytes each.
  std::string otb = ReadWholeFile("otb.fon").substr(32 * glyphBytes, 95 * glyphBytes);
  EXPECT_TRUE(otb == ReadWholeFile("pcf.fon").substr(32 * glyphBytes, 95 * glyphBytes));
  // A nonzero 'A' shows that the comparison above did not match two blank ranges.
  EXPECT_NE(otb.substr(('A' - 32) * glyphBytes, glyphBytes), std::string(glyphBytes, '\0'));

  ProgramResult run = Convert({kDejaVuSansMono, "big.fon", "--width", "16", "--height", "32"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string big = ReadWholeFile("big.fon");
  ASSERT_EQ(big.size(), 256u * 32 * 2);
  // Ink in the right half of the cell: the glyphs were drawn wider than 8.
  bool rightHalf = false;
  // Odd bytes hold the second byte of each 2-byte row, which is pixels 9 to 16.
  for (std::size_t i = 1; i < big.size(); i += 2) rightHalf = rightHalf || big[i] != 0;
  EXPECT_TRUE(rightHalf);

  // Only raw, png, ttf and pcf take a cell: a PSF states its own.
  ASSERT_EQ(Convert({"big.fon", "big.psf", "--width", "16"}).exitCode, 0);
  // Bytes 24 to 31 of the PSF2 header hold the height and then the width. The height is not given
  // as an option: 16384 bytes ÷ (256 × 2) gives 32 rows.
  EXPECT_EQ(ReadWholeFile("big.psf").substr(24, 8), std::string("\x20\0\0\0\x10\0\0\0", 8));
}

TEST_F(ConvertFreeTypeTest, TheCodePageChoosesTheCharactersAndThePsfTable) {
  // Without --codepage the code page is 437, so cp437.psf and cp437.fon take it by default.
  ASSERT_EQ(Convert({kUnifont, "latin1.psf", "--codepage", "latin1"}).exitCode, 0);
  ASSERT_EQ(Convert({kUnifont, "cp437.psf"}).exitCode, 0);
  ASSERT_EQ(Convert({kUnifont, "e-acute.fon", "--codepage", "latin1"}).exitCode, 0);
  ASSERT_EQ(Convert({kUnifont, "cp437.fon"}).exitCode, 0);
  std::string latin1 = ReadWholeFile("latin1.psf");
  std::string cp437 = ReadWholeFile("cp437.psf");
  // C3 A9 is the UTF-8 encoding of é.
  EXPECT_EQ(PsfTableEntry(latin1, 233), "\xC3\xA9");  // U+00E9
  EXPECT_EQ(PsfTableEntry(cp437, 130), "\xC3\xA9");
  EXPECT_EQ(PsfTableEntry(cp437, 1), "\xE2\x98\xBA");  // U+263A, the smiling face
  // é is code 233 in Latin-1 and code 130 in code page 437.
  std::string latin1Font = ReadWholeFile("e-acute.fon");
  std::string cp437Font = ReadWholeFile("cp437.fon");
  // Unifont here fills 16 one-byte rows, so code n's glyph starts at byte n × 16.
  EXPECT_EQ(latin1Font.substr(233 * 16, 16), cp437Font.substr(130 * 16, 16));
  EXPECT_NE(latin1Font.substr(233 * 16, 16), std::string(16, '\0'));
}

TEST_F(ConvertFreeTypeTest, RefusalsNameTheFileInOneLineAndLeaveNoOutput) {
  std::string font = ReadWholeFile(kDejaVuSansMono);
  // Cutting the font file in half gives a damaged font with a TrueType start.
  WriteWholeFile("half.ttf", font.substr(0, font.size() / 2));
  std::string random(8192, '\0');
  for (std::size_t i = 0; i < random.size(); ++i)
    random[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteWholeFile("random.ttf", random);
  std::filesystem::create_directory("directory.ttf");
  // These 4096 bytes form a raw font of 16 rows, used where a case needs raw input.
  WriteWholeFile("font.fon", std::string(4096, '\x55'));
  // Each case compares the directory listing with this one, so a refusal must not leave even a
  // partial output file.
  const std::vector<std::string> inputs = FontFiles();

  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"half.ttf", "out.fon"}, "half.ttf: damaged or truncated font"},
      {{"random.ttf", "out.fon"}, "random.ttf: not a TrueType, OpenType or PCF font"},
      {{"/dev/zero", "out.fon", "--from", "ttf"}, "/dev/zero: is a device, not a font file"},
      {{"directory.ttf", "out.fon"}, "directory.ttf: is a directory, not a font file"},
      {{kDejaVuSansMono, "out.fon", "--size", "0"},
       kDejaVuSansMono + ": the size must be a whole number of pixels from 1 to 255"},
      {{kDejaVuSansMono, "out.fon", "--size", "1000"},
       kDejaVuSansMono + ": the size must be a whole number of pixels from 1 to 255"},
      {{kDejaVuSansMono, "out.fon", "--height", "33"},
       kDejaVuSansMono + ": --height 33 is out of range: cells are 1 to 32 rows high"},
      {{kDejaVuSansMono, "out.fon", "--width", "0"},
       kDejaVuSansMono + ": --width 0 is out of range: cells are 1 to 32 pixels wide"},
      {{kTerminusOtb, "out.fon", "--height", "8"},
       kTerminusOtb + ": no strike fits an 8 x 8 cell; its strikes are 6x12, 8x14, 8x16, " +
           "10x18, 10x20, 11x22, 12x24, 14x28, 16x32"},
      {{"font.psf", "out.fon", "--height", "14"},
       "font.psf: --height applies only to raw, ttf and pcf input; psf takes its height from the "
       "file"},
      {{"font.psf", "out.fon", "--width", "12"},
       "font.psf: --width applies only to raw, png, ttf and pcf input; psf takes its width from "
       "the file"},
      {{"font.fon", "out.psf", "--size", "16"},
       "font.fon: --size applies only to ttf and pcf input; raw takes its height from the file"},
      {{kDejaVuSansMono, "out.ttf"}, "out.ttf: ttf can be read but not written"},
      {{"font.fon", "out.pcf"}, "out.pcf: pcf can be read but not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramResult run = Convert(c.arguments);
    // Every refusal exits with status 1 and is not ended by a signal.
    EXPECT_EQ(run.exitCode, 1);
    // The whole of standard error is the program name and one line.
    EXPECT_EQ(run.err, "kestrova: " + c.line + "\n");
    EXPECT_EQ(FontFiles(), inputs);
  }
}

TEST_F(ConvertFreeTypeTest, ValuesThatAreNoNumberOrCodePageAreUsageMistakes) {
  // These mistakes are usage errors, and usage errors are followed by the usage text.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{kDejaVuSansMono, "out.fon", "--height", "tall"},
       "--height takes a whole number of rows from 1 to 32"},
      {{kDejaVuSansMono, "out.fon", "--width", "-8"},
       "--width takes a whole number of pixels from 1 to 32"},
      {{kDejaVuSansMono, "out.fon", "--size", "-3"},
       "--size takes a whole number of pixels from 1 to 255"},
      {{kDejaVuSansMono, "out.fon", "--codepage", "850"}, "--codepage takes 437 or latin1"},
      {{"font.bdf", "out.bdf", "--codepage", "latin1"},
       "--codepage does not apply to reading bdf or writing bdf"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    ProgramResult run = Convert(arguments);
    EXPECT_EQ(run.exitCode, 1);
    // Only the first line is compared, because the usage text follows it.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrova: " + message);
    EXPECT_NE(run.err.find("\nUsage: kestrova --convert"), std::string::npos);
  }
  // Nothing was written into the scratch directory, so it must still be empty after all the
  // refused runs.
  EXPECT_TRUE(FontFiles().empty());
}

}  // namespace
}  // namespace kestrova
