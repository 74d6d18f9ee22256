#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

// Unsaved glyphs kept when the editor is ended by a hang-up or a termination request: a raw
// font of the same height beside the font file, which can be opened or copied over the font.

// The name of attempt `attempt`: "x.fon.save", then "x.fon.save.1", "x.fon.save.2", ..., each
// followed by `nameEnding` (for a file that is opened by its ending: "x" and ".psf" give
// "x.save.psf", "x.save.1.psf", ...). When that is longer than a directory entry may be
// (`longestName` bytes), the font's name is cut short before ".save", never inside a UTF-8
// character.
std::string RescueFileName(std::string_view fontFileName, int attempt,
                           std::size_t longestName = NAME_MAX, std::string_view nameEnding = {});

struct RescueResult {
  std::string fileName;    // empty when nothing could be written
  int error = 0;           // errno of the failure
  bool shortened = false;  // the font's name was cut short to make the rescue's
};

// Writes `glyphs` under the first rescue name that is free. The bytes go to a file without a
// name in the same directory first, which is then given the final name without ever replacing
// a file; a failure (read-only directory, full disk) leaves no file behind. The font file and
// its include are never touched.
RescueResult WriteRescueFile(std::string_view fontFileName, std::span<const std::uint8_t> glyphs,
                             std::string_view nameEnding = {});

// The two ways WriteRescueFile takes, on their own: the file without a name, and, where the
// file system cannot make one, a file under a short temporary name that is renamed.
enum class RescueWay { UnnamedFile, TemporaryName };
RescueResult WriteRescueFileBy(RescueWay way, std::string_view fontFileName,
                               std::span<const std::uint8_t> glyphs,
                               std::string_view nameEnding = {});

}  // namespace kestrova
