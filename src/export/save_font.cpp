#include "export/save_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/program_exit.h"
#include "export/include_file_name.h"
#include "export/replace_file.h"
#include "font/file_error.h"
#include "font/file_identity.h"
#include "font/file_io.h"
#include "format/gzip_stream.h"
#include "format/include_format.h"

namespace kestrova {

namespace {

constexpr int kIncludeNotCreatedExitCode = 1;

// Not a FIFO or a socket, whose writes could wait for a reader for ever, and not the font file.
bool CanHoldInclude(int fd, int fontFd) {
  struct stat status {};
  struct stat fontStatus {};
  if (::fstat(fd, &status) != 0 || ::fstat(fontFd, &fontStatus) != 0) return false;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return false;
  return status.st_dev != fontStatus.st_dev || status.st_ino != fontStatus.st_ino;
}

// Opened without waiting: a FIFO without a reader then fails at once instead of blocking the
// save, and whatever is opened is checked on the descriptor itself, so that nothing can be
// swapped in between. Writes then block as usual.
int OpenIncludeWithoutWaiting(const std::string& name, int fontFd) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  if (CanHoldInclude(fd, fontFd) && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    return fd;
  ::close(fd);
  return -1;
}

// A failure ends the program with its message: the binary file is already written and no glyph
// has been turned yet. A font file whose name makes it its own include file (x.inc) counts as
// such a failure, since the text would overwrite the glyphs, and so do a FIFO and a socket. A
// device such as /dev/full is written like a file. An existing file is not truncated on opening
// but overwritten and then cut to the new length: ext4 flushes a file that was truncated to
// nothing and written again to disk when it is closed, which costs many times the save itself,
// and the result is the same.
int CreateIncludeFile(Console& console, const std::string& name, int fontFd) {
  int fd = OpenIncludeWithoutWaiting(name, fontFd);
  if (fd >= 0) return fd;
  WriteLine(console, "ERROR: Cannot create ASCII font file");
  EndProgram(kIncludeNotCreatedExitCode);
}

off_t FileSize(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) FailInOut(FileErrorFromErrno(errno));
  return status.st_size;
}

// In place, like a raw font: one write of the table where it lies. A file that no longer holds
// the font around it (emptied to be written over after another program changed it) gets the
// whole font.
void WriteConsoleFont(FontStore& font) {
  const off_t wholeSize = static_cast<off_t>(font.container.bytes.size());
  if (FileSize(font.fontFile.fd) == wholeSize) {
    WriteBlockAt(font.fontFile.fd, CurrentTable(font),
                 static_cast<off_t>(font.container.tableOffset));
    return;
  }
  const std::string whole = ContainerWithTable(font);
  WriteBlockAt(font.fontFile.fd,
               {reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()}, 0);
  TruncateBeyond(font.fontFile.fd, wholeSize);
}

// A compressed file cannot be changed in place: it is replaced whole, and the font file is the
// new one from then on.
void WriteCompressedConsoleFont(FontStore& font) {
  GzipResult compressed = DeflateGzip(ContainerWithTable(font));
  // zlib fails to deflate only when it cannot be had or has no memory.
  if (!compressed.Ok()) FailInOut(FileErrorFromErrno(ENOMEM));
  const int fd = ReplaceFileWith(font.fileName, compressed.bytes);
  CloseFontFile(font.fontFile);
  font.fontFile.fd = fd;
}

void WriteGlyphs(FontStore& font) {
  switch (font.container.kind) {
    case FontFileKind::Raw:
      WriteBlockAt(font.fontFile.fd, CurrentTable(font), 0);
      return;
    case FontFileKind::Console:
      WriteConsoleFont(font);
      return;
    case FontFileKind::CompressedConsole:
      WriteCompressedConsoleFont(font);
      return;
  }
}

}  // namespace

void SaveFont(FontStore& font, Console& console, bool glcdMode) {
  WriteGlyphs(font);
  font.fontFile.identity = IdentityOfOpenFile(font.fontFile.fd);
  font.modified = false;
  OwnedDescriptor include(
      CreateIncludeFile(console, IncludeFileName(font.fileName), font.fontFile.fd));
  // Kept from save to save, so that its pages are reused instead of being mapped afresh.
  static std::string text;
  FormatInclude(CurrentTable(font), font.width, font.height, glcdMode, GlcdOrder::Page, text);
  WriteBlock(include.fd, text);
  TruncateBeyond(include.fd, static_cast<off_t>(text.size()));
  CloseOrFail(include.Release());
}

}  // namespace kestrova
