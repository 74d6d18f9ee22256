#include "font/rescue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kestrova {

namespace {

// Rescues are rare; a directory with this many of them is something else going wrong.
constexpr int kMostAttempts = 1000;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The file is complete on disk before it gets a name the user will look for: a rescue is
// often written while the system shuts down.
bool FillAndClose(int fd, std::span<const std::uint8_t> glyphs) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool filled = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, glyphs) && ::fsync(fd) == 0;
  int savedErrno = errno;
  bool closed = ::close(fd) == 0 || errno == EINTR;
  if (!filled) errno = savedErrno;
  return filled && closed;
}

// The new name itself reaches the disk too; a directory that cannot be synced changes nothing
// for the rescue, which is complete either way.
void SyncDirectoryOf(const std::string& fileName) {
  std::size_t slash = fileName.rfind('/');
  std::string directory = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class Naming { Named, Taken, Failed };

// Gives `temporary` the name `final` unless that name exists. Without support for a rename
// that refuses to replace, a hard link does the same.
Naming NameWithoutReplacing(const std::string& temporary, const std::string& final) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
    return Naming::Named;
  if (errno == EEXIST) return Naming::Taken;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Naming::Failed;
  if (::link(temporary.c_str(), final.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return Naming::Named;
  }
  return errno == EEXIST ? Naming::Taken : Naming::Failed;
}

}  // namespace

std::string RescueFileName(std::string_view fontFileName, int attempt) {
  std::string name = std::string(fontFileName) + ".save";
  if (attempt > 0) name += "." + std::to_string(attempt);
  return name;
}

RescueResult WriteRescueFile(std::string_view fontFileName, std::span<const std::uint8_t> glyphs) {
  std::string temporary = std::string(fontFileName) + ".save-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return {{}, errno};
  if (!FillAndClose(fd, glyphs)) {
    int error = errno;
    ::unlink(temporary.c_str());
    return {{}, error};
  }
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    std::string name = RescueFileName(fontFileName, attempt);
    Naming naming = NameWithoutReplacing(temporary, name);
    if (naming == Naming::Named) {
      SyncDirectoryOf(name);
      return {name, 0};
    }
    if (naming == Naming::Failed) break;
  }
  int error = errno;
  ::unlink(temporary.c_str());
  return {{}, error};
}

}  // namespace kestrova
