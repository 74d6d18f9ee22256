#include "editor/font_file_check.h"

#include <cstdint>
#include <string>

#include "font/file_identity.h"

namespace kestrova {

namespace {

// Where the save question stands in the editing window.
constexpr std::uint8_t kQuestionColumn = 20;
constexpr std::uint8_t kQuestionRow = 11;

bool AnswerIsYes(Console& console) {
  std::uint8_t answer = NextKeyByte(console);
  if (answer == 0) NextKeyByte(console);
  return answer == 'y' || answer == 'Y';
}

}  // namespace

FontFileCheck CheckFontFileBeforeSave(Console& console, FontStore& font) {
  if (NameStillHoldsFile(font.fileName, font.fontFile.identity)) return FontFileCheck::Unchanged;
  MoveCursor(console, kQuestionColumn, kQuestionRow);
  WriteText(console, kOverwriteQuestion);
  const bool overwrite = AnswerIsYes(console);
  MoveCursor(console, kQuestionColumn, kQuestionRow);
  WriteText(console, std::string(kOverwriteQuestion.size(), ' '));
  if (!overwrite) return FontFileCheck::Cancelled;
  CloseFontFile(font.fontFile);
  // A compressed font is saved by replacing the file whole, which leaves the other program's
  // file as it is until the new one is complete.
  if (font.container.kind != FontFileKind::CompressedConsole)
    font.fontFile.fd = ReopenForOverwrite(font.fileName);
  return FontFileCheck::Overwrite;
}

}  // namespace kestrova
