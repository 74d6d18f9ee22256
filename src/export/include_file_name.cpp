/*
 * Derives the assembler include file's name from the font file's name.
 */
#include "export/include_file_name.h"

namespace kestrova {

std::string IncludeFileName(std::string_view fileName) {
  std::string_view stem = fileName.substr(0, fileName.find('.'));
  return std::string(stem.empty() ? "font" : stem) + ".inc";
}

}  // namespace kestrova
