#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// The most an input may hold. Every font a converter takes is far smaller; the cap keeps a
// device or an endless pipe from filling memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{3} << 20;

// How a file is named in messages: "-" is standard input or output.
std::string InputLabel(std::string_view name);
std::string OutputLabel(std::string_view name);

// Reads the whole file, or standard input for "-": a regular file or a pipe, at most
// `maxBytes`. False with `error` saying why (without the file's name).
bool ReadInputFile(const std::string& name, std::string& bytes, std::string& error,
                   std::size_t maxBytes = kMaxInputBytes);

// Writes `bytes` to standard output for "-", else to a new file in the target's directory that
// is renamed over the target once it is complete, so that a failure leaves no output file and
// an existing target as it was. A symbolic link stays: the file it leads to is the target. A
// device, FIFO or socket is written to as it is, never replaced; a directory is refused. False
// with `error` saying why.
bool WriteOutputFile(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace kestrova
