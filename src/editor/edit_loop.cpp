#include "editor/edit_loop.h"

#include "editor/editor_screen.h"
#include "editor/font_file_check.h"
#include "export/save_font.h"
#include "glyph/glyph_transforms.h"

namespace kestrova {

namespace {

// How a command hands back to the loop.
enum class Next { FullRedraw, Pass, Leave };

// Plain key bytes bound to commands; every other non-zero byte selects a character code.
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kCtrlG = 7;
constexpr std::uint8_t kCtrlL = 12;
constexpr std::uint8_t kCtrlR = 18;
constexpr std::uint8_t kCtrlV = 22;
constexpr std::uint8_t kCtrlW = 23;
constexpr std::uint8_t kCtrlZ = 26;

struct Editing {
  Console& console;
  FontStore& font;
  EditorState& editor;
  GlyphClipboard& clipboard;
  UndoHistory& history;
  // The open undo step is a command's, which ends after the pass that follows the command.
  bool commandStepOpen = false;
};

bool PixelUnderCursor(const Editing& e) {
  return PixelIsOn(e.font, e.editor.currentCode, e.editor.cursorRow, e.editor.cursorColumn);
}

// A stroke of lock painting is one undo step, from its first paint until a pass paints no
// more; the paint on the pass right after a glyph command belongs to the command's step.
void PaintUnderCursor(Editing& e) {
  if (!StepIsOpen(e.history)) BeginStep(e.history, e.font, e.editor.currentCode);
  PaintPixel(e.font, e.editor.currentCode, e.editor.cursorRow, e.editor.cursorColumn,
             e.editor.lockValue);
  RecordChange(e.history, e.font);
  DrawCell(e.console, e.font, e.editor.cursorRow, e.editor.cursorColumn, e.editor.lockValue);
}

void RunPass(Editing& e) {
  DrawStatus(e.console, e.editor);
  MoveMarkers(e.console, e.font, e.editor);
  PlaceCursor(e.console, e.font, e.editor.cursorRow, e.editor.cursorColumn);
  if (e.editor.locked) PaintUnderCursor(e);
  if (e.commandStepOpen || !e.editor.locked) {
    CloseStep(e.history);
    e.commandStepOpen = false;
  }
  if (e.editor.previewShown) {
    DrawPreview(e.console, e.font, e.editor.currentCode);
    PlaceCursor(e.console, e.font, e.editor.cursorRow, e.editor.cursorColumn);
  }
}

// Runs a command that changes the current glyph as one undo step.
template <typename Change>
void ChangeGlyph(Editing& e, Change change) {
  BeginStep(e.history, e.font, e.editor.currentCode);
  change();
  RecordChange(e.history, e.font);
  e.commandStepOpen = true;
}

// An all-glyph rotation is kept by name; the step takes the rows of the current glyph after
// the turn, ready for a paint on the pass that follows.
void RotateEveryGlyph(Editing& e, StepAction rotation) {
  if (rotation == StepAction::RotateAllLeft)
    RotAllLeft(e.font);
  else
    RotAllRight(e.font);
  BeginStep(e.history, e.font, e.editor.currentCode, rotation);
  e.commandStepOpen = true;
}

// Undo and redo show the glyph they changed, or keep the current one after an all-glyph
// rotation, and stop lock painting so that the next pass does not paint over what came back.
Next WalkHistory(Editing& e, const UndoStep* (*walk)(UndoHistory&, FontStore&)) {
  const UndoStep* step = walk(e.history, e.font);
  e.commandStepOpen = false;
  if (step == nullptr) return Next::Pass;
  e.editor.locked = false;
  if (step->action == StepAction::GlyphRows) e.editor.currentCode = step->code;
  return Next::FullRedraw;
}

void TogglePreview(Editing& e) {
  e.editor.previewShown = !e.editor.previewShown;
  if (!e.editor.previewShown) ClearPreview(e.console, e.font);
}

Next SelectCode(Editing& e, std::uint8_t code) {
  e.editor.locked = false;
  e.editor.currentCode = code;
  return Next::FullRedraw;
}

// GLCD mode writes each pixel column as one byte, which holds 8 rows exactly.
void ToggleGlcdMode(Editing& e) {
  if (e.font.height == kPixelsPerByte)
    e.editor.glcdMode = !e.editor.glcdMode;
  else
    StartTone(e.console, 0);
}

Next RunPlainKey(Editing& e, std::uint8_t byte) {
  const std::uint8_t code = e.editor.currentCode;
  switch (byte) {
    case kCtrlA:
      RotateEveryGlyph(e, StepAction::RotateAllLeft);
      return Next::FullRedraw;
    case kCtrlF:
      FontToClipboard(e.font, e.clipboard, code);
      return Next::FullRedraw;
    case kCtrlG:
      ToggleGlcdMode(e);
      return Next::Pass;
    case kCtrlL:
      ChangeGlyph(e, [&] { RotLeft(e.font, code); });
      return Next::FullRedraw;
    case kCtrlR:
      ChangeGlyph(e, [&] { RotRight(e.font, code); });
      return Next::FullRedraw;
    case kCtrlV:
      ChangeGlyph(e, [&] { Paste(e.font, e.clipboard, code); });
      return Next::FullRedraw;
    case kCtrlW:
      ChangeGlyph(e, [&] { SwapWithClipboard(e.font, e.clipboard, code); });
      return Next::FullRedraw;
    case kCtrlZ:
      RotateEveryGlyph(e, StepAction::RotateAllRight);
      return Next::FullRedraw;
    default:
      return SelectCode(e, byte);
  }
}

// Ins: the next plain key names the glyph to copy onto the current one; an extended key
// (Ins again, for one) cancels.
Next RunCopyCommand(Editing& e) {
  ShowCopyPrompt(e.console);
  std::uint8_t source = NextKeyByte(e.console);
  ClearCopyPrompt(e.console);
  if (source == 0) {
    NextKeyByte(e.console);
    return Next::Pass;
  }
  ChangeGlyph(e, [&] { CopyGlyph(e.font, e.editor.currentCode, source); });
  return Next::FullRedraw;
}

void ToggleCursorPixel(Editing& e) {
  EditorState& editor = e.editor;
  bool on = false;
  ChangeGlyph(e, [&] {
    on = TogglePixel(e.font, editor.currentCode, editor.cursorRow, editor.cursorColumn);
  });
  DrawCell(e.console, e.font, editor.cursorRow, editor.cursorColumn, on);
  if (editor.locked) editor.lockValue = on;
}

void SwitchLockPainting(Editing& e) {
  e.editor.locked = !e.editor.locked;
  e.editor.lockValue = PixelUnderCursor(e);
}

void PlaceCursorAt(Editing& e, int row, int column) {
  e.editor.cursorRow = static_cast<std::uint8_t>(row);
  e.editor.cursorColumn = static_cast<std::uint8_t>(column);
}

// The reshaping keys: each changes the current glyph as one step and redraws the grid.
Next RunTransform(Editing& e, void (*transform)(FontStore&, std::uint8_t)) {
  ChangeGlyph(e, [&] { transform(e.font, e.editor.currentCode); });
  return Next::FullRedraw;
}

// The question about a font file changed on disk is drawn over the grid, which comes back whole.
Next SaveFromEditing(Editing& e) {
  const FontFileCheck check = CheckFontFileBeforeSave(e.console, e.font);
  if (check != FontFileCheck::Cancelled) {
    SaveFont(e.font, e.console, e.editor.glcdMode);
    MarkSaved(e.history);
  }
  return check == FontFileCheck::Unchanged ? Next::Pass : Next::FullRedraw;
}

Next RunExtendedKey(Editing& e, std::uint8_t keyCode) {
  EditorState& editor = e.editor;
  const int lastRow = e.font.height;
  const int lastColumn = e.font.width;
  switch (keyCode) {
    case key::kF2:
      return SaveFromEditing(e);
    case key::kF3:
      return Next::Leave;
    case key::kHome:
      PlaceCursorAt(e, 1, 1);
      return Next::Pass;
    case key::kCtrlHome:
      PlaceCursorAt(e, 1, lastColumn);
      return Next::Pass;
    case key::kEnd:
      PlaceCursorAt(e, lastRow, lastColumn);
      return Next::Pass;
    case key::kCtrlEnd:
      PlaceCursorAt(e, lastRow, 1);
      return Next::Pass;
    case key::kUp:
      if (editor.cursorRow > 1) --editor.cursorRow;
      return Next::Pass;
    case key::kDown:
      if (editor.cursorRow < lastRow) ++editor.cursorRow;
      return Next::Pass;
    case key::kLeft:
      if (editor.cursorColumn > 1) --editor.cursorColumn;
      return Next::Pass;
    case key::kRight:
      if (editor.cursorColumn < lastColumn) ++editor.cursorColumn;
      return Next::Pass;
    case key::kPageDown:
      SwitchLockPainting(e);
      return Next::Pass;
    case key::kInsert:
      return RunCopyCommand(e);
    case key::kDelete:
      ToggleCursorPixel(e);
      return Next::Pass;
    case key::kCtrlPageUp:
      return SelectCode(e, static_cast<std::uint8_t>(editor.currentCode + 1));
    case key::kCtrlPageDown:
      return SelectCode(e, static_cast<std::uint8_t>(editor.currentCode - 1));
    case key::kAltU:
      return WalkHistory(e, Undo);
    case key::kAltE:
      return WalkHistory(e, Redo);
    case key::kAltP:
      TogglePreview(e);
      return Next::Pass;
    case key::kAltH:
      return RunTransform(e, SlideLeft);
    case key::kAltJ:
      return RunTransform(e, SlideDown);
    case key::kAltK:
      return RunTransform(e, SlideUp);
    case key::kAltL:
      return RunTransform(e, SlideRight);
    case key::kAltM:
      return RunTransform(e, MirrorGlyph);
    case key::kAltF:
      return RunTransform(e, FlipGlyph);
    case key::kAltI:
      return RunTransform(e, InvertGlyph);
    case key::kAltC:
      return RunTransform(e, ClearGlyph);
    default:
      return Next::Pass;
  }
}

Next RunKey(Editing& e) {
  std::uint8_t byte = NextKeyByte(e.console);
  if (byte != 0) return RunPlainKey(e, byte);
  return RunExtendedKey(e, NextKeyByte(e.console));
}

}  // namespace

void EditLoop(Console& console, FontStore& font, EditorState& editor, GlyphClipboard& clipboard,
              UndoHistory& history, std::uint8_t startCode) {
  const std::uint8_t startColumn = WindowColumn(console);
  const std::uint8_t startRow = WindowRow(console);
  editor.currentCode = startCode;
  editor.cursorRow = editor.cursorColumn = 1;
  editor.markerRow = editor.markerColumn = 1;

  Editing e{console, font, editor, clipboard, history};
  Next next = Next::FullRedraw;
  while (next != Next::Leave) {
    if (next == Next::FullRedraw) DrawGrid(console, font, editor.currentCode);
    RunPass(e);
    next = RunKey(e);
  }
  MoveCursor(console, startColumn, startRow);
}

}  // namespace kestrova
