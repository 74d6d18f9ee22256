/*
 * Drives OpenOrCreateFont on a scripted console inside a scratch directory and checks what loading
 * leaves behind: the screen text, the exit code carried by ProgramExit, the store's shape and
 * bytes, and the directory's entries. The fixture builds a new store and console for each load, so
 * several loads in one test do not see each other's keys or screen. An existing file is only read,
 * and its size picks the height. A missing file leads to the size prompt, or to the requested
 * shape, and then a zero-filled font file and an include file are written. Other failures surface
 * as an InOutError code.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/program_exit.h"
#include "editor/run_editor.h"
#include "font/file_error.h"
#include "font/load_font.h"
#include "scratch_directory.h"

namespace kestrova {
namespace {

constexpr std::string_view kPrompt =
    "Creating new font. What size font do you want? (Esc, [8],1[4],1[6]) ";
constexpr std::string_view kSizeMessage =
    "ERROR: Cannot operate on fonts other than 8x8, 8x14, or 8x16";

// An extended key arrives as a zero byte followed by its code; the explicit length of 1 keeps the
// NUL byte, which the string constructor would drop if it read up to the terminator.
std::string Extended(char code) { return std::string("\0", 1) + code; }

class LoadFontTest : public ScratchDirectoryTest {
 protected:
  // Loads (or creates and saves) a fresh font on a fresh console, as start-up does; the exit
  // code when that ended the program.
  std::optional<int> Load(std::string_view argument1, std::string_view keys = {},
                          const ShapeRequest& request = {}) {
    // Assigning new objects destroys the previous store and console, so an earlier Load's open
    // file, keys and screen cannot leak into this one.
    font_ = std::make_unique<FontStore>();
    screen_ = std::make_unique<ScriptedConsole>(keys);
    try {
      // A ProgramExit means loading ended the program with that code, and a normal return means
      // the font is ready to edit. InOutError is not caught here and passes on to
      // LoadFailingInOut.
      OpenOrCreateFont(*screen_->console, *font_, argument1, request);
    } catch (const ProgramExit& exit) {
      return exit.exitCode;
    }
    return std::nullopt;
  }

  // Loading must end in the input/output failure report; its code.
  int LoadFailingInOut(std::string_view argument1, std::string_view keys = {}) {
    try {
      Load(argument1, keys);
    } catch (const InOutError& error) {
      return error.code;
    }
    // Returning 0 after recording the failure keeps the caller's comparison failing without
    // aborting the whole test.
    ADD_FAILURE() << "no input/output failure";
    return 0;
  }

  std::string Screen() const { return screen_->Screen(); }

  std::unique_ptr<FontStore> font_;
  std::unique_ptr<ScriptedConsole> screen_;
};

TEST(ResolveFontFileName, AddsTheExtensionOnlyWhenTheNameHasNoDot) {
  EXPECT_EQ(ResolveFontFileName("myfont"), "myfont.fon");
  // The dot in the directory name counts, so no extension is added even though the last component
  // has none.
  EXPECT_EQ(ResolveFontFileName("fonts.d/myfont"), "fonts.d/myfont");
  EXPECT_EQ(ResolveFontFileName("myfont."), "myfont.");
  EXPECT_EQ(ResolveFontFileName("MY.FNT"), "MY.FNT");
}

TEST_F(LoadFontTest, NoArgumentWritesTheUsageLine) {
  EXPECT_EQ(Load(""), 1);
  EXPECT_EQ(Screen(), "Usage: KESTROVA <fontfile> [<character>]\n\n\n\n");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(LoadFontTest, AFileThatCannotBeOpenedForWritingEndsAtTheProbe) {
  WriteWholeFile("plain.fon", std::string(2048, '\0'));
  ASSERT_TRUE(std::filesystem::create_directory("folder.fon"));
  // A directory given as the font file is refused even for root.
  const std::pair<std::string, std::string> cases[] = {
      {"nodir/x", "nodir/x.fon"}, {"folder.fon", "folder.fon"}, {"plain.fon/x", "plain.fon/x"}};
  for (const auto& [argument, fileName] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(Load(argument), 1);
    EXPECT_EQ(Screen(), "ERROR opening file " + fileName + "\n\n\n\n");
  }
  // The failed probes leave nothing new behind: only the two entries made above remain.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.fon", "plain.fon"}));
}

// Root may write any file, so then a child process gives up root before it tries.
TEST_F(LoadFontTest, AReadOnlyFileEndsAtTheProbe) {
  WriteWholeFile("ro.fon", std::string(2048, '\0'));
  ASSERT_EQ(::chmod("ro.fon", 0444), 0);
  ASSERT_EQ(::chmod(Directory().c_str(), 0755), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // When running as root the child drops to an unprivileged user first; if that switch fails,
    // exit status 2 makes the parent's check fail.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    // The child's result travels back through its exit status, because assertions made in the
    // forked process would not reach the parent's test.
    bool refused = Load("ro.fon") == 1 && Screen() == "ERROR opening file ro.fon\n\n\n\n";
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile("ro.fon"), std::string(2048, '\0'));
}

TEST_F(LoadFontTest, UnsupportedSizesAreRefused) {
  // These sizes lie just below, between or above the accepted ranges; 9 × 256 + 255 = 2559 is
  // already more than 2048 + 255. Each is refused with code 1 and leaves the file at its size.
  for (off_t size : {off_t{7 * 256}, off_t{2047}, off_t{9 * 256}, off_t{9 * 256 + 255},
                     off_t{13 * 256}, off_t{15 * 256}, off_t{17 * 256}, off_t{1} << 32}) {
    SCOPED_TRACE(size);
    WriteWholeFile("big.fon", "");
    ASSERT_EQ(::truncate("big.fon", size), 0);
    EXPECT_EQ(Load("big.fon"), 1);
    EXPECT_EQ(Screen(), std::string(kSizeMessage) + "\n\n\n\n");
    EXPECT_EQ(std::filesystem::file_size("big.fon"), static_cast<std::uintmax_t>(size));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"big.fon"});
}

TEST_F(LoadFontTest, TheHeightFollowsFromTheSizeAndExtraBytesAreAccepted) {
  // Each table size, plus up to 255 trailing bytes, maps to one height: 3839 bytes gives 8 × 14
  // because 3839 − 3584 = 255.
  const std::pair<std::size_t, int> cases[] = {{2048, 8},        {2048 + 255, 8}, {3584, 14},
                                               {3584 + 255, 14}, {4096, 16},      {4096 + 255, 16}};
  for (const auto& [size, height] : cases) {
    SCOPED_TRACE(size);
    std::string bytes = PatternBytes(size, height);
    WriteWholeFile("f.fon", bytes);
    EXPECT_EQ(Load("f.fon"), std::nullopt);
    EXPECT_EQ(font_->height, height);
    EXPECT_EQ(font_->fileName, "f.fon");
    EXPECT_TRUE(font_->fontFile.IsOpen());
    EXPECT_FALSE(font_->modified);
    auto table = CurrentTable(*font_);
    // Only the first TableSize bytes land in the table; the trailing extra bytes are ignored.
    EXPECT_EQ(std::string(table.begin(), table.end()),
              bytes.substr(0, TableSize(kDefaultGlyphWidth, height)));
    EXPECT_EQ(Screen(), "\n\n\n\n");
  }
  // Loading an existing font writes nothing.
  EXPECT_EQ(Entries(), std::vector<std::string>{"f.fon"});
}

TEST_F(LoadFontTest, AFileShorterThanOneGlyphRowAsksAndThenReadsPastItsEnd) {
  for (std::size_t size = 0; size < 256; ++size) {
    SCOPED_TRACE(size);
    std::string bytes = PatternBytes(size, 1);
    WriteWholeFile("short.fon", bytes);
    // A file under 256 bytes is handled like a missing one, so the prompt appears; after the
    // answer 8, reading the short file ends in the input/output failure with code 100, and the
    // file's bytes stay untouched.
    EXPECT_EQ(LoadFailingInOut("short.fon", "8"), 100);
    EXPECT_EQ(Screen(), std::string(kPrompt.substr(0, 67)) + "\n\n\n\n");
    EXPECT_EQ(ReadWholeFile("short.fon"), bytes);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"short.fon"});
}

struct PromptCase {
  std::string keys;
  int height;
};

TEST_F(LoadFontTest, TheSizePromptCreatesTheChosenFontAtOnce) {
  const PromptCase cases[] = {
      {"8", 8},
      {"4", 14},
      {"6", 16},
      {"1x9\r 16", 16},
      {Extended('4') + Extended('6') + Extended('8') + "4", 14},
  };
  for (const auto& [keys, height] : cases) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(Load("new", keys), std::nullopt);
    EXPECT_EQ(screen_->keys.KeysLeft(), 0u);
    EXPECT_EQ(RowText(*screen_->console, 1).substr(0, kPrompt.size() + 1),
              std::string(kPrompt) + " ");
    // The cursor stays on row 1 just past the prompt and one more character.
    EXPECT_EQ(WindowColumn(*screen_->console), kPrompt.size() + 1);
    EXPECT_EQ(WindowRow(*screen_->console), 1);

    EXPECT_EQ(font_->height, height);
    EXPECT_EQ(font_->fileName, "new.fon");
    EXPECT_TRUE(font_->fontFile.IsOpen());
    EXPECT_FALSE(font_->modified);
    EXPECT_EQ(ReadWholeFile("new.fon"), std::string(TableSize(kDefaultGlyphWidth, height), '\0'));
    // Four heading lines, then for each of the 256 glyphs three lines plus one line per row, then
    // two closing lines: for height 8 that is 4 + 256 × 11 + 2 = 2822 lines.
    EXPECT_EQ(SplitLines(ReadWholeFile("new.inc")).size(),
              4u + 256u * (3u + static_cast<unsigned>(height)) + 2u);
    auto table = CurrentTable(*font_);
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](std::uint8_t b) { return b == 0; }));

    // Destroying the store before removing its files lets the next case create new.fon and new.inc
    // again.
    font_.reset();
    std::filesystem::remove("new.fon");
    std::filesystem::remove("new.inc");
  }
}

TEST_F(LoadFontTest, EscAtTheSizePromptEndsWithCodeZeroAndCreatesNothing) {
  // The extended Esc is skipped like the other stray keys; the plain Esc ends with code 0 before
  // anything is created, leaving the final 8 unread.
  EXPECT_EQ(Load("new", "1x" + Extended('\x1b') + "\x1b" + "8"), 0);
  EXPECT_EQ(screen_->keys.KeysLeft(), 1u);
  EXPECT_EQ(Screen(), std::string(kPrompt.substr(0, 67)) + "\n\n\n\n");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(LoadFontTest, TheNewFontsNameDecidesWhereBothFilesGo) {
  ASSERT_TRUE(std::filesystem::create_directory("fonts.d"));
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"myfont", "myfont.fon", "myfont.inc"},
      {"fonts.d/myfont", "fonts.d/myfont", "fonts.inc"},
      {"trail.", "trail.", "trail.inc"},
      {"./dot", "./dot", "font.inc"}};
  for (const auto& [argument, fontName, includeName] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(Load(argument, "8"), std::nullopt);
    EXPECT_EQ(font_->fileName, fontName);
    EXPECT_EQ(std::filesystem::file_size(fontName), 2048u);
    EXPECT_TRUE(std::filesystem::is_regular_file(includeName));
    std::filesystem::remove(includeName);
  }
}

TEST_F(LoadFontTest, ANameLongerThan255CharactersIsUsedWhole) {
  // The whole path is 506 characters long, yet no single component exceeds 200, so it can be
  // created; the test checks the name is used whole rather than cut short.
  std::string directory = std::string(200, 'd') + "/" + std::string(200, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(directory));
  std::string argument = directory + "/" + std::string(100, 'f');

  EXPECT_EQ(Load(argument, "6"), std::nullopt);
  EXPECT_EQ(font_->fileName, argument + ".fon");
  EXPECT_EQ(std::filesystem::file_size(argument + ".fon"), 4096u);
  // Loading the created file again reads its 4096 bytes back as height 16.
  EXPECT_EQ(Load(argument), std::nullopt);
  EXPECT_EQ(font_->height, 16);
}

TEST_F(LoadFontTest, AnIncludeFileThatCannotBeCreatedLeavesTheNewFontHoldingZeros) {
  ASSERT_TRUE(std::filesystem::create_directory("x.inc"));
  // The font file is written before the include file fails, so x.fon stays as 2048 zero bytes, and
  // the error text flows from the prompt's row into the next.
  EXPECT_EQ(Load("x", "8"), 1);
  std::string flowing = RowText(*screen_->console, 1) + RowText(*screen_->console, 2);
  EXPECT_EQ(flowing.substr(0, kPrompt.size() + 36),
            std::string(kPrompt) + "ERROR: Cannot create ASCII font file");
  EXPECT_EQ(ReadWholeFile("x.fon"), std::string(2048, '\0'));
}

TEST_F(LoadFontTest, ANewFileThatCannotBeCreatedIsAnUnhandledFailure) {
  // The link's target lies in a directory that does not exist: the probe and the open find no
  // file, so the prompt is shown, and then creating it fails.
  ASSERT_EQ(::symlink("missing/target.fon", "x.fon"), 0);
  EXPECT_EQ(LoadFailingInOut("x.fon", "8"), 2);
  EXPECT_EQ(Entries(), std::vector<std::string>{"x.fon"});
}

// With a width or height the file must hold that shape; the rest follows from its size.
TEST_F(LoadFontTest, ShapeOptionsTakeFilesOfThatShape) {
  struct Case {
    std::size_t size;
    ShapeRequest request;
    int width, height;
  };
  const Case cases[] = {
      {256 * 7, {.width = 5}, 5, 7},         {256 * 7 + 255, {.width = 5, .height = 7}, 5, 7},
      {256 * 2 * 12, {.width = 12}, 12, 12}, {256 * 2 * 12, {.width = 16, .height = 12}, 16, 12},
      {4096, {.height = 16}, 8, 16},         {256 * 128, {.width = 32}, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    std::string bytes(c.size, '\xFF');
    WriteWholeFile("shape.fon", bytes);
    ASSERT_EQ(Load("shape.fon", {}, c.request), std::nullopt) << Screen();
    EXPECT_EQ(font_->width, c.width);
    EXPECT_EQ(font_->height, c.height);
    EXPECT_FALSE(font_->modified);
    // The expected last byte keeps (width − 1) % 8 + 1 high bits: width 5 gives 0xFF << 3, cast to
    // 0xF8; width 12 gives 0xF0; widths 16 and 32 keep 0xFF.
    const std::uint8_t lastByte = static_cast<std::uint8_t>(0xFF << (7 - (c.width - 1) % 8));
    EXPECT_EQ(CurrentGlyph(*font_, 255).back(), lastByte) << "pad bits cleared on reading";
    EXPECT_EQ(ReadWholeFile("shape.fon"), bytes) << "reading changes nothing";
  }
}

TEST_F(LoadFontTest, AFileOfAnotherShapeIsRefusedNamingBothSizes) {
  WriteWholeFile("x.fon", std::string(4096, '\0'));
  EXPECT_EQ(Load("x.fon", {}, {.width = 12, .height = 16}), 1);
  EXPECT_EQ(Screen(),
            "ERROR: x.fon: 4096 bytes is no 12x16 font (8192 bytes, and up to 255 more)\n\n\n\n");
  // Width 5 uses one byte a row, so 4096 bytes fit 5 × 16 exactly as they fit 8 × 16.
  EXPECT_EQ(Load("x.fon", {}, {.width = 5, .height = 16}), std::nullopt) << "5 pixels a byte";
  EXPECT_EQ(ReadWholeFile("x.fon"), std::string(4096, '\0'));
}

TEST_F(LoadFontTest, ANewFontTakesTheRequestedShapeAskingOnlyForAMissingHeight) {
  // With both width and height given, no prompt is needed, and the new file holds 256 × 7 zero
  // bytes.
  EXPECT_EQ(Load("lcd.fon", {}, {.width = 5, .height = 7}), std::nullopt);
  EXPECT_EQ(Screen(), "\n\n\n\n") << "no question";
  EXPECT_EQ(ReadWholeFile("lcd.fon"), std::string(256 * 7, '\0'));
  EXPECT_TRUE(std::filesystem::exists("lcd.inc"));

  // With only a width given, the prompt supplies the height: 6 selects 16, giving 256 × 2 × 16 =
  // 8192 zero bytes.
  EXPECT_EQ(Load("wide.fon", "6", {.width = 12}), std::nullopt);
  EXPECT_EQ(Screen().substr(0, kPrompt.size() - 1), kPrompt.substr(0, kPrompt.size() - 1));
  EXPECT_EQ(font_->width, 12);
  EXPECT_EQ(font_->height, 16);
  EXPECT_EQ(ReadWholeFile("wide.fon"), std::string(256 * 32, '\0'));
}

TEST(ReportOpenError, WritesTheCodeTheNameAndTheReason) {
  const std::pair<int, std::string> cases[] = {{3, "Path not found"},
                                               {4, "Too many open files"},
                                               {5, "Access denied"},
                                               {6, "Invalid file handle"},
                                               {12, "Invalid file-access mode"},
                                               {15, "Invalid disk number"},
                                               {40, ""},
                                               {101, ""}};
  for (const auto& [code, reason] : cases) {
    SCOPED_TRACE(code);
    ScriptedConsole screen;
    try {
      ReportOpenError(*screen.console, code, "dir/x.fon");
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode, code);
    }
    EXPECT_EQ(screen.Screen(3), "ERROR(" + std::to_string(code) +
                                    "): Could not open file dir/x.fon\n" + reason + "\n\n");
  }
}

}  // namespace
}  // namespace kestrova
