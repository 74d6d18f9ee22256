#include "editor/run_editor.h"

#include <string>

#include "console/key_decoder.h"
#include "console/program_exit.h"
#include "editor/console_font_file.h"
#include "editor/edit_loop.h"
#include "editor/editor_screen.h"
#include "editor/font_file_check.h"
#include "export/save_font.h"
#include "font/file_error.h"
#include "font/load_font.h"

namespace kestrova {

namespace {

constexpr int kScreenTooSmallExitCode = 1;

// The layout has fixed positions, so a screen it does not fit would scroll the grid and
// overwrite the help lines. Refused after loading, so a font just created stays on disk.
void RequireScreenFor(Console& console, int fontWidth, int fontHeight) {
  const int width = ScreenWidth(console);
  const int height = ScreenHeight(console);
  const int neededWidth = RequiredScreenWidth();
  const int neededHeight = RequiredScreenHeight(fontHeight);
  if (width >= neededWidth && height >= neededHeight) return;
  if (WindowColumn(console) != 1) WriteLineEnd(console);
  WriteLine(console, "ERROR: Terminal too small (" + std::to_string(width) + "x" +
                         std::to_string(height) + "): " + std::to_string(fontWidth) + "x" +
                         std::to_string(fontHeight) + " fonts need at least " +
                         std::to_string(neededWidth) + "x" + std::to_string(neededHeight));
  EndProgram(kScreenTooSmallExitCode);
}

std::uint8_t UpperCase(std::uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

// False when the save was cancelled because the font file changed on disk: the run then goes
// back to editing, so that the glyphs are not lost.
bool OfferToSave(Console& console, FontStore& font, const EditorState& editor) {
  ClearWindow(console);
  MoveCursor(console, 20, 11);
  WriteText(console, kSaveQuestion);
  std::uint8_t answer = UpperCase(NextKeyByte(console));
  if (answer == 0) NextKeyByte(console);
  if (answer != 'Y') return true;
  if (CheckFontFileBeforeSave(console, font) == FontFileCheck::Cancelled) return false;
  SaveFont(font, console, editor.glcdMode);
  return true;
}

// The first save of a font just created; when it fails, a font file it could not fill is
// removed before the report.
void SaveCreatedFont(Console& console, FontStore& font) {
  try {
    SaveFont(font, console, false);
  } catch (const InOutError&) {
    RemoveUnfilledFontFile(font);
    throw;
  }
}

}  // namespace

void OpenOrCreateFont(Console& console, FontStore& font, std::string_view argument1,
                      const ShapeRequest& request) {
  switch (OpenConsoleFont(font, console, argument1, request)) {
    case ConsoleFontOpening::Existing:
      return;
    case ConsoleFontOpening::Created:
      SaveCreatedFont(console, font);
      return;
    case ConsoleFontOpening::NotConsoleFont:
      break;
  }
  if (LoadFont(font, console, argument1, request) == FontSource::Existing) return;
  SaveCreatedFont(console, font);
  ReadGlyphTable(font);
}

std::uint8_t StartCodeFrom(std::string_view argument2, bool utf8Locale) {
  if (argument2.empty()) return '0';
  const auto firstByte = static_cast<std::uint8_t>(argument2.front());
  if (!utf8Locale || firstByte < 0x80) return firstByte;
  KeyDecoder decoder;
  DecodedInput typed = DecodeInput(decoder, argument2, true);
  const bool isCharacter =
      typed.kind == DecodedInput::Kind::Key && typed.key.kind == KeyEvent::Kind::Character;
  return isCharacter ? typed.key.code : firstByte;
}

int RunEditor(Console& console, FontStore& font, EditorState& editor, GlyphClipboard& clipboard,
              UndoHistory& history, std::string_view argument1, std::string_view argument2,
              bool utf8Locale, const ShapeRequest& request) {
  const std::uint8_t savedScreenWidth = ScreenWidth(console);
  const std::uint8_t savedScreenHeight = ScreenHeight(console);
  ClearWindow(console);
  editor.locked = false;
  editor.lockValue = true;
  editor.glcdMode = false;
  editor.previewShown = false;
  ResetHistory(history);
  ZeroFill(font);
  font.container = {};

  OpenOrCreateFont(console, font, argument1, request);
  const std::uint8_t startCode = StartCodeFrom(argument2, utf8Locale);
  RequireScreenFor(console, font.width, font.height);
  DrawFrame(console, font.fileName, font.width, font.height);
  EditLoop(console, font, editor, clipboard, history, startCode);
  while (NeedsSaveQuestion(font, history) && !OfferToSave(console, font, editor)) {
    // Back on the same glyph; lock painting stops, since the cursor starts at the top-left.
    editor.locked = false;
    DrawFrame(console, font.fileName, font.width, font.height);
    EditLoop(console, font, editor, clipboard, history, editor.currentCode);
  }
  CloseFontFile(font.fontFile);
  SetWindow(console, 1, 1, savedScreenWidth, savedScreenHeight);
  SetBackground(console, kBlack);
  SetForeground(console, kLightGrey);
  ClearWindow(console);
  return 0;
}

}  // namespace kestrova
