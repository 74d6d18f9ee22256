#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// Bytes that went through zlib, or one line saying why they could not.
struct GzipResult {
  std::string bytes;
  std::string error;
  std::size_t inflatedSize = 0;  // all that the stream inflated to, kept or not

  bool Ok() const { return error.empty(); }
};

// No font comes near this once inflated (the largest console fonts are tens of kilobytes, and
// the largest PSF whose header is accepted holds half a megabyte of glyphs), so a stream that
// inflates past it is a bomb or not a font.
inline constexpr std::size_t kMaxInflatedBytes = std::size_t{1} << 20;

// Whether the bytes start with gzip's magic number.
bool IsGzip(std::string_view bytes);

// Inflates a gzip stream (concatenated members too, as gzip -d does), keeping `keep` bytes from
// inflated byte `from` on (its first ones by default) and only counting the others, so that it
// costs no more memory than it keeps. A stream that inflates to more than `limit` bytes is
// refused, and so is a corrupt or truncated one; the error names the compressed byte offset where
// zlib gave up. zlib is opened at first use.
GzipResult InflateGzip(std::string_view compressed, std::size_t limit = kMaxInflatedBytes,
                       std::size_t keep = SIZE_MAX, std::size_t from = 0);

// Compresses the bytes as one gzip member at zlib's best compression, for .gz output that
// gzip and the console tools read.
GzipResult DeflateGzip(std::string_view bytes);

}  // namespace kestrova
