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
#include <optional>

namespace kestrova {

namespace {

std::string SystemError(std::string_view what, int errorNumber) {
  return std::string(what) + ": " + std::strerror(errorNumber);
}

std::string TooLarge(std::size_t maxBytes) {
  return "more than " + std::to_string(maxBytes >> 20) + " MB, larger than any font";
}

constexpr std::size_t kChunkBytes = 65536;

// Reads up to the cap and one byte more, so that an input over the cap is known as such.
bool ReadBounded(int fd, std::string& bytes, std::string& error, std::size_t maxBytes) {
  std::array<char, kChunkBytes> chunk;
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

// Reads the rest of a pipe only to count it, adding to `size`, up to `limit` in all.
bool CountRest(int fd, std::size_t& size, std::size_t limit, std::string& error) {
  std::array<char, kChunkBytes> chunk;
  while (size <= limit) {
    ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = SystemError("cannot read", errno);
      return false;
    }
    if (count == 0) return true;
    size += static_cast<std::size_t>(count);
  }
  error = "more than " + std::to_string(limit >> 20) + " MB through a pipe, the most read from one";
  return false;
}

// The input opened for reading: standard input for "-", else a regular file (whose size is
// given) or a FIFO. -1 with `error` saying why not.
int OpenInput(const std::string& name, std::optional<std::size_t>& fileSize, std::string& error) {
  if (name == "-") return STDIN_FILENO;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot open", errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0)
    error = SystemError("cannot open", errno);
  else if (S_ISDIR(status.st_mode))
    error = "is a directory, not a font file";
  else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode))
    error = "is a device, not a font file";
  else if (S_ISREG(status.st_mode))
    fileSize = static_cast<std::size_t>(status.st_size);
  if (error.empty()) return fd;
  ::close(fd);
  return -1;
}

void CloseInput(int fd) {
  if (fd != STDIN_FILENO) ::close(fd);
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
int OpenInPlace(const std::string& name, mode_t mode, std::string& error) {
  int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENXIO && S_ISFIFO(mode) ? std::string("a FIFO that nothing reads from")
                                             : SystemError("cannot open", errno);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
  error = SystemError("cannot write", errno);
  ::close(fd);
  return -1;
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
  std::optional<std::size_t> fileSize;
  int fd = OpenInput(name, fileSize, error);
  if (fd < 0) return false;
  bool ok = true;
  if (fileSize && *fileSize > maxBytes) {
    ok = false;
    error = TooLarge(maxBytes);
  } else {
    bytes.reserve(fileSize ? *fileSize + 1 : maxBytes + 1);
    ok = ReadBounded(fd, bytes, error, maxBytes);
  }
  CloseInput(fd);
  return ok;
}

bool ReadInputStart(const std::string& name, std::size_t keep, std::size_t pipeLimit,
                    std::string& start, std::size_t& size, std::string& error) {
  start.clear();
  std::optional<std::size_t> fileSize;
  int fd = OpenInput(name, fileSize, error);
  if (fd < 0) return false;
  keep = fileSize ? std::min(keep, *fileSize) : keep;
  start.reserve(keep + 1);
  bool ok = ReadBounded(fd, start, error, keep);
  if (!ok && start.size() > keep) {
    ok = true;
    error.clear();
    size = fileSize ? *fileSize : start.size();
    if (!fileSize) ok = CountRest(fd, size, pipeLimit, error);
    start.resize(keep);
  } else {
    size = start.size();
  }
  CloseInput(fd);
  return ok;
}

bool ReadInputAt(const std::string& name, std::size_t offset, std::size_t maxBytes,
                 std::string& bytes, std::string& error) {
  bytes.clear();
  std::optional<std::size_t> fileSize;
  int fd = OpenInput(name, fileSize, error);
  if (fd < 0) return false;
  bool ok = fileSize.has_value();
  if (!ok) error = "a pipe cannot be read again";
  if (ok && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    ok = false;
    error = SystemError("cannot seek", errno);
  }
  if (ok) {
    bytes.reserve(std::min(maxBytes, *fileSize - std::min(offset, *fileSize)) + 1);
    // Ending at the cap is no fault here: the bytes past it are not wanted.
    if (!ReadBounded(fd, bytes, error, maxBytes) && bytes.size() <= maxBytes) ok = false;
    if (ok) error.clear();
    bytes.resize(std::min(bytes.size(), maxBytes));
  }
  CloseInput(fd);
  return ok;
}

bool ReadInputChunks(const std::string& name,
                     const std::function<bool(std::string_view chunk)>& take, std::string& error) {
  std::optional<std::size_t> fileSize;
  int fd = OpenInput(name, fileSize, error);
  if (fd < 0) return false;
  std::array<char, kChunkBytes> chunk;
  bool ok = true;
  for (;;) {
    ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ok = false;
      error = SystemError("cannot read", errno);
    }
    if (count <= 0 || !take(std::string_view(chunk.data(), static_cast<std::size_t>(count)))) break;
  }
  CloseInput(fd);
  return ok;
}

// A link is followed to the file it names, which is replaced and stays linked; a regular file
// (or none) is replaced by a new file beside it; anything else but a directory is written to.
bool OpenOutputFile(const std::string& name, OutputFile& file, std::string& error) {
  if (name == "-") {
    file.name = name;
    file.fd = STDOUT_FILENO;
    return true;
  }
  if (!FollowLinks(name, file.name, error)) return false;
  struct stat status {};
  if (::stat(file.name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) {
      error = SystemError("cannot replace it", EISDIR);
      return false;
    }
    file.fd = OpenInPlace(file.name, status.st_mode, error);
    return file.fd >= 0;
  }
  file.temporary = DirectoryOf(file.name) + "/.kestrova-XXXXXX";
  file.fd = ::mkstemp(file.temporary.data());
  if (file.fd < 0) error = SystemError("cannot create a file beside it", errno);
  return file.fd >= 0;
}

bool WriteToOutputFile(OutputFile& file, std::string_view bytes, std::string& error) {
  return WriteAll(file.fd, bytes, error);
}

bool CloseOutputFile(OutputFile& file, bool complete, std::string& error) {
  if (file.fd == STDOUT_FILENO) return complete;
  bool ok = complete;
  if (ok && !file.temporary.empty() && ::fchmod(file.fd, OutputMode(file.name)) != 0) {
    ok = false;
    error = SystemError("cannot set the file's mode", errno);
  }
  if (::close(file.fd) != 0 && ok) {
    ok = false;
    error = SystemError("cannot write", errno);
  }
  file.fd = -1;
  if (file.temporary.empty()) return ok;
  if (ok && ::rename(file.temporary.c_str(), file.name.c_str()) != 0) {
    ok = false;
    error = SystemError("cannot replace it", errno);
  }
  if (!ok) ::unlink(file.temporary.c_str());
  return ok;
}

bool WriteOutputFile(const std::string& name, std::string_view bytes, std::string& error) {
  OutputFile file;
  if (!OpenOutputFile(name, file, error)) return false;
  bool written = WriteToOutputFile(file, bytes, error);
  return CloseOutputFile(file, written, error);
}

}  // namespace kestrova
