#include "cli/cli_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kestrova {

namespace {

std::string SystemError(std::string_view what, int errorNumber) {
  return std::string(what) + ": " + std::strerror(errorNumber);
}

std::string TooLarge(std::size_t maxBytes) {
  return "more than " + std::to_string(maxBytes >> 20) + " MB, larger than any font";
}

// Reads up to the cap and one byte more, so that an input over the cap is known as such.
bool ReadBounded(int fd, std::string& bytes, std::string& error, std::size_t maxBytes) {
  std::array<char, 65536> chunk;
  while (bytes.size() <= maxBytes) {
    // Never more than the cap allows, so that the string never grows past what was reserved.
    std::size_t room = std::min(chunk.size(), maxBytes + 1 - bytes.size());
    ssize_t count = ::read(fd, chunk.data(), room);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = SystemError("cannot read", errno);
      return false;
    }
    if (count == 0) return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
  error = TooLarge(maxBytes);
  return false;
}

bool WriteAll(int fd, std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = SystemError("cannot write", errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::string DirectoryOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The mode a new file gets: the target's own when it exists, else what the umask allows.
mode_t OutputMode(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file a chain of symbolic links ends in, or `name` itself; the end need not exist yet.
bool FollowLinks(const std::string& name, std::string& target, std::string& error) {
  constexpr int kMostLinks = 40;  // as the kernel follows them
  target = name;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::array<char, PATH_MAX> link{};
    ssize_t length = ::readlink(target.c_str(), link.data(), link.size() - 1);
    if (length < 0) {
      error = SystemError("cannot read the link", errno);
      return false;
    }
    std::string next(link.data(), static_cast<std::size_t>(length));
    target = next.starts_with('/') ? next : DirectoryOf(target) + "/" + next;
  }
  error = SystemError("cannot follow the link", ELOOP);
  return false;
}

// A device, FIFO or socket takes the bytes as they are; it is never replaced by a file. A FIFO
// without a reader is refused at once instead of waiting for one.
bool WriteInPlace(const std::string& name, mode_t mode, std::string_view bytes,
                  std::string& error) {
  int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENXIO && S_ISFIFO(mode) ? std::string("a FIFO that nothing reads from")
                                             : SystemError("cannot open", errno);
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  if (!ok) error = SystemError("cannot write", errno);
  ok = ok && WriteAll(fd, bytes, error);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = SystemError("cannot write", errno);
  }
  return ok;
}

// A new file beside the target, renamed over it once complete.
bool ReplaceFile(const std::string& name, std::string_view bytes, std::string& error) {
  std::string temporary = DirectoryOf(name) + "/.kestrova-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = SystemError("cannot create a file beside it", errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes, error);
  if (ok && ::fchmod(fd, OutputMode(name)) != 0) {
    ok = false;
    error = SystemError("cannot set the file's mode", errno);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = SystemError("cannot write", errno);
  }
  if (ok && ::rename(temporary.c_str(), name.c_str()) != 0) {
    ok = false;
    error = SystemError("cannot replace it", errno);
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string InputLabel(std::string_view name) {
  return name == "-" ? "standard input" : std::string(name);
}

std::string OutputLabel(std::string_view name) {
  return name == "-" ? "standard output" : std::string(name);
}

bool ReadInputFile(const std::string& name, std::string& bytes, std::string& error,
                   std::size_t maxBytes) {
  bytes.clear();
  if (name == "-") {
    bytes.reserve(maxBytes + 1);
    return ReadBounded(STDIN_FILENO, bytes, error, maxBytes);
  }
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot open", errno);
    return false;
  }
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0;
  if (!ok) {
    error = SystemError("cannot open", errno);
  } else if (S_ISDIR(status.st_mode)) {
    ok = false;
    error = "is a directory, not a font file";
  } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    ok = false;
    error = "is a device, not a font file";
  } else if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > maxBytes) {
    ok = false;
    error = TooLarge(maxBytes);
  } else {
    bytes.reserve(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1
                                          : maxBytes + 1);
    ok = ReadBounded(fd, bytes, error, maxBytes);
  }
  ::close(fd);
  return ok;
}

bool WriteOutputFile(const std::string& name, std::string_view bytes, std::string& error) {
  if (name == "-") return WriteAll(STDOUT_FILENO, bytes, error);
  std::string target;
  if (!FollowLinks(name, target, error)) return false;
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0 || S_ISREG(status.st_mode))
    return ReplaceFile(target, bytes, error);
  if (S_ISDIR(status.st_mode)) {
    error = SystemError("cannot replace it", EISDIR);
    return false;
  }
  return WriteInPlace(target, status.st_mode, bytes, error);
}

}  // namespace kestrova
