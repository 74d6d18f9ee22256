#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The part of fileName before its first "." ("font" when that part is empty), then ".inc".
std::string IncludeFileName(std::string_view fileName);

}  // namespace kestrova
