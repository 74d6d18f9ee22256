/*
 * Carries out --show: picks a format from FONT's name, then reads and fits the font through the
 * same path as --convert. It then draws TEXT, or the whole font table, to standard output, in half
 * blocks or in ASCII depending on the locale.
 */
#include "cli/show.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/cli_files.h"
#include "cli/font_formats.h"
#include "cli/font_input.h"
#include "cli/font_picture.h"
#include "console/terminal_environment.h"

namespace kestrova {

const std::string_view kShowUsage = "Usage: kestrova --show FONT [TEXT]\n";

namespace {

constexpr int kRefused = 1;

// A name that tells no format is taken as the editor's own raw font, which has none.
const FontFormat& FormatToShow(const std::string& name) {
  // FormatNamed("raw") is dereferenced without a check; it finds the raw entry of the format
  // table.
  const FontFormat* format = FormatOfFileName(name);
  return format != nullptr ? *format : *FormatNamed("raw");
}

// Returns 0 when standard output gives no window size; GlyphsPerBand then counts 64 columns.
int OutputColumns() {
  winsize size{};
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::string Picture(const BitmapFont& font, std::span<const std::string_view> arguments) {
  const bool utf8 =
      LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const PictureStyle style = utf8 ? PictureStyle::HalfBlocks : PictureStyle::Ascii;
  if (arguments.size() > 1) return DrawCodes(font, CodesOfText(arguments[1], utf8), style);
  const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
  return DrawFontTable(
      font, GlyphsPerBand(toTerminal, toTerminal ? OutputColumns() : 0, font.width), style);
}

}  // namespace

int RunShow(std::span<const std::string_view> arguments) {
  // Anything more than FONT and TEXT, or an empty FONT, is a usage mistake.
  if (arguments.empty() || arguments.size() > 2 || arguments[0].empty()) {
    std::fputs(kShowUsage.data(), stderr);
    return kRefused;
  }
  const std::string name(arguments[0]);
  ReadResult font = ReadEditorFont(name, FormatToShow(name), ConvertOptions{});
  if (!font.Ok()) {
    std::fprintf(stderr, "kestrova: %s: %s\n", InputLabel(name).c_str(), font.error.c_str());
    return kRefused;
  }
  std::string picture = Picture(font.font, arguments);
  bool written = std::fwrite(picture.data(), 1, picture.size(), stdout) == picture.size();
  // The flush is checked even after a full fwrite, because buffered bytes can fail only when they
  // are flushed; part of the picture may already have been written.
  if (std::fflush(stdout) != 0 || !written) {
    std::fputs("kestrova: standard output: cannot be written\n", stderr);
    return kRefused;
  }
  return 0;
}

}  // namespace kestrova
