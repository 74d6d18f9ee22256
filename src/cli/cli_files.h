#pragma once

#include <cstddef>
#include <functional>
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

// Reads the first `keep` bytes of the file, or of standard input for "-", into `start`, and
// learns its whole `size` without holding more: a regular file's from the file system, without
// reading on; a pipe's by reading on and only counting, to at most `pipeLimit` bytes. False with
// `error` saying why (without the file's name).
bool ReadInputStart(const std::string& name, std::size_t keep, std::size_t pipeLimit,
                    std::string& start, std::size_t& size, std::string& error);

// Reads at most `maxBytes` of a regular file from byte `offset` on, without reading what lies
// before. False with `error` saying why, also when the file is standard input or a pipe, whose
// bytes cannot be read again.
bool ReadInputAt(const std::string& name, std::size_t offset, std::size_t maxBytes,
                 std::string& bytes, std::string& error);

// Reads the file, or standard input for "-", a chunk at a time as it comes, handing each chunk
// to `take` until the input ends or `take` returns false because it needs no more; only one
// chunk is held at a time. False with `error` when the file cannot be read.
bool ReadInputChunks(const std::string& name,
                     const std::function<bool(std::string_view chunk)>& take, std::string& error);

// Writes `bytes` to standard output for "-", else to a new file in the target's directory that
// is renamed over the target once it is complete, so that a failure leaves no output file and
// an existing target as it was. A symbolic link stays: the file it leads to is the target. A
// device, FIFO or socket is written to as it is, never replaced; a directory is refused. False
// with `error` saying why.
bool WriteOutputFile(const std::string& name, std::string_view bytes, std::string& error);

// The same as it is made, piece by piece: the output opened (for a file, the new file beside
// the target), written to, and closed, which renames it over the target when it is `complete`
// and otherwise removes it. Each false with `error` saying why.
struct OutputFile {
  std::string name;       // the target, at the end of any links
  std::string temporary;  // the new file; none for standard output, a device or a FIFO
  int fd = -1;
};
bool OpenOutputFile(const std::string& name, OutputFile& file, std::string& error);
bool WriteToOutputFile(OutputFile& file, std::string_view bytes, std::string& error);
bool CloseOutputFile(OutputFile& file, bool complete, std::string& error);

}  // namespace kestrova
