#pragma once

#include <string_view>

#include "console/console.h"
#include "font/font_store.h"

namespace kestrova {

inline constexpr std::string_view kOverwriteQuestion =
    "Font file changed on disk. Overwrite? (y/N) ";

enum class FontFileCheck { Unchanged, Overwrite, Cancelled };

// Before every save: another program may have replaced, removed or rewritten the font file
// since we last read or wrote it, and a save would then silently undo its work or go to a file
// that no longer has a name. Then the save question's line asks whether to overwrite. "y" opens
// the name again, creating the file when it is gone, so that the save goes there; any other key
// cancels the save. The line is blanked again after the answer. Nothing is shown and nothing
// is touched while the file is as we left it.
FontFileCheck CheckFontFileBeforeSave(Console& console, FontStore& font);

}  // namespace kestrova
