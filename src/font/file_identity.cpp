/*
 * Captures a file's device, inode, size and modification time, then compares them later to tell
 * whether a name still holds the file as it was last read or written.
 */
#include "font/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "font/file_error.h"

namespace kestrova {

namespace {

FileIdentity IdentityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

FileIdentity IdentityOfOpenFile(int fd) {
  struct stat status {};
  // The default size of -1 matches no real file, so a failed fstat never counts as unchanged.
  if (::fstat(fd, &status) != 0) return {};
  return IdentityOf(status);
}

bool NameStillHoldsFile(const std::string& name, const FileIdentity& recorded) {
  struct stat status {};
  // A name that cannot be stat'ed, as when the file was removed, counts as changed.
  return ::stat(name.c_str(), &status) == 0 && SameIdentity(IdentityOf(status), recorded);
}

int ReopenForOverwrite(const std::string& name) {
  int fd;
  do {
    // O_TRUNC empties an existing file; an interrupted open is retried.
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailInOut(FileErrorOfPath(errno, name));
  return fd;
}

}  // namespace kestrova
