// kestrova --convert as the real program, in a scratch directory: round trips, agreement with
// the editor's save, independent readers (a C compiler, bdftopcf, Pillow) as oracles for the
// output, real X11 fonts as input, and the refusals of bad input.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/font_formats.h"
#include "export/save_font.h"
#include "scratch_directory.h"

namespace kestrova {
namespace {

constexpr std::string_view kUsageStart = "Usage: kestrova --convert INPUT OUTPUT";

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line with its output captured in files outside the directory of fonts.
ProgramResult RunShell(const std::string& command) {
  std::string line = "(" + command + ") >../captured.out 2>../captured.err";
  int status = std::system(line.c_str());
  ProgramResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadWholeFile("../captured.out");
  result.err = ReadWholeFile("../captured.err");
  return result;
}

ProgramResult Convert(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::string command = Quoted(KESTROVA_BINARY) + " --convert";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  if (!input.empty()) command += " <" + Quoted(input);
  return RunShell(command);
}

std::string TableOf(int height) {
  std::string table(TableSize(height), '\0');
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return table;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

// Pillow's reading of a BDF or PCF font: one line of hex rows per code, "-" where none.
std::vector<std::string> PillowGlyphs(const std::string& path) {
  ProgramResult run = RunShell("/usr/bin/python3 " + Quoted(PILLOW_SCRIPT) + " " + Quoted(path));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return SplitLines(run.out);
}

// Fonts live in a subdirectory so that the captured output never counts as one of its files.
class ConvertTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("fonts");
    std::filesystem::current_path("fonts");
  }
  void TearDown() override { std::filesystem::current_path(".."); }

  std::vector<std::string> FontFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ConvertTest, RoundTripsKeepEveryByteAtEveryHeight) {
  for (int height : {8, 14, 16}) {
    std::string table = TableOf(height);
    WriteWholeFile("x.fon", table);
    for (std::string format : {"bdf", "inc", "psf", "psfu.gz", "png"}) {
      SCOPED_TRACE(format + " " + std::to_string(height));
      ProgramResult there = Convert({"x.fon", "x." + format});
      ASSERT_EQ(there.exitCode, 0) << there.err;
      EXPECT_EQ(there.err, "");
      ProgramResult back = Convert({"x." + format, "y.fon"});
      ASSERT_EQ(back.exitCode, 0) << back.err;
      EXPECT_EQ(ReadWholeFile("y.fon"), table);
    }
  }
}

// Every console font of Debian's console-setup-linux that is 8 pixels wide and 8, 14 or 16 rows
// high converts to raw, and raw to a compressed PSF and back gives the same glyphs; the others
// are refused by their size, and the glyphs beyond 255 of 512-glyph fonts are counted.
TEST_F(ConvertTest, ConsoleFontsConvertToRawAndBack) {
  int converted = 0;
  int refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/consolefonts")) {
    std::string path = entry.path().string();
    if (!path.ends_with(".psf.gz")) continue;
    SCOPED_TRACE(path);
    ProgramResult run = Convert({path, "x.fon"});
    if (run.exitCode != 0) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.starts_with("kestrova: " + path + ": the glyphs are ")) << run.err;
      ++refused;
      continue;
    }
    EXPECT_TRUE(run.err.empty() || run.err == "kestrova: " + path +
                                                  ": 256 codes beyond 255 left out (the editor's "
                                                  "fonts hold codes 0 to 255)\n")
        << run.err;
    ASSERT_EQ(Convert({"x.fon", "x.psf.gz"}).exitCode, 0);
    ASSERT_EQ(Convert({"x.psf.gz", "y.fon"}).exitCode, 0);
    EXPECT_TRUE(ReadWholeFile("y.fon") == ReadWholeFile("x.fon"));
    ++converted;
  }
  EXPECT_GT(converted, 100);
  EXPECT_GT(refused, 10);
}

