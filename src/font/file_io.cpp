/*
 * Wraps POSIX reads, writes, truncation and closing so each either completes or ends the program
 * through FailInOut with a file error. The block writers and reader loop until every byte is
 * handled, retrying interrupted calls. Directory helpers serve file replacement: the prefix puts a
 * temporary file beside the target, and syncing the directory makes a rename last.
 */
#include "font/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "font/file_error.h"

namespace kestrova {

namespace {

// A write that stores nothing without giving a reason has run out of room.
[[noreturn]] void FailWrite(ssize_t written) {
  FailInOut(written == 0 ? kDiskFull : FileErrorFromErrno(errno));
}

}  // namespace

void WriteBlockAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FailWrite(written);
    // A partial write advances span and offset: 10 bytes with 4 written leaves 6 to write at
    // offset + 4.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += written;
  }
}

void WriteBlock(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Unlike pwrite, write uses and moves the descriptor's own offset.
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FailWrite(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TruncateBeyond(int fd, off_t length) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) FailInOut(FileErrorFromErrno(errno));
  // Only a regular file longer than `length` is cut; a device or a file already short enough is
  // left as it is.
  if (!S_ISREG(status.st_mode) || status.st_size <= length) return;
  if (::ftruncate(fd, length) != 0) FailInOut(FileErrorFromErrno(errno));
}

void ReadBlockAt(int fd, std::span<std::uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    ssize_t got = ::pread(fd, bytes.data(), bytes.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailInOut(FileErrorFromErrno(errno));
    // Reaching the end of the file before the span is full fails instead of returning a short
    // read.
    if (got == 0) FailInOut(kReadPastEndOfFile);
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    offset += got;
  }
}

// Linux releases the descriptor even when close is interrupted, so EINTR is no failure.
void CloseOrFail(int fd) {
  if (::close(fd) != 0 && errno != EINTR) FailInOut(FileErrorFromErrno(errno));
}

OwnedDescriptor::~OwnedDescriptor() {
  if (fd >= 0) ::close(fd);
}

// The descriptor is handed out and -1 left behind, so the destructor no longer closes it.
int OwnedDescriptor::Release() {
  int released = fd;
  fd = -1;
  return released;
}

int OpenForReadAndWrite(const std::string& fileName) {
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string DirectoryPrefix(std::string_view fileName) {
  std::size_t slash = fileName.rfind('/');
  // The trailing slash is kept: "dir/x.psf" gives "dir/", a bare name gives an empty prefix.
  return slash == std::string_view::npos ? std::string()
                                         : std::string(fileName.substr(0, slash + 1));
}

void SyncDirectoryOf(std::string_view fileName) {
  const std::string prefix = DirectoryPrefix(fileName);
  // An empty prefix means the current directory.
  int fd = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened is passed over without failing the save.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kestrova
