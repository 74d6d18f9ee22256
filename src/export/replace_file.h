#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Gives `name` the contents `bytes` as a new file: they are written to a temporary file beside
// it, synced, given the old file's permissions (and owner, where allowed), and renamed over it,
// so that at every instant the name holds either the old file whole or the new one whole. A
// failure (a full disk, a directory that takes no new file) removes the temporary file, leaves
// the old one as it was and ends through FailInOut. Returns the new file's descriptor, open for
// reading and writing.
int ReplaceFileWith(const std::string& name, std::string_view bytes);

}  // namespace kestrova
