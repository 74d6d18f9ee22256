/*
 * Loads the font at startup: names the file from argument 1, probes its size with a short-lived
 * descriptor, chooses the shape from that size or the request, then opens or creates the file and
 * reads the table. LoadFont runs these steps in that order. The shape must be set before
 * ReadGlyphTable, because CurrentTable's length comes from it. Failures write a line and end the
 * program instead of returning.
 */
#include "font/load_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/program_exit.h"
#include "font/file_error.h"
#include "font/file_identity.h"
#include "font/file_io.h"

namespace kestrova {

namespace {

constexpr int kFailureExitCode = 1;
constexpr std::uint8_t kEscape = 27;

[[noreturn]] void EndWithLine(Console& console, std::string_view line, int exitCode) {
  WriteLine(console, line);
  EndProgram(exitCode);
}

// Quotient 0 is a missing file or one under 256 bytes, taken as new. Up to 255 trailing bytes
// pass: 4100 / 256 is still 16.
bool IsSupportedHeight(off_t quotient) {
  return quotient == 0 || quotient == 8 || quotient == 14 || quotient == 16;
}

// Codes without a reason line give nullptr, and ReportOpenError then writes only its first line.
const char* OpenErrorReason(int code) {
  switch (code) {
    case 3:
      return "Path not found";
    case 4:
      return "Too many open files";
    case 5:
      return "Access denied";
    case 6:
      return "Invalid file handle";
    case 12:
      return "Invalid file-access mode";
    case 15:
      return "Invalid disk number";
    default:
      return nullptr;
  }
}

// A new font file is made only where no file is: one that another program made since the
// open found none is not ours to fill with zeros, nor to remove when the first save fails.
// It is opened and read like any existing font instead. A link to a missing file is not
// followed, so it fails as a missing file.
FontSource CreateFontFile(FontStore& font) {
  // O_EXCL makes the open fail with EEXIST if a file has appeared at the name since the probe;
  // umask trims 0666.
  int fd = ::open(font.fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  FontSource source = FontSource::Created;
  if (fd < 0 && errno == EEXIST) {
    fd = OpenForReadAndWrite(font.fileName);
    // Marked Existing, so LoadFont reads its table rather than treating it as empty.
    source = FontSource::Existing;
  }
  // errno is that of the last open that failed, either the exclusive create or the reopen.
  if (fd < 0) FailInOut(FileErrorOfPath(errno, font.fileName));
  font.fontFile.fd = fd;
  return source;
}

FontSource OpenFontFile(FontStore& font, Console& console) {
  int fd = OpenForReadAndWrite(font.fileName);
  if (fd >= 0) {
    font.fontFile.fd = fd;
    return FontSource::Existing;
  }
  int code = FileErrorOfPath(errno, font.fileName);
  // ReportOpenError does not return, so only a missing file goes on to be created.
  if (code != kFileNotFound) ReportOpenError(console, code, font.fileName);
  return CreateFontFile(font);
}

}  // namespace

std::string ResolveFontFileName(std::string_view argument1) {
  std::string fileName(argument1);
  // Any dot counts, even in a directory: "v1.2/font" gets no ".fon".
  if (fileName.find('.') == std::string::npos) fileName += ".fon";
  return fileName;
}

off_t ProbeFileSize(Console& console, const std::string& fileName) {
  int fd = OpenForReadAndWrite(fileName);
  if (fd < 0) {
    if (FileErrorOfPath(errno, fileName) == kFileNotFound) return 0;
    EndWithLine(console, "ERROR opening file " + fileName, kFailureExitCode);
  }
  struct stat status {};
  bool sized = ::fstat(fd, &status) == 0;
  // A close interrupted by a signal counts as done; only fstat's result matters for the size.
  bool closed = ::close(fd) == 0 || errno == EINTR;
  if (!sized || !closed) EndWithLine(console, "ERROR opening file " + fileName, kFailureExitCode);
  return status.st_size;
}

std::uint8_t AskFontHeight(Console& console) {
  WriteText(console, "Creating new font. What size font do you want? (Esc, [8],1[4],1[6]) ");
  for (;;) {
    std::uint8_t key = NextKeyByte(console);
    // A 0 byte is followed by another byte, which is read and dropped before waiting again.
    if (key == 0) {
      NextKeyByte(console);
      continue;
    }
    switch (key) {
      case kEscape:
        EndProgram(0);
      case '8':
        return 8;
      // The prompt marks 4 and 6 as the keys for 14 and 16; every other key is ignored and the
      // loop waits on.
      case '4':
        return 14;
      case '6':
        return 16;
      default:
        break;
    }
  }
}

void ReportOpenError(Console& console, int code, const std::string& fileName) {
  WriteLine(console, "ERROR(" + std::to_string(code) + "): Could not open file " + fileName);
  if (const char* reason = OpenErrorReason(code)) WriteLine(console, reason);
  EndProgram(code);
}

void ReadGlyphTable(FontStore& font) {
  // Exactly TableSize bytes are read from offset 0; any trailing bytes of the file stay unread.
  ReadBlockAt(font.fontFile.fd, CurrentTable(font), 0);
  ClearPadBits(font);
  // Identity is taken after the read, so it describes the file as this program last saw it.
  font.fontFile.identity = IdentityOfOpenFile(font.fontFile.fd);
  font.modified = false;
}

void RemoveUnfilledFontFile(const FontStore& font) {
  struct stat opened {};
  struct stat named {};
  // If either stat fails, nothing is removed.
  if (::fstat(font.fontFile.fd, &opened) != 0 || ::lstat(font.fileName.c_str(), &named) != 0)
    return;
  const bool sameFile =
      S_ISREG(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  // In 8x16 a file of 1000 bytes is removed; one of 4096 is kept.
  if (sameFile && opened.st_size < static_cast<off_t>(TableSize(font)))
    ::unlink(font.fileName.c_str());
}

namespace {

// Without options only 8x8, 8x14 and 8x16 files are taken, told apart by their size.
void TakeShapeFromSize(FontStore& font, Console& console, off_t size) {
  // Example: 3584 bytes gives 14, and 2100 gives 8.
  const off_t quotient = size / kGlyphCount;
  if (!IsSupportedHeight(quotient))
    EndWithLine(console, "ERROR: Cannot operate on fonts other than 8x8, 8x14, or 8x16",
                kFailureExitCode);
  font.width = kDefaultGlyphWidth;
  font.height = static_cast<std::uint8_t>(quotient);
  if (font.height == 0) font.height = AskFontHeight(console);
}

// With options the file must hold the shape they give; a new font takes it as given, asking
// for the height only when no option gives it.
void TakeRequestedShape(FontStore& font, Console& console, off_t size,
                        const ShapeRequest& request) {
  // A missing or too-short file: the width defaults to 8 and the height comes from the request or
  // the prompt.
  if (size / kGlyphCount == 0) {
    font.width = static_cast<std::uint8_t>(request.width.value_or(kDefaultGlyphWidth));
    font.height =
        static_cast<std::uint8_t>(request.height ? *request.height : AskFontHeight(console));
    return;
  }
  // An existing file must match the request, which RawFileShape checks against its size.
  RawShape shape = RawFileShape(static_cast<std::uint64_t>(size), request);
  if (!shape.Ok())
    EndWithLine(console, "ERROR: " + font.fileName + ": " + shape.error, kFailureExitCode);
  font.width = static_cast<std::uint8_t>(shape.width);
  font.height = static_cast<std::uint8_t>(shape.height);
}

}  // namespace

FontSource LoadFont(FontStore& font, Console& console, std::string_view argument1,
                    const ShapeRequest& request) {
  IgnoreFileSizeSignal();
  if (argument1.empty()) EndWithLine(console, kEditorUsage, kFailureExitCode);
  font.fileName = ResolveFontFileName(argument1);

  // Size 0 for a missing file sends shape selection down the new-font path.
  const off_t size = ProbeFileSize(console, font.fileName);
  if (request.Given())
    TakeRequestedShape(font, console, size, request);
  else
    TakeShapeFromSize(font, console, size);

  FontSource source = OpenFontFile(font, console);
  // Cleared here too because a created font skips ReadGlyphTable.
  font.modified = false;
  if (source == FontSource::Existing) ReadGlyphTable(font);
  return source;
}

}  // namespace kestrova
