/*
 * Opens argument 1 as a PSF console font, or creates one, and fills the FontStore with it. For an
 * existing file, ReadConsoleFont tests the magic number, caps the size and inflates gzip.
 * PlaceEditorCanHold then checks shape and glyph count, and TakeContainer keeps the whole file
 * with the offset of glyph 0 before glyphs 0 to 255 are copied into the edit table. A missing file
 * is created exclusively and filled from a blank PSF made by FormatPsf. Every refusal prints one
 * line and ends the program with exit code 1.
 */
#include "editor/console_font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/program_exit.h"
#include "font/file_error.h"
#include "font/file_identity.h"
#include "font/file_io.h"
#include "format/bitmap_font.h"
#include "format/code_pages.h"
#include "format/gzip_stream.h"
#include "format/psf_format.h"

namespace kestrova {

namespace {

constexpr int kRefusedExitCode = 1;
constexpr std::string_view kGzipEnding = ".gz";
constexpr std::array<std::string_view, 4> kConsoleFontEndings = {".psf", ".psfu", ".psf.gz",
                                                                 ".psfu.gz"};

// Callers carry on after a Refuse call as though its condition were false; that is sound only
// because this function does not return.
[[noreturn]] void Refuse(Console& console, const std::string& fileName, const std::string& why) {
  WriteLine(console, "ERROR: " + fileName + ": " + why);
  EndProgram(kRefusedExitCode);
}

// At most `limit` + 1 bytes, so that a file past the limit is told from one at it without
// reading it all.
std::string ReadUpTo(int fd, std::size_t limit) {
  // With limit 10 the buffer holds 11 bytes; a result of 11 bytes then shows the file has more
  // than 10.
  std::string bytes(limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal is retried rather than treated as a failure.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) FailInOut(FileErrorFromErrno(errno));
    // Zero is end of file; the resize below trims the unused tail of the buffer.
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

struct ConsoleFontBytes {
  std::string plain;  // inflated when the file is compressed
  bool compressed = false;
};

// Whether the file is a console font at all is told by the magic numbers before anything is
// refused: a file that is neither compressed nor a PSF follows the raw rules, whatever its name.
bool ReadConsoleFont(Console& console, const std::string& fileName, int fd,
                     ConsoleFontBytes& font) {
  // A FIFO or a device could keep the read waiting for ever; the raw rules take them by size.
  struct stat status {};
  // A failed fstat also counts as not a console font; TakeExisting then closes the descriptor.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::string bytes = ReadUpTo(fd, kMaxInflatedBytes);
  font.compressed = IsGzip(bytes);
  // A gzip file passes here even without PSF magic; its magic is tested only after inflating.
  if (!font.compressed && !HasPsfMagic(bytes)) return false;
  // The size is refused only after the magic test, so a large file that is not a font reaches the
  // raw rules instead.
  if (bytes.size() > kMaxInflatedBytes)
    Refuse(
        console, fileName,
        "more than " + std::to_string(kMaxInflatedBytes) + " bytes, larger than any console font");
  if (!font.compressed) {
    font.plain = std::move(bytes);
    return true;
  }
  GzipResult inflated = InflateGzip(bytes);
  if (!inflated.Ok()) Refuse(console, fileName, inflated.error);
  font.plain = std::move(inflated.bytes);
  // A gzip file whose inflated contents are not a PSF also goes to the raw rules.
  return HasPsfMagic(font.plain);
}

PsfGlyphPlace PlaceEditorCanHold(Console& console, const std::string& fileName,
                                 std::string_view plain) {
  PsfGlyphPlace place = LocatePsfGlyphs(plain);
  if (!place.Ok()) Refuse(console, fileName, place.error);
  if (!IsGlyphSide(place.width) || !IsGlyphSide(place.height))
    Refuse(console, fileName,
           "its glyphs are " + std::to_string(place.width) + "x" + std::to_string(place.height) +
               "; the editor takes cells from 1x1 to " + std::to_string(kMaxGlyphSide) + "x" +
               std::to_string(kMaxGlyphSide));
  // Fonts with more glyphs are accepted; only the edit table's bytes from firstGlyph are copied,
  // and the rest stays in container.bytes.
  if (place.glyphCount < static_cast<std::size_t>(kGlyphCount))
    Refuse(console, fileName,
           "it holds " + std::to_string(place.glyphCount) + " glyphs; the editor needs " +
               std::to_string(kGlyphCount));
  return place;
}

void TakeContainer(FontStore& font, const PsfGlyphPlace& place, std::string plain,
                   bool compressed) {
  font.width = static_cast<std::uint8_t>(place.width);
  font.height = static_cast<std::uint8_t>(place.height);
  // For an existing file, the kind follows the gzip magic, not the name.
  font.container.kind = compressed ? FontFileKind::CompressedConsole : FontFileKind::Console;
  font.container.tableOffset = place.firstGlyph;
  font.container.bytes = std::move(plain);
}

ConsoleFontOpening TakeExisting(FontStore& font, Console& console, int fd,
                                const ShapeRequest& request) {
  ConsoleFontBytes bytes;
  if (!ReadConsoleFont(console, font.fileName, fd, bytes)) {
    ::close(fd);
    return ConsoleFontOpening::NotConsoleFont;
  }
  // Tested only after the magic check, so a non-PSF file with a font's name keeps its shape
  // request for the raw rules.
  if (request.Given())
    Refuse(console, font.fileName, "--width and --height do not apply to a PSF font");
  const PsfGlyphPlace place = PlaceEditorCanHold(console, font.fileName, bytes.plain);
  TakeContainer(font, place, std::move(bytes.plain), bytes.compressed);
  const auto table = CurrentTable(font);
  std::memcpy(table.data(), font.container.bytes.data() + place.firstGlyph, table.size());
  ClearPadBits(font);
  // The descriptor stays open in the store, with the file's identity, and the just-loaded font
  // counts as unmodified.
  font.fontFile.fd = fd;
  font.fontFile.identity = IdentityOfOpenFile(fd);
  font.modified = false;
  return ConsoleFontOpening::Existing;
}

// The font the converter writes for 256 blank glyphs of that shape.
void TakeNewFont(FontStore& font, int width, int height) {
  BitmapFont blank;
  blank.width = width;
  blank.height = height;
  std::string plain = FormatPsf(blank, CodePage::Cp437);
  const PsfGlyphPlace place = LocatePsfGlyphs(plain);
  // A new file has no contents to test, so the name decides: "x.psfu.gz" becomes
  // CompressedConsole.
  const bool compressed = font.fileName.ends_with(kGzipEnding);
  TakeContainer(font, place, std::move(plain), compressed);
  ZeroFill(font);
}

}  // namespace

std::string_view ConsoleFontEnding(std::string_view fileName) {
  for (std::string_view ending : kConsoleFontEndings)
    if (fileName.ends_with(ending) && fileName.size() > ending.size()) return ending;
  return {};
}

std::string_view PlainConsoleFontEnding(std::string_view fileName) {
  std::string_view ending = ConsoleFontEnding(fileName);
  // "x.psfu.gz" gives ".psfu"; an empty ending stays empty.
  if (ending.ends_with(kGzipEnding)) ending.remove_suffix(kGzipEnding.size());
  return ending;
}

ConsoleFontOpening OpenConsoleFont(FontStore& font, Console& console, std::string_view argument1,
                                   const ShapeRequest& request) {
  if (ConsoleFontEnding(argument1).empty()) return ConsoleFontOpening::NotConsoleFont;
  IgnoreFileSizeSignal();
  font.fileName = std::string(argument1);
  int fd = OpenForReadAndWrite(font.fileName);
  if (fd >= 0) return TakeExisting(font, console, fd, request);
  const int code = FileErrorOfPath(errno, font.fileName);
  // A missing file falls through to creation; any other open error goes to ReportOpenError.
  if (code != kFileNotFound) ReportOpenError(console, code, font.fileName);

  const int width = request.width.value_or(kDefaultGlyphWidth);
  // The size prompt appears only when no height was requested; the width falls back to
  // kDefaultGlyphWidth without asking.
  const int height = request.height ? *request.height : AskFontHeight(console);
  // Only where no file is: one that another program made meanwhile is opened as it is.
  fd = ::open(font.fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // O_EXCL fails with EEXIST if another program created the file after the first open failed; that
  // file is then opened as an existing one.
  if (fd < 0 && errno == EEXIST) {
    fd = OpenForReadAndWrite(font.fileName);
    if (fd >= 0) return TakeExisting(font, console, fd, request);
  }
  if (fd < 0) FailInOut(FileErrorOfPath(errno, font.fileName));
  font.fontFile.fd = fd;
  TakeNewFont(font, width, height);
  font.modified = false;
  return ConsoleFontOpening::Created;
}

}  // namespace kestrova
