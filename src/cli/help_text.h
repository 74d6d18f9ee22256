#pragma once

#include <string_view>

namespace kestrova {

// What --help prints: every mode, the editor's keys and the converter's formats.
extern const std::string_view kHelpText;

}  // namespace kestrova
