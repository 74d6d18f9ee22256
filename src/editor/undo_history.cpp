/*
 * Keeps undo steps in a ring, each holding one glyph's rows before and after a change, with
 * `position` splitting done steps from undone ones. BeginStep opens a step and RecordChange
 * refreshes its after rows while it stays open. Undo and Redo move the position and write rows
 * back. Each change takes a fresh serial, so the serial at the position, compared with the one
 * saved, tells whether the font matches the disk.
 */
#include "editor/undo_history.h"

#include <algorithm>

namespace kestrova {

namespace {

// Logical index 0 is the oldest step: with oldest 1020, index 5 lands on ring slot (1020 + 5) %
// 1024 = 1.
UndoStep& StepAt(UndoHistory& history, int index) {
  return history.steps[static_cast<std::size_t>((history.oldest + index) % kUndoDepth)];
}

const UndoStep& StepAt(const UndoHistory& history, int index) {
  return history.steps[static_cast<std::size_t>((history.oldest + index) % kUndoDepth)];
}

// Copies the glyph's current bytes into the start of `rows`; bytes past the glyph's size keep
// whatever they held.
void TakeRows(const FontStore& font, std::uint8_t code,
              std::array<std::uint8_t, kMaxGlyphBytes>& rows) {
  std::ranges::copy(CurrentGlyph(font, code), rows.begin());
}

// Only the glyph's current size is copied back, so the unused tail of the array is never read.
void PutRows(FontStore& font, std::uint8_t code,
             const std::array<std::uint8_t, kMaxGlyphBytes>& rows) {
  auto glyph = CurrentGlyph(font, code);
  std::copy_n(rows.begin(), glyph.size(), glyph.begin());
}

// The dropped step's serial becomes the base, so position 0 still names the font the oldest kept
// step started from.
void DropOldestStep(UndoHistory& history) {
  history.baseSerial = StepAt(history, 0).serial;
  history.oldest = (history.oldest + 1) % kUndoDepth;
  --history.count;
  --history.position;
}

// At position 0 no done step remains, so the font is the one before the oldest kept step.
std::uint64_t CurrentSerial(const UndoHistory& history) {
  return history.position == 0 ? history.baseSerial : StepAt(history, history.position - 1).serial;
}

}  // namespace

void ResetHistory(UndoHistory& history) {
  history.oldest = history.count = history.position = 0;
  history.open = false;
  history.lastSerial = history.baseSerial = history.savedSerial = 0;
}

void CloseStep(UndoHistory& history) { history.open = false; }

bool StepIsOpen(const UndoHistory& history) { return history.open; }

void BeginStep(UndoHistory& history, const FontStore& font, std::uint8_t code, StepAction action) {
  // Cutting count back to position discards the undone steps, so a new change ends the redo chain.
  history.count = history.position;
  // A full ring drops its oldest step; position is 1024 here, so it stays above zero.
  if (history.count == kUndoDepth) DropOldestStep(history);
  UndoStep& step = StepAt(history, history.count);
  step.serial = ++history.lastSerial;
  step.action = action;
  step.code = code;
  // Before and after start equal; RecordChange refreshes after as the change goes on.
  TakeRows(font, code, step.before);
  TakeRows(font, code, step.after);
  ++history.count;
  ++history.position;
  history.open = true;
}

// Every change names a new font, also one that only adds to the open step: a save in the
// middle of a stroke must not count the rest of the stroke as saved.
void RecordChange(UndoHistory& history, const FontStore& font) {
  // The open step is the one just below position, where BeginStep left it.
  UndoStep& step = StepAt(history, history.position - 1);
  TakeRows(font, step.code, step.after);
  step.serial = ++history.lastSerial;
}

const UndoStep* Undo(UndoHistory& history, FontStore& font) {
  CloseStep(history);
  if (history.position == 0) return nullptr;
  const UndoStep& step = StepAt(history, history.position - 1);
  PutRows(font, step.code, step.before);
  // The rows were taken after the turn, so they go back before the turn is reversed; Redo turns
  // first and then puts its rows.
  if (step.action == StepAction::RotateAllLeft) RotAllRight(font);
  if (step.action == StepAction::RotateAllRight) RotAllLeft(font);
  font.modified = true;
  --history.position;
  return &step;
}

const UndoStep* Redo(UndoHistory& history, FontStore& font) {
  CloseStep(history);
  if (history.position == history.count) return nullptr;
  const UndoStep& step = StepAt(history, history.position);
  if (step.action == StepAction::RotateAllLeft) RotAllLeft(font);
  if (step.action == StepAction::RotateAllRight) RotAllRight(font);
  PutRows(font, step.code, step.after);
  font.modified = true;
  ++history.position;
  return &step;
}

// Undoing past this serial and redoing back to it reports the saved state again.
void MarkSaved(UndoHistory& history) { history.savedSerial = CurrentSerial(history); }

bool AtSavedState(const UndoHistory& history) {
  return CurrentSerial(history) == history.savedSerial;
}

bool NeedsSaveQuestion(const FontStore& font, const UndoHistory& history) {
  // `modified` alone is not enough: undoing back to the saved serial leaves it set while the font
  // matches the disk.
  return font.modified && !AtSavedState(history);
}

}  // namespace kestrova
