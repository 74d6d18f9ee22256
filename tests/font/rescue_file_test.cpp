// The rescue file is written into real scratch directories and read back.
#include "font/rescue_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace kestrova {
namespace {

using Names = std::vector<std::string>;

// An asymmetric 14-row font, so that a rescue of the wrong height or order shows.
std::vector<std::uint8_t> SampleGlyphs() {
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
  const Case cases[] = {
      {{}, "x.fon.save"},
      {{"x.fon.save"}, "x.fon.save.1"},
      {{"x.fon.save", "x.fon.save.1", "x.fon.save.2"}, "x.fon.save.3"},
      {{"x.fon.save.1"}, "x.fon.save"},
  };
  const std::vector<std::uint8_t> glyphs = SampleGlyphs();
  for (const Case& c : cases) {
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
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch.Entries(), expected) << "nothing else, no temporary file";
  }
}

TEST(RescueFile, LiesBesideAFontInAnotherDirectoryWithTheUsualPermissions) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("fonts");
  const mode_t previous = ::umask(022);
  RescueResult rescue = WriteRescueFile("fonts/x.fon", SampleGlyphs());
  ::umask(previous);
  EXPECT_EQ(rescue.fileName, "fonts/x.fon.save");
  struct stat status {};
  ASSERT_EQ(::stat("fonts/x.fon.save", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(scratch.Entries(), Names{"fonts"});
}

TEST(RescueFile, AFullDiskLeavesNoFile) {
  ScratchDirectory scratch;
  // A file size limit below the font's size stands in for a full disk.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small{1000, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  RescueResult rescue = WriteRescueFile("x.fon", SampleGlyphs());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(rescue.fileName, "");
  EXPECT_EQ(rescue.error, EFBIG);
  EXPECT_EQ(scratch.Entries(), Names{});
}

TEST(RescueFile, AReadOnlyDirectoryLeavesNoFile) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("locked");
  ::chmod("locked", 0555);
  if (::access("locked", W_OK) == 0) GTEST_SKIP() << "running with the right to write anywhere";
  RescueResult rescue = WriteRescueFile("locked/x.fon", SampleGlyphs());
  EXPECT_EQ(rescue.fileName, "");
  EXPECT_EQ(rescue.error, EACCES);
  EXPECT_TRUE(std::filesystem::is_empty("locked"));
  ::chmod("locked", 0755);
}

}  // namespace
}  // namespace kestrova
