// The identity check against real files in a scratch directory, changed as other programs do.
#include "font/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace kestrova {
namespace {

TEST(FileIdentity, TellsTheFileAsLeftFromEveryOtherProgramsWork) {
  // Each case names a change, applies it through a captureless lambda so that it fits the function
  // pointer, and says whether the name should still hold the recorded file.
  struct Case {
    std::string what;
    void (*change)();
    bool stillHolds;
  };
  const Case cases[] = {
      {"nothing done", [] {}, true},
      {"read by another program", [] { ReadWholeFile("f.fon"); }, true},
      {"replaced by a rename",
       [] {
         WriteWholeFile("f.new", std::string(2048, 'a'));
         std::filesystem::rename("f.new", "f.fon");
       },
       false},
      {"removed", [] { std::filesystem::remove("f.fon"); }, false},
      {"rewritten in place, same size", [] { WriteWholeFile("f.fon", std::string(2048, 'b')); },
       false},
      {"grown", [] { std::filesystem::resize_file("f.fon", 4096); }, false},
      {"only its time changed",
       [] {
         // UTIME_OMIT leaves the access time alone, so only the modification time changes while
         // the size and inode stay the same.
         const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         ::utimensat(AT_FDCWD, "f.fon", times, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    // A fresh scratch directory for each case means every change starts from the same 2048-byte
    // file, and the relative name resolves inside it.
    ScratchDirectory scratch;
    WriteWholeFile("f.fon", std::string(2048, '\0'));
    int fd = ::open("f.fon", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The identity is read from the open descriptor before the change, so a later rename or
    // removal cannot alter what was recorded.
    const FileIdentity recorded = IdentityOfOpenFile(fd);
    c.change();
    EXPECT_EQ(NameStillHoldsFile("f.fon", recorded), c.stillHolds) << c.what;
    ::close(fd);
  }
}

TEST(FileIdentity, AnIdentityThatCouldNotBeReadMatchesNoFile) {
  ScratchDirectory scratch;
  WriteWholeFile("f.fon", "");
  // A descriptor of -1 yields an identity that must not match even a file that exists.
  EXPECT_FALSE(NameStillHoldsFile("f.fon", IdentityOfOpenFile(-1)));
}

TEST(FileIdentity, ReopeningCreatesOrEmptiesTheNamedFile) {
  ScratchDirectory scratch;
  // On the first pass the file is absent, so the reopen must create it; on the second it holds
  // text, which the reopen must truncate to empty.
  for (bool exists : {false, true}) {
    if (exists) WriteWholeFile("f.fon", "what another program wrote");
    int fd = ReopenForOverwrite("f.fon");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadWholeFile("f.fon"), "") << exists;
    EXPECT_TRUE(NameStillHoldsFile("f.fon", IdentityOfOpenFile(fd))) << exists;
    ::close(fd);
  }
}

}  // namespace
}  // namespace kestrova
