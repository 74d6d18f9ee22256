#include "editor/unsaved_rescue.h"

#include <cstring>

#include "font/raw_shape.h"
#include "font/rescue_file.h"

namespace kestrova {

namespace {

// A raw file of another shape opens only with the options that name it.
std::string ShapeHint(const FontStore& font) {
  if (SizeAloneGivesShape(font.width, font.height)) return {};
  return " (open it with --width " + std::to_string(font.width) + " --height " +
         std::to_string(font.height) + ")";
}

}  // namespace

std::string RescueUnsavedGlyphs(const FontStore& font, const UndoHistory& history) {
  if (!NeedsSaveQuestion(font, history)) return {};
  RescueResult rescue = WriteRescueFile(font.fileName, CurrentTable(font));
  if (rescue.shortened)
    return "kestrova: unsaved changes kept in \"" + rescue.fileName + "\" (shortened: \"" +
           font.fileName + ".save\" is too long a name)\n";
  if (!rescue.fileName.empty())
    return "kestrova: unsaved changes kept in \"" + rescue.fileName + "\"" + ShapeHint(font) + "\n";
  return "kestrova: unsaved changes lost: no rescue file beside \"" + font.fileName +
         "\": " + std::strerror(rescue.error) + "\n";
}

void ShowCursorOnLastRow(Console& console) {
  SetWindow(console, 1, 1, ScreenWidth(console), ScreenHeight(console));
  MoveCursor(console, 1, ScreenHeight(console));
  ShowConsole(console);
}

}  // namespace kestrova
