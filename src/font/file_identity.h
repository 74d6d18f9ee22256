#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace kestrova {

// What tells the font file apart from a file that took its name, and its contents as we left
// them from contents another program wrote: the file itself, its size and its modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
};

// The identity of an open file as it is now; one that matches no file when it cannot be read.
FileIdentity IdentityOfOpenFile(int fd);

// Whether `name` still names the file of `recorded`, unchanged since it was recorded.
bool NameStillHoldsFile(const std::string& name, const FileIdentity& recorded);

// Opens `name` again for reading and writing, creating it when it is gone and emptying it when
// it is there, and returns the descriptor. A failure ends the program through FailInOut.
int ReopenForOverwrite(const std::string& name);

}  // namespace kestrova
