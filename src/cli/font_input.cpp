/*
 * Reads a font file in a given format and fits it to the editor's shape, using the format's own
 * bounded reader where it has one and otherwise the whole input, capped at the format's
 * maxInputBytes.
 */
#include "cli/font_input.h"

#include <cstdio>
#include <utility>

#include "cli/cli_files.h"
#include "format/editor_font.h"

namespace kestrova {

namespace {

ReadResult ReadWholeInput(const std::string& name, const FontFormat& format,
                          const ConvertOptions& options) {
  ReadResult result;
  // Formats without a reader, such as the write-only C and GFX entries, are refused here before
  // any input is opened.
  if (format.read == nullptr) {
    result.error = std::string(format.name) + " can be written but not read";
    return result;
  }
  std::string bytes;
  if (!ReadInputFile(name, bytes, result.error, format.maxInputBytes)) return result;
  return format.read(bytes, options);
}

}  // namespace

ReadResult ReadEditorFont(const std::string& name, const FontFormat& format,
                          const ConvertOptions& options) {
  ReadResult read = format.readInput != nullptr ? format.readInput(name, options)
                                                : ReadWholeInput(name, format, options);
  if (!read.Ok()) return read;
  ReadResult fitted = FitToEditorFont(std::move(read.font), options.pad);
  if (!fitted.Ok()) return fitted;
  const std::string label = InputLabel(name);
  // Notices are printed only once fitting has succeeded, so a failure shows just its error; the
  // reader's notices come before the fitter's.
  for (const std::vector<std::string>* notices : {&read.notices, &fitted.notices})
    for (const std::string& notice : *notices)
      std::fprintf(stderr, "kestrova: %s: %s\n", label.c_str(), notice.c_str());
  return fitted;
}

}  // namespace kestrova
