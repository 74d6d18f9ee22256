// The rescue file is written into real scratch directories and read back.
#include "font/rescue_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace kestrova {
namespace {

using Names = std::vector<std::string>;

// An asymmetric 14-row font, so that a rescue of the wrong height or order shows.
std::vector<std::uint8_t> SampleGlyphs() {
  // These are 14 rows of 256 glyphs, 3584 bytes. i * 7 alone repeats every 256 bytes, since 256 *
  // 7 wraps to 0, so adding i / 256 makes each 256-byte block differ and a rescue shifted by whole
  // blocks cannot compare equal.
  std::vector<std::uint8_t> glyphs(256 * 14);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    glyphs[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return glyphs;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(RescueFile, TakesTheFirstFreeNameAndNeverReplacesOne) {
  struct Case {
    Names existing;
    std::string expected;
  };
  // Names are tried as .save, then .save.1, .save.2 and on. The last case shows that a free plain
  // .save is taken even when a numbered one already exists.
  const Case cases[] = {
      {{}, "x.fon.save"},
      {{"x.fon.save"}, "x.fon.save.1"},
      {{"x.fon.save", "x.fon.save.1", "x.fon.save.2"}, "x.fon.save.3"},
      {{"x.fon.save.1"}, "x.fon.save"},
  };
  const std::vector<std::uint8_t> glyphs = SampleGlyphs();
  for (const Case& c : cases) {
    // A fresh scratch directory per case keeps earlier cases' files out of Entries. The relative
    // names below are created in it, as the Entries check shows.
    ScratchDirectory scratch;
    WriteWholeFile("x.fon", "font");
    for (const std::string& name : c.existing) WriteWholeFile(name, "earlier " + name);
    RescueResult rescue = WriteRescueFile("x.fon", glyphs);
    EXPECT_EQ(rescue.fileName, c.expected);
    EXPECT_EQ(ReadWholeFile(c.expected), AsText(glyphs));
    for (const std::string& name : c.existing) EXPECT_EQ(ReadWholeFile(name), "earlier " + name);
    EXPECT_EQ(ReadWholeFile("x.fon"), "font");
    Names expected = c.existing;
    expected.push_back("x.fon");
    expected.push_back(c.expected);
    // Entries is compared with a sorted list, so the expected names are sorted first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch.Entries(), expected) << "nothing else, no temporary file";
  }
}

TEST(RescueFile, LiesBesideAFontInAnotherDirectoryWithTheUsualPermissions) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("fonts");
  // Setting umask 022 keeps the expected 0644 independent of the environment's mask, and the
  // previous mask is put back right after the call.
  const mode_t previous = ::umask(022);
  RescueResult rescue = WriteRescueFile("fonts/x.fon", SampleGlyphs());
  ::umask(previous);
  EXPECT_EQ(rescue.fileName, "fonts/x.fon.save");
  struct stat status {};
  ASSERT_EQ(::stat("fonts/x.fon.save", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  // Only fonts appears at the top, so the rescue went beside the font and not into the working
  // directory.
  EXPECT_EQ(scratch.Entries(), Names{"fonts"});
}

TEST(RescueFile, AFullDiskLeavesNoFile) {
  ScratchDirectory scratch;
  // A file size limit below the font's size stands in for a full disk.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring
  // it makes the write fail with EFBIG instead, which is what the test expects.
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  // 1000 bytes is below the 3584-byte font, so the write fails partway. The hard limit is kept so
  // that the saved limits can be restored.
  rlimit small{1000, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  RescueResult rescue = WriteRescueFile("x.fon", SampleGlyphs());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(rescue.fileName, "");
  EXPECT_EQ(rescue.error, EFBIG);
  // The partly written file must not remain either.
  EXPECT_EQ(scratch.Entries(), Names{});
}

TEST(RescueFile, AReadOnlyDirectoryLeavesNoFile) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("locked");
  ::chmod("locked", 0555);
  // A process allowed to write despite mode 0555, such as one run as root, could not show the
  // refusal, so the test is skipped.
  if (::access("locked", W_OK) == 0) GTEST_SKIP() << "running with the right to write anywhere";
  RescueResult rescue = WriteRescueFile("locked/x.fon", SampleGlyphs());
  EXPECT_EQ(rescue.fileName, "");
  EXPECT_EQ(rescue.error, EACCES);
  EXPECT_TRUE(std::filesystem::is_empty("locked"));
  ::chmod("locked", 0755);
}

TEST(RescueFile, ANameTooLongForSaveIsCutShortBeforeIt) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  std::string accents = "a";
  // One a and 125 two-byte characters make 251 bytes, too long to take .save within 255.
  for (int i = 0; i < 125; ++i) accents += e;
  struct Case {
    std::string font;
    int attempt;
    std::string expected;
  };
  // With a limit of 255, 250 + .save (5) fits, so 252 bytes are cut to 250. With .save.1 (7), only
  // 248 bytes are left. The limit applies to the last component only, so after dir/ 247 + .save.12
  // (8) = 255. The accented name is cut at 249 because the é occupies bytes 249 and 250.
  const Case cases[] = {
      {std::string(250, 'x'), 0, std::string(250, 'x') + ".save"},
      {std::string(252, 'x'), 0, std::string(250, 'x') + ".save"},
      {std::string(252, 'x'), 1, std::string(248, 'x') + ".save.1"},
      {"dir/" + std::string(252, 'x'), 12, "dir/" + std::string(247, 'x') + ".save.12"},
      {accents, 0, accents.substr(0, 249) + ".save"},  // not inside the é at bytes 249 and 250
  };
  for (const Case& c : cases)
    EXPECT_EQ(RescueFileName(c.font, c.attempt, 255), c.expected) << c.font.size();
}

// A file opened by its ending keeps it after ".save", and the cut makes room for it too.
TEST(RescueFile, AnEndingFollowsTheSaveAndItsNumber) {
  struct Case {
    std::string stem;
    int attempt;
    std::string expected;
  };
  // The ending takes room too: 246 + .save.psf (9) = 255.
  const Case cases[] = {
      {"fonts/x", 0, "fonts/x.save.psf"},
      {"fonts/x", 2, "fonts/x.save.2.psf"},
      {std::string(252, 'x'), 0, std::string(246, 'x') + ".save.psf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RescueFileName(c.stem, c.attempt, 255, ".psf"), c.expected) << c.stem.size();
}

// A font name of 252 bytes is within the limit of 255, but a temporary name beside it is not,
// and neither is "NAME.save"; one of 246 leaves room for "NAME.save" alone.
TEST(RescueFile, BothWaysKeepTheGlyphsOfAFontWithALongName) {
  struct Case {
    std::size_t length;
    bool shortened;
  };
  const std::vector<std::uint8_t> glyphs = SampleGlyphs();
  // Both ways RescueWay offers must give the same name, shortened flag and contents.
  for (RescueWay way : {RescueWay::UnnamedFile, RescueWay::TemporaryName}) {
    for (const Case& c : {Case{246, false}, Case{252, true}}) {
      ScratchDirectory scratch;
      // The length includes .fon. 246 + .save is 251 and needs no cut, while 252 is cut to 250 so
      // that 250 + 5 fits 255.
      const std::string font = std::string(c.length - 4, 'n') + ".fon";
      WriteWholeFile(font, "font");
      RescueResult rescue = WriteRescueFileBy(way, font, glyphs);
      const std::string expected = (c.shortened ? font.substr(0, 250) : font) + ".save";
      EXPECT_EQ(rescue.fileName, expected) << c.length << " " << std::strerror(rescue.error);
      EXPECT_EQ(rescue.shortened, c.shortened) << c.length;
      EXPECT_TRUE(ReadWholeFile(expected) == AsText(glyphs)) << c.length;
      Names names{expected, font};
      std::sort(names.begin(), names.end());
      EXPECT_EQ(scratch.Entries(), names) << "no temporary file is left";
    }
  }
}

TEST(RescueFile, TheWayWithATemporaryNameNeverReplacesARescueEither) {
  ScratchDirectory scratch;
  WriteWholeFile("x.fon.save", "earlier");
  RescueResult rescue = WriteRescueFileBy(RescueWay::TemporaryName, "x.fon", SampleGlyphs());
  // An existing .save is kept and the next number is taken, as in the default way.
  EXPECT_EQ(rescue.fileName, "x.fon.save.1");
  EXPECT_EQ(ReadWholeFile("x.fon.save"), "earlier");
  EXPECT_EQ(scratch.Entries(), (Names{"x.fon.save", "x.fon.save.1"}));
}

}  // namespace
}  // namespace kestrova
