/*
 * Writes unsaved glyphs to a rescue file beside the font and builds the report line. A raw font is
 * rescued as its bare table; a console font is rebuilt whole with the current table under a plain
 * console-font ending. The report names the file, or the shortened name and what was too long, or
 * the options an unusual raw shape needs, or the error.
 */
#include "editor/unsaved_rescue.h"

#include <cstdint>
#include <cstring>

#include "editor/console_font_file.h"
#include "font/raw_shape.h"
#include "font/rescue_file.h"

namespace kestrova {

namespace {

// A raw file of another shape opens only with the options that name it.
std::string ShapeHint(const FontStore& font) {
  // Only a raw font whose file size alone does not give its shape needs the options.
  if (font.container.kind != FontFileKind::Raw) return {};
  if (SizeAloneGivesShape(font.width, font.height)) return {};
  return " (open it with --width " + std::to_string(font.width) + " --height " +
         std::to_string(font.height) + ")";
}

// A console font is rescued whole and uncompressed, under a name that opens as a console font:
// "x.psf.gz" as "x.save.psf".
std::string_view RescueNameEnding(const FontStore& font) {
  // A raw font's rescue name takes no ending of its own.
  return font.container.kind == FontFileKind::Raw ? std::string_view()
                                                  : PlainConsoleFontEnding(font.fileName);
}

std::string_view NameBeforeEnding(const FontStore& font) {
  std::string_view name = font.fileName;
  // The console-font ending is cut off, so the rescue ending takes its place.
  if (font.container.kind != FontFileKind::Raw)
    name.remove_suffix(ConsoleFontEnding(font.fileName).size());
  return name;
}

RescueResult RescueConsoleFont(const FontStore& font) {
  // The container is rebuilt around the current table, uncompressed, since it is written as a
  // plain console font.
  const std::string whole = ContainerWithTable(font);
  return WriteRescueFile(NameBeforeEnding(font),
                         {reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()},
                         RescueNameEnding(font));
}

}  // namespace

std::string RescueUnsavedGlyphs(const FontStore& font, const UndoHistory& history) {
  // The same test that decides whether leaving asks to save.
  if (!NeedsSaveQuestion(font, history)) return {};
  const RescueResult rescue = font.container.kind == FontFileKind::Raw
                                  ? WriteRescueFile(font.fileName, CurrentTable(font))
                                  : RescueConsoleFont(font);
  // The longer name is built again for the report, so the user sees what did not fit.
  if (rescue.shortened)
    return "kestrova: unsaved changes kept in \"" + rescue.fileName + "\" (shortened: \"" +
           RescueFileName(NameBeforeEnding(font), 0, SIZE_MAX, RescueNameEnding(font)) +
           "\" is too long a name)\n";
  // A name without shortening means the write succeeded.
  if (!rescue.fileName.empty())
    return "kestrova: unsaved changes kept in \"" + rescue.fileName + "\"" + ShapeHint(font) + "\n";
  // An empty name means no rescue file was written; the report carries the error it gave.
  return "kestrova: unsaved changes lost: no rescue file beside \"" + font.fileName +
         "\": " + std::strerror(rescue.error) + "\n";
}

void ShowCursorOnLastRow(Console& console) {
  // The window is widened to the whole screen first, so the last row lies inside it.
  SetWindow(console, 1, 1, ScreenWidth(console), ScreenHeight(console));
  MoveCursor(console, 1, ScreenHeight(console));
  ShowConsole(console);
}

}  // namespace kestrova
