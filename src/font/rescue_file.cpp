#include "font/rescue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "font/file_io.h"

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
bool Fill(int fd, std::span<const std::uint8_t> glyphs) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, glyphs) && ::fsync(fd) == 0;
}

bool FillAndClose(int fd, std::span<const std::uint8_t> glyphs) {
  bool filled = Fill(fd, glyphs);
  int savedErrno = errno;
  bool closed = ::close(fd) == 0 || errno == EINTR;
  if (!filled) errno = savedErrno;
  return filled && closed;
}

std::string DirectoryOf(std::string_view fileName) {
  std::string prefix = DirectoryPrefix(fileName);
  return prefix.empty() ? "." : prefix;
}

std::size_t LongestNameIn(const std::string& directory) {
  long longest = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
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

// Names an unnamed file; linkat never replaces a name that is taken. Through /proc any user
// can link it; without /proc only a privileged one can, by the descriptor itself.
Naming LinkUnnamed(int fd, const std::string& final) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int linked = ::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, final.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == ENOENT)
    linked = ::linkat(fd, "", AT_FDCWD, final.c_str(), AT_EMPTY_PATH);
  if (linked == 0) return Naming::Named;
  return errno == EEXIST ? Naming::Taken : Naming::Failed;
}

// Gives the complete file the first free rescue name through `name`.
template <typename GiveName>
RescueResult NameRescue(std::string_view fontFileName, std::string_view nameEnding, GiveName name) {
  const std::size_t longest = LongestNameIn(DirectoryOf(fontFileName));
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    std::string candidate = RescueFileName(fontFileName, attempt, longest, nameEnding);
    Naming naming = name(candidate);
    if (naming == Naming::Named) {
      SyncDirectoryOf(candidate);
      return {candidate, 0,
              candidate != RescueFileName(fontFileName, attempt, SIZE_MAX, nameEnding)};
    }
    if (naming == Naming::Failed) break;
  }
  return {{}, errno};
}

// Kernels and file systems without unnamed files refuse O_TMPFILE in one of these ways.
bool UnnamedFilesUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

std::string RescueFileName(std::string_view fontFileName, int attempt, std::size_t longestName,
                           std::string_view nameEnding) {
  std::string ending = ".save";
  if (attempt > 0) ending += "." + std::to_string(attempt);
  ending += nameEnding;
  const std::string directory = DirectoryPrefix(fontFileName);
  std::string_view base = fontFileName.substr(directory.size());
  if (base.size() + ending.size() > longestName) {
    std::size_t cut = longestName > ending.size() ? longestName - ending.size() : 0;
    // Never inside a UTF-8 character: back to the byte that starts it.
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  return directory + std::string(base) + ending;
}

RescueResult WriteRescueFileBy(RescueWay way, std::string_view fontFileName,
                               std::span<const std::uint8_t> glyphs, std::string_view nameEnding) {
  if (way == RescueWay::UnnamedFile) {
    int fd = ::open(DirectoryOf(fontFileName).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return {{}, errno};
    RescueResult rescue{{}, errno};
    if (Fill(fd, glyphs))
      rescue = NameRescue(fontFileName, nameEnding,
                          [fd](const std::string& name) { return LinkUnnamed(fd, name); });
    else
      rescue.error = errno;
    ::close(fd);
    return rescue;
  }
  std::string temporary = DirectoryPrefix(fontFileName) + ".kestrova-save-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return {{}, errno};
  RescueResult rescue{{}, 0};
  if (FillAndClose(fd, glyphs))
    rescue = NameRescue(fontFileName, nameEnding, [&temporary](const std::string& name) {
      return NameWithoutReplacing(temporary, name);
    });
  else
    rescue.error = errno;
  if (rescue.fileName.empty()) ::unlink(temporary.c_str());
  return rescue;
}

RescueResult WriteRescueFile(std::string_view fontFileName, std::span<const std::uint8_t> glyphs,
                             std::string_view nameEnding) {
  RescueResult rescue = WriteRescueFileBy(RescueWay::UnnamedFile, fontFileName, glyphs, nameEnding);
  if (!rescue.fileName.empty() || !UnnamedFilesUnsupported(rescue.error)) return rescue;
  return WriteRescueFileBy(RescueWay::TemporaryName, fontFileName, glyphs, nameEnding);
}

}  // namespace kestrova