TEST_F(ConvertTest, ExtensionsTellTheFormatInAnyCase) {
  WriteWholeFile("A.F14", TableOf(14));
  const std::vector<std::string> chain = {"A.F14", "b.PSFU.GZ", "c.Bdf", "d.rom",
                                          "e.INC", "f.bin",     "g.png", "h.f14"};
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    ProgramResult run = Convert({chain[i], chain[i + 1]});
    ASSERT_EQ(run.exitCode, 0) << chain[i] << ": " << run.err;
  }
  EXPECT_EQ(ReadWholeFile("h.f14"), TableOf(14));
  EXPECT_EQ(ReadWholeFile("b.PSFU.GZ").substr(0, 2), "\x1f\x8b");
}

TEST_F(ConvertTest, StandardInputAndOutputNeedTheirFormats) {
  WriteWholeFile("x.fon", TableOf(14));
  ProgramResult toFile = Convert({"x.fon", "x.bdf"});
  ProgramResult piped = Convert({"-", "-", "--from", "raw", "--to", "bdf"}, "x.fon");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadWholeFile("x.bdf"));

  ProgramResult back =
      RunShell("cat x.bdf | " + Quoted(KESTROVA_BINARY) + " --convert - y.f14 --from bdf");
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(ReadWholeFile("y.f14"), TableOf(14));
}

