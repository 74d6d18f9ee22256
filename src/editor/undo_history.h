#pragma once

#include <array>
#include <cstdint>

#include "font/font_store.h"
#include "glyph/glyph_ops.h"

namespace kestrova {

// The most steps kept; the oldest is dropped to make room for a new one.
inline constexpr int kUndoDepth = 1024;

// What a step did besides changing the rows of its glyph. The all-glyph rotations are exact
// inverses of each other, so they are kept by name instead of by the 256 glyphs they turn.
enum class StepAction : std::uint8_t { GlyphRows, RotateAllLeft, RotateAllRight };

// One undoable change. Its glyph's bytes are kept as they were before the change and after
// it; after an all-glyph rotation they are those of the glyph that was
// on the grid, taken after the turn, so that a paint that followed the turn is kept too.
struct UndoStep {
  std::uint64_t serial;  // names the font as this step leaves it
  StepAction action;
  std::uint8_t code;
  std::array<std::uint8_t, kMaxGlyphBytes> before;
  std::array<std::uint8_t, kMaxGlyphBytes> after;
};

// The steps in a ring of fixed size: memory stays at kUndoDepth steps of the largest glyph
// (about 272 KiB) however long the run. A step is written whole before it is read, so the ring
// is left uninitialised: memory that no step has used yet costs nothing.
// Steps below `position` are done and can be undone; those from it on were undone and can be
// redone until a new change drops them. The newest step stays open while a command or a
// lock-painting stroke may still add to it.
struct UndoHistory {
  std::array<UndoStep, kUndoDepth> steps;
  int oldest = 0;  // ring index of the oldest step kept
  int count = 0;
  int position = 0;
  bool open = false;
  std::uint64_t lastSerial = 0;
  std::uint64_t baseSerial = 0;   // names the font before the oldest step kept
  std::uint64_t savedSerial = 0;  // names the font as it was last loaded or saved
};

// Empty history; the font as it is now counts as saved.
void ResetHistory(UndoHistory& history);

// Ends the open step, if any: what changes next is a new step.
void CloseStep(UndoHistory& history);
bool StepIsOpen(const UndoHistory& history);

// Starts a new open step for the glyph of `code`, taking its rows as they are now. Ends the
// open step and drops the steps that were undone.
void BeginStep(UndoHistory& history, const FontStore& font, std::uint8_t code,
               StepAction action = StepAction::GlyphRows);

// Takes the rows of the open step's glyph as they are now, after a change.
void RecordChange(UndoHistory& history, const FontStore& font);

// Ends the open step and takes back the newest step done, or gives back the oldest step
// undone. Both set `modified` and return the step, or nothing when there is none.
const UndoStep* Undo(UndoHistory& history, FontStore& font);
const UndoStep* Redo(UndoHistory& history, FontStore& font);

// The font now is the one on disk.
void MarkSaved(UndoHistory& history);

// Whether undo and redo have brought the font back to exactly what was last loaded or saved.
bool AtSavedState(const UndoHistory& history);

// Whether leaving must ask to save: the font changed and is not back where it was saved.
bool NeedsSaveQuestion(const FontStore& font, const UndoHistory& history);

}  // namespace kestrova
