#pragma once

#include <span>
#include <string_view>

namespace kestrova {

// The usage of the conversion mode, as --help and a usage mistake show it.
extern const std::string_view kConvertUsage;

// kestrova --convert INPUT OUTPUT [options]: `arguments` are the words after "--convert".
// Returns the exit code: 0 when the output is written, 1 for any refusal, which writes one line
// to standard error (and the usage after a usage mistake).
int RunConvert(std::span<const std::string_view> arguments);

}  // namespace kestrova