// The include the converter writes is the one the editor's save writes, in both modes.
TEST_F(ConvertTest, IncludeEqualsTheEditorsSave) {
  for (bool glcdMode : {false, true}) {
    for (int height : {8, 14, 16}) {
      if (glcdMode && height != 8) continue;
      SCOPED_TRACE(std::to_string(height) + (glcdMode ? " glcd" : ""));
      std::string table = TableOf(height);
      for (std::size_t i = 0; i < table.size(); i += 8) table[i] = 0;  // leave column use uneven
      WriteWholeFile("ed.fon", table);
      WriteWholeFile("cli.fon", table);
      {
        auto font = std::make_unique<FontStore>();
        font->height = static_cast<std::uint8_t>(height);
        font->fileName = "ed.fon";
        font->fontFile.fd = ::open("ed.fon", O_RDWR | O_CLOEXEC);
        std::copy(table.begin(), table.end(), CurrentTable(*font).begin());
        ScriptedConsole screen;
        SaveFont(*font, *screen.console, glcdMode);
      }
      std::vector<std::string> arguments = {"cli.fon", "cli.inc"};
      if (glcdMode) arguments.push_back("--glcd");
      ProgramResult run = Convert(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      std::string saved = ReadWholeFile("ed.inc");
      ASSERT_GT(saved.size(), 10000u);
      EXPECT_TRUE(ReadWholeFile("cli.inc") == saved);
    }
  }
}

// Turns a glyph table as a GLCD would read it, pixel by pixel: byte k of a glyph is column k,
// its top pixel in bit 0; then only the columns used anywhere in the font.
std::string GlcdColumns(const std::string& table, int& columnsKept) {
  std::vector<std::string> columns(256);
  int first = 9;
  int last = 0;
  for (int code = 0; code < 256; ++code)
    for (int column = 1; column <= 8; ++column) {
      unsigned byte = 0;
      for (int row = 1; row <= 8; ++row)
        if ((static_cast<unsigned char>(table[static_cast<std::size_t>(code * 8 + row - 1)]) &
             (0x80u >> (column - 1))) != 0)
          byte |= 1u << (row - 1);
      columns[static_cast<std::size_t>(code)] += static_cast<char>(byte);
      if (byte != 0) first = std::min(first, column), last = std::max(last, column);
    }
  std::string kept;
  for (const std::string& glyph : columns)
    kept += glyph.substr(static_cast<std::size_t>(first - 1),
                         static_cast<std::size_t>(last - first + 1));
  columnsKept = last - first + 1;
  return kept;
}

std::string Mirrored(std::string bytes) {
  for (char& byte : bytes) {
    unsigned value = static_cast<unsigned char>(byte);
    unsigned mirrored = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((value >> bit & 1) != 0) mirrored |= 0x80u >> bit;
    byte = static_cast<char>(mirrored);
  }
  return bytes;
}

// The header compiles as C99 and as C++ with every warning an error, and a program built from
// it prints the font's bytes.
TEST_F(ConvertTest, TheCHeaderCompilesAndHoldsTheFont) {
  std::string table16 = TableOf(16);
  std::string table8 = TableOf(8);
  for (char& byte : table8) byte = static_cast<char>(byte & 0x3E);  // columns 1, 2 and 8 unused
  WriteWholeFile("sixteen.fon", table16);
  WriteWholeFile("eight.fon", table8);
  int columns = 0;
  std::string glcd = GlcdColumns(table8, columns);
  ASSERT_LT(columns, 8);

  struct Case {
    std::vector<std::string> arguments;
    std::string identifier;
    std::string firstCode;
    std::string bytes;
  };
  const Case cases[] = {
      {{"sixteen.fon", "sixteen.h"}, "sixteen", "0", table16},
      {{"sixteen.fon", "range.h", "--codes", "32-126", "--name", "ascii_font"},
       "ascii_font",
       "32",
       table16.substr(32 * 16, 95 * 16)},
      {{"eight.fon", "8x8-font.c", "--lsb-first"}, "font_8x8_font", "0", Mirrored(table8)},
      {{"eight.fon", "lcd.h", "--glcd"}, "lcd", "0", glcd},
      {{"eight.fon", "both.h", "--glcd", "--lsb-first", "--codes", "255-255"},
       "both",
       "255",
       Mirrored(glcd.substr(255 * static_cast<std::size_t>(columns)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ProgramResult run = Convert(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string upper = c.identifier;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    WriteWholeFile("print.c",
                   "#include <stdio.h>\n#include \"" + c.arguments[1] +
                       "\"\nint main(void) {\n  size_t i, j;\n  printf(\"%d\\n\", " + upper +
                       "_FIRST_CODE);\n  for (i = 0; i < sizeof " + c.identifier + " / sizeof " +
                       c.identifier + "[0]; ++i)\n    for (j = 0; j < sizeof " + c.identifier +
                       "[0]; ++j) putchar(" + c.identifier + "[i][j]);\n  return 0;\n}\n");
    std::filesystem::copy_file("print.c", "print.cpp",
                               std::filesystem::copy_options::overwrite_existing);
    for (std::string compiler : {"cc -std=c99 -Wall -Wextra -Werror -pedantic print.c",
                                 "c++ -Wall -Wextra -Werror -pedantic print.cpp"}) {
      ProgramResult build = RunShell(compiler + " -o print && ./print");
      ASSERT_EQ(build.exitCode, 0) << compiler << "\n" << build.err;
      EXPECT_EQ(build.err, "") << compiler;
      EXPECT_TRUE(build.out == c.firstCode + "\n" + c.bytes) << compiler;
    }
  }
}

// bdftopcf accepts our BDF, and Pillow reads the same glyphs from it and from bdftopcf's PCF.
TEST_F(ConvertTest, OurBdfIsAcceptedByBdftopcfAndReadBackByPillow) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    std::string table = TableOf(height);
    WriteWholeFile("x.fon", table);
    ASSERT_EQ(Convert({"x.fon", "x.bdf"}).exitCode, 0);
    ProgramResult pcf = RunShell("bdftopcf -o x.pcf x.bdf");
    ASSERT_EQ(pcf.exitCode, 0) << pcf.err;
    EXPECT_EQ(pcf.err, "");
    for (std::string file : {"x.bdf", "x.pcf"}) {
      std::vector<std::string> glyphs = PillowGlyphs(file);
      ASSERT_EQ(glyphs.size(), 256u) << file;
      std::string pillowTable;
      for (const std::string& glyph : glyphs) pillowTable += glyph;
      EXPECT_EQ(pillowTable, Hex(table)) << file;
    }
  }
}

// Terminus, as X11 ships it, turned into BDF by pcf2bdf: the printable ASCII codes agree with
// Pillow's reading of the PCF file itself.
TEST_F(ConvertTest, TerminusFromX11MatchesPillow) {
  for (int height : {14, 16}) {
    SCOPED_TRACE(height);
    std::string pcf =
        "/usr/share/fonts/X11/misc/ter-u" + std::to_string(height) + "n_iso-8859-1.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(pcf));
    ASSERT_EQ(RunShell("gzip -dc " + pcf + " | pcf2bdf > terminus.bdf").exitCode, 0);
    ProgramResult run = Convert({"terminus.bdf", "terminus.fon"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string table = ReadWholeFile("terminus.fon");
    ASSERT_EQ(table.size(), TableSize(height));

    std::vector<std::string> glyphs = PillowGlyphs(pcf);
    ASSERT_EQ(glyphs.size(), 256u);
    for (std::size_t code = 32; code <= 126; ++code)
      EXPECT_EQ(Hex(table.substr(code * static_cast<std::size_t>(height),
                                 static_cast<std::size_t>(height))),
                glyphs[code])
          << "code " << code;
    EXPECT_NE(table.substr(65 * static_cast<std::size_t>(height), 4), std::string(4, '\0'));
  }
}

TEST_F(ConvertTest, PaddingFillsAShortFontAtTheBottom) {
  std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 8 13 0 -3\nCHARS 2\n"
      "STARTCHAR A\nENCODING 65\nBBX 8 1 0 9\nBITMAP\nFF\nENDCHAR\n"
      "STARTCHAR big\nENCODING 9731\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
  WriteWholeFile("short.bdf", bdf);
  ProgramResult refused = Convert({"short.bdf", "short.fon"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "kestrova: short.bdf: the glyphs are 8x13; only 8x8, 8x14 and 8x16 can be loaded "
            "(--pad adds blank rows up to 8x14)\n");
  ProgramResult padded = Convert({"short.bdf", "short.fon", "--pad"});
  ASSERT_EQ(padded.exitCode, 0);
  EXPECT_EQ(padded.err,
            "kestrova: short.bdf: 1 code beyond 255 left out (the editor's fonts hold codes 0 to "
            "255)\n");
  std::string expected(TableSize(14), '\0');
  expected[65 * 14] = '\xFF';
  EXPECT_EQ(ReadWholeFile("short.fon"), expected);
}

// Each bad input: exit 1, one line naming the file and the fault, no file left behind and an
// existing target untouched.
// A link as OUTPUT stays a link and the file it leads to gets the font, replaced as any output
// file is; the temporary file lies beside that file, and nothing is left of it.
TEST_F(ConvertTest, AnOutputThatIsASymbolicLinkStaysOne) {
  struct Case {
    std::string what;
    std::string leadsTo;  // as the link holds it
    std::string file;     // the file that gets the font, from here
    bool exists;
  };
  std::filesystem::create_directory("sub");
  const Case cases[] = {
      {"to a file beside it", "real.fon", "real.fon", true},
      {"to a file in another directory", "sub/real.fon", "sub/real.fon", true},
      {"through a second link", "second.fon", "sub/end.fon", true},
      {"to a file not yet there", "sub/new.fon", "sub/new.fon", false},
  };
  WriteWholeFile("x8.fon", TableOf(8));
  ::symlink("sub/end.fon", "second.fon");
  for (const Case& c : cases) {
    if (c.exists) WriteWholeFile(c.file, "an older font");
    std::filesystem::remove("link.fon");
    ::symlink(c.leadsTo.c_str(), "link.fon");
    ProgramResult run = Convert({"x8.fon", "link.fon"});
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink("link.fon")) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink("link.fon"), c.leadsTo) << c.what;
    EXPECT_EQ(ReadWholeFile(c.file), TableOf(8)) << c.what;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.file)))
        << c.what;
  }
  EXPECT_EQ(FontFiles(),
            (std::vector<std::string>{"link.fon", "real.fon", "second.fon", "sub", "x8.fon"}));
  std::vector<std::string> inSub;
  for (const auto& entry : std::filesystem::directory_iterator("sub"))
    inSub.push_back(entry.path().filename().string());
  std::sort(inSub.begin(), inSub.end());
  EXPECT_EQ(inSub, (std::vector<std::string>{"end.fon", "new.fon", "real.fon"}));
}

// A FIFO or a device as OUTPUT is written to as it is and stays what it was; a device node of
// our own in the scratch directory stands in for the system's.
TEST_F(ConvertTest, AnOutputThatIsAFifoOrADeviceIsWrittenToAndKept) {
  WriteWholeFile("x8.fon", TableOf(8));
  ASSERT_EQ(::mkfifo("pipe.fon", 0644), 0);
  // The test reads; the pipe holds far more than a font, so the converter never waits for it.
  int reader = ::open("pipe.fon", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ProgramResult run = Convert({"x8.fon", "pipe.fon"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string received(TableOf(8).size() + 1, '\0');
  ssize_t count = ::read(reader, received.data(), received.size());
  ::close(reader);
  received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  EXPECT_EQ(received, TableOf(8));
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.fon"));

  run = Convert({"x8.fon", "pipe.fon"});
  EXPECT_EQ(run.exitCode, 1) << "no reader: refused at once";
  EXPECT_EQ(run.err, "kestrova: pipe.fon: a FIFO that nothing reads from\n");
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.fon"));

  std::filesystem::create_directory("dir.fon");
  run = Convert({"x8.fon", "dir.fon"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestrova: dir.fon: cannot replace it: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_empty("dir.fon"));

  // The numbers of the null and the full device.
  if (::mknod("null.fon", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod("full.fon", S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
  run = Convert({"x8.fon", "null.fon"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_character_file("null.fon"));
  run = Convert({"x8.fon", "full.fon"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestrova: full.fon: cannot write: No space left on device\n");
  EXPECT_TRUE(std::filesystem::is_character_file("full.fon"));
  ::symlink("null.fon", "to-null.fon");
  EXPECT_EQ(Convert({"x8.fon", "to-null.fon"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("to-null.fon"));
  EXPECT_TRUE(std::filesystem::is_character_file("null.fon"));
  EXPECT_EQ(FontFiles(), (std::vector<std::string>{"dir.fon", "full.fon", "null.fon", "pipe.fon",
                                                   "to-null.fon", "x8.fon"}));
}

// Every command on every format: where a format has no reader or no writer the program refuses
// with its line and status 1, and never ends by a signal; elsewhere it converts or shows.
TEST_F(ConvertTest, EveryCommandOnEveryFormatConvertsOrRefusesWithOneLine) {
  const std::string convertUsage(kUsageStart);
  WriteWholeFile("x16.fon", TableOf(16));
  for (const FontFormat& format : FontFormats()) {
    const std::string name(format.name);
    const std::string sample = "sample" + std::string(format.extensions.front());
    if (name == "ttf")
      std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", sample);
    else if (name == "pcf")
      RunShell("gzip -dc /usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz > " + sample);
    else
      WriteWholeFile(sample, TableOf(16));  // for a format that cannot be read, any bytes

    const std::string output = "out" + std::string(format.extensions.front());
    ProgramResult to = Convert({"x16.fon", output});
    if (format.write != nullptr) {
      EXPECT_EQ(to.exitCode, 0) << name << ": " << to.err;
      if (format.read != nullptr)
        std::filesystem::copy_file(output, sample,
                                   std::filesystem::copy_options::overwrite_existing);
    } else {
      EXPECT_EQ(to.exitCode, 1) << name;
      EXPECT_EQ(to.err, "kestrova: " + output + ": " + name + " can be read but not written\n");
    }

    ProgramResult from = Convert({sample, "back.fon"});
    ProgramResult show = RunShell(Quoted(KESTROVA_BINARY) + " --show " + Quoted(sample) + " AB");
    if (format.read != nullptr) {
      EXPECT_EQ(from.exitCode, 0) << name << ": " << from.err;
      EXPECT_EQ(show.exitCode, 0) << name << ": " << show.err;
      EXPECT_FALSE(show.out.empty()) << name;
    } else {
      EXPECT_EQ(from.exitCode, 1) << name;
      EXPECT_EQ(from.err.substr(0, from.err.find('\n') + 1),
                "kestrova: " + name + " can be written but not read\n");
      EXPECT_EQ(from.err.substr(from.err.find('\n') + 1, convertUsage.size()), convertUsage);
      EXPECT_EQ(show.exitCode, 1) << name << ": a crash ends by a signal";
      EXPECT_EQ(show.err, "kestrova: " + sample + ": " + name + " can be written but not read\n");
      EXPECT_EQ(show.out, "");
    }
    std::filesystem::remove("back.fon");
  }
}

TEST_F(ConvertTest, BadInputIsRefusedWithOneLineAndNoOutput) {
  std::string bdfHead = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\n";
  std::string glyph = "STARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n";
  WriteWholeFile("short.fon", std::string(100, 'x'));
  WriteWholeFile("nine.fon", std::string(9 * 256, 'x'));
  WriteWholeFile("magic.bdf", "%!PS-Adobe-3.0\n");
  WriteWholeFile("noendchar.bdf", bdfHead + glyph + "FF\nENDFONT\n");
  WriteWholeFile("noendfont.bdf", bdfHead + glyph + "FF\nENDCHAR\n");
  WriteWholeFile("badhex.bdf", bdfHead + glyph + "FZ\nENDCHAR\nENDFONT\n");
  WriteWholeFile("negative.bdf",
                 bdfHead + "STARTCHAR A\nENCODING 65\nBBX 8 -1 0 0\nBITMAP\nENDCHAR\nENDFONT\n");
  WriteWholeFile("huge.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 4294967296 0 0\nENDFONT\n");
  WriteWholeFile("twice.bdf", bdfHead + glyph + "FF\nENDCHAR\n" + glyph + "FF\nENDCHAR\nENDFONT\n");
  WriteWholeFile("notinc.inc", "This is a letter, not an include file.\n");
  WriteWholeFile("binary.inc", TableOf(16));
  WriteWholeFile("x16.fon", TableOf(16));
  ASSERT_EQ(Convert({"x16.fon", "x16.psf"}).exitCode, 0);
  ASSERT_EQ(Convert({"x16.fon", "x16.psf.gz"}).exitCode, 0);
  ASSERT_EQ(Convert({"x16.fon", "x16.png"}).exitCode, 0);
  WriteWholeFile("short.psf", ReadWholeFile("x16.psf").substr(0, 100));
  WriteWholeFile("short.psf.gz", ReadWholeFile("x16.psf.gz").substr(0, 300));
  WriteWholeFile("short.png", ReadWholeFile("x16.png").substr(0, 200));
  WriteWholeFile("magic.psf", "not a font at all");
  WriteWholeFile("magic.png", "GIF89a");
  std::filesystem::create_directory("folder.fon");
  WriteWholeFile("target.inc", "an older include");

  const std::string rawSizes =
      " bytes is not a raw font size: 2048, 3584 or 4096 bytes (8, 14 or 16 rows), or up to 255 "
      "bytes more";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"short.fon", "out.bdf"}, "short.fon: 100" + rawSizes},
      {{"nine.fon", "target.inc"}, "nine.fon: 2304" + rawSizes},
      {{"magic.bdf", "out.fon"}, "magic.bdf: line 1: not a BDF font (no STARTFONT)"},
      {{"short.psf", "out.fon"},
       "short.psf: ends at byte 100 where its 256 glyphs of 16 bytes need 4128"},
      {{"magic.psf", "out.fon"}, "magic.psf: not a PSF font: wrong magic at byte 0"},
      {{"short.psf.gz", "target.inc"}, "short.psf.gz: gzip data ends early at byte 300"},
      {{"short.png", "out.fon"}, "short.png: PNG cannot be read at byte 200: the file ends early"},
      {{"magic.png", "out.fon"}, "magic.png: not a PNG image: wrong signature at byte 0"},
      {{"noendchar.bdf", "target.inc"},
       "noendchar.bdf: line 9: glyph \"A\" (line 4) has no ENDCHAR"},
      {{"noendfont.bdf", "out.fon"}, "noendfont.bdf: line 10: the text ends before ENDFONT"},
      {{"badhex.bdf", "out.fon"},
       "badhex.bdf: line 8: glyph \"A\" (line 4): \"FZ\" is not a row of hex digits"},
      {{"negative.bdf", "out.fon"}, "negative.bdf: line 6: BBX height -1 is negative"},
      {{"huge.bdf", "out.fon"}, "huge.bdf: line 2: FONTBOUNDINGBOX: 4294967296 is too large"},
      {{"twice.bdf", "out.fon"},
       "twice.bdf: line 11: glyph \"A\" (line 10) repeats ENCODING 65 of the glyph of line 4; "
       "either could be meant, so neither is taken"},
      {{"notinc.inc", "out.fon"},
       "notinc.inc: line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {{"binary.inc", "out.fon"},
       "binary.inc: line 1: not a line of an include file (ASCII_<code> fcb <byte>)"},
      {{"/dev/zero", "out.fon", "--from", "raw"}, "/dev/zero: is a device, not a font file"},
      {{"folder.fon", "out.bdf"}, "folder.fon: is a directory, not a font file"},
      {{"missing.fon", "out.bdf"}, "missing.fon: cannot open: No such file or directory"},
      {{"x16.fon", "target.inc", "--glcd"},
       "x16.fon: --glcd needs 8-row glyphs; these have 16 rows"},
      {{"x16.fon", "nowhere/out.inc"},
       "nowhere/out.inc: cannot create a file beside it: No such file or directory"},
      {{"x16.fon", "folder.fon"}, "folder.fon: cannot replace it: Is a directory"},
  };
  std::vector<std::string> before = FontFiles();
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments[0]);
    ProgramResult run = Convert(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kestrova: " + message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FontFiles(), before);
  }
  EXPECT_EQ(ReadWholeFile("target.inc"), "an older include");

  ProgramResult endless =
      RunShell(Quoted(KESTROVA_BINARY) + " --convert - out.fon --from raw </dev/zero");
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_EQ(endless.err, "kestrova: standard input: more than 3 MB, larger than any font\n");

  ProgramResult full =
      RunShell(Quoted(KESTROVA_BINARY) + " --convert x16.fon - --to bdf >/dev/full");
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "kestrova: standard output: cannot write: No space left on device\n");
  EXPECT_EQ(FontFiles(), before);
}

TEST_F(ConvertTest, UsageMistakesShowTheUsage) {
  WriteWholeFile("x.fon", TableOf(8));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "INPUT and OUTPUT are both needed"},
      {{"x.fon"}, "INPUT and OUTPUT are both needed"},
      {{"x.fon", "a.bdf", "b.bdf"}, "one INPUT and one OUTPUT only; \"b.bdf\" is a third"},
      {{"x.fon", "x.bdf", "--bold"}, "unknown option --bold"},
      {{"x.fon", "x.bdf", "--to"}, "--to needs a value"},
      {{"x.fon", "x.out", "--to", "woff2"},
       "--to: unknown format \"woff2\" (raw, psf, bdf, inc, c, png, ttf, pcf)"},
      {{"x.fon", "x.txt"},
       "x.txt: the name does not tell the format; give --to FORMAT (raw, psf, bdf, inc, c, png, "
       "ttf, pcf)"},
      {{"-", "x.bdf"}, "standard input needs --from FORMAT"},
      {{"x.fon", "-"}, "standard output needs --to FORMAT"},
      {{"x.h", "x.fon"}, "c can be written but not read"},
      {{"x.fon", "x.inc", "--lsb-first"},
       "--lsb-first does not apply to reading raw or writing inc"},
      {{"x.fon", "x.bdf", "--pad"}, "--pad does not apply to reading raw or writing bdf"},
      {{"x.fon", "x.h", "--codes", "126-32"},
       "--codes takes FIRST-LAST, two codes from 0 to 255 with FIRST not above LAST"},
      {{"x.fon", "x.h", "--codes", "0-256"},
       "--codes takes FIRST-LAST, two codes from 0 to 255 with FIRST not above LAST"},
      {{"x.fon", "x.h", "--name", "my font"}, "--name: \"my font\" is not a C identifier"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.empty() ? "none" : arguments.back());
    ProgramResult run = Convert(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrova: " + message);
    EXPECT_NE(run.err.find(kUsageStart), std::string::npos);
  }
  EXPECT_EQ(FontFiles(), std::vector<std::string>{"x.fon"});
}

}  // namespace
}  // namespace kestrova
