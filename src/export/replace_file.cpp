#include "export/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "font/file_error.h"
#include "font/file_io.h"

namespace kestrova {

namespace {

// The old file's permissions and owner; a new file gets what the user's mask allows.
void TakeAttributesOf(const std::string& name, int fd) {
  struct stat old {};
  if (::stat(name.c_str(), &old) == 0) {
    // Only a privileged user can give a file away; the permissions are kept all the same.
    const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    static_cast<void>(ownerKept);
    ::fchmod(fd, old.st_mode & 07777);
    return;
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

[[noreturn]] void FailRemoving(const std::string& temporary, int fd, int code) {
  ::close(fd);
  ::unlink(temporary.c_str());
  FailInOut(code);
}

// Runs a step that reports failure by its return value and errno.
template <typename Step>
void OrFailRemoving(const std::string& temporary, int fd, Step step) {
  if (step() != 0) FailRemoving(temporary, fd, FileErrorFromErrno(errno));
}

}  // namespace

int ReplaceFileWith(const std::string& name, std::string_view bytes) {
  std::string temporary = DirectoryPrefix(name) + ".kestrova-save-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) FailInOut(FileErrorOfPath(errno, temporary));
  try {
    WriteBlock(fd, bytes);
  } catch (const InOutError& error) {
    FailRemoving(temporary, fd, error.code);
  }
  TakeAttributesOf(name, fd);
  OrFailRemoving(temporary, fd, [fd] { return ::fsync(fd); });
  OrFailRemoving(temporary, fd, [&] { return ::rename(temporary.c_str(), name.c_str()); });
  SyncDirectoryOf(name);
  return fd;
}

}  // namespace kestrova
