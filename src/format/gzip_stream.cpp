#include "format/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "format/shared_library.h"

namespace kestrova {
namespace {

// The part of zlib this file uses, looked up when a gzip stream is first met.
struct Zlib {
  decltype(::inflateInit2_)* inflateStart = nullptr;
  decltype(::inflate)* inflate = nullptr;
  decltype(::inflateReset)* inflateReset = nullptr;
  decltype(::inflateEnd)* inflateEnd = nullptr;
  decltype(::deflateInit2_)* deflateStart = nullptr;
  decltype(::deflateBound)* deflateBound = nullptr;
  decltype(::deflate)* deflate = nullptr;
  decltype(::deflateEnd)* deflateEnd = nullptr;
  std::string error;
};

Zlib LoadZlib() {
  Zlib zlib;
  const SharedLibrary& library = OpenSharedLibrary("libz.so.1");
  std::string& error = zlib.error;
  zlib.inflateStart = LibraryFunction<decltype(::inflateInit2_)>(library, "inflateInit2_", error);
  zlib.inflate = LibraryFunction<decltype(::inflate)>(library, "inflate", error);
  zlib.inflateReset = LibraryFunction<decltype(::inflateReset)>(library, "inflateReset", error);
  zlib.inflateEnd = LibraryFunction<decltype(::inflateEnd)>(library, "inflateEnd", error);
  zlib.deflateStart = LibraryFunction<decltype(::deflateInit2_)>(library, "deflateInit2_", error);
  zlib.deflateBound = LibraryFunction<decltype(::deflateBound)>(library, "deflateBound", error);
  zlib.deflate = LibraryFunction<decltype(::deflate)>(library, "deflate", error);
  zlib.deflateEnd = LibraryFunction<decltype(::deflateEnd)>(library, "deflateEnd", error);
  return zlib;
}

const Zlib& LoadedZlib() {
  static const Zlib zlib = LoadZlib();
  return zlib;
}

constexpr int kGzipWindowBits = 15 + 16;  // the largest window, with a gzip header and trailer

std::string ZlibMessage(const z_stream& stream, const char* otherwise) {
  return stream.msg != nullptr ? stream.msg : otherwise;
}

// Inflates the whole stream, member after member: `keep` bytes from byte `from` on into `room`,
// the others through a scratch buffer that is written over. Returns the byte count, which is more
// than `limit` when the stream inflates past it, or sets `error`.
std::size_t InflateInto(const Zlib& zlib, std::string_view compressed, char* room, std::size_t keep,
                        std::size_t from, std::size_t limit, std::string& error) {
  z_stream stream{};
  if (zlib.inflateStart(&stream, kGzipWindowBits, ZLIB_VERSION, sizeof stream) != Z_OK) {
    error = "zlib cannot start inflating: " + ZlibMessage(stream, "out of memory");
    return 0;
  }
  std::array<char, 1 << 16> scratch;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::size_t total = 0;
  bool roomGiven = false;
  // The scratch buffer before `from` stops exactly there, so that the room starts at that byte.
  auto nextOutput = [&] {
    if (total >= from && !roomGiven && keep > 0) {
      roomGiven = true;
      stream.next_out = reinterpret_cast<Bytef*>(room);
      stream.avail_out = static_cast<uInt>(keep);
      return;
    }
    std::size_t length = total < from ? std::min(scratch.size(), from - total) : scratch.size();
    stream.next_out = reinterpret_cast<Bytef*>(scratch.data());
    stream.avail_out = static_cast<uInt>(length);
  };
  auto offset = [&] { return std::to_string(compressed.size() - stream.avail_in); };
  nextOutput();
  while (error.empty()) {
    if (stream.avail_out == 0) nextOutput();
    uInt roomBefore = stream.avail_out;
    int status = zlib.inflate(&stream, Z_NO_FLUSH);
    total += roomBefore - stream.avail_out;
    if (total > limit) {
      error =
          "gzip data inflates to more than " + std::to_string(limit) + " bytes, more than any font";
    } else if (status == Z_STREAM_END) {
      std::string_view rest = compressed.substr(compressed.size() - stream.avail_in);
      if (rest.empty()) break;
      if (!IsGzip(rest))
        error = "unexpected bytes after the gzip data at byte " + offset();
      else
        zlib.inflateReset(&stream);
    } else if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      error = "gzip data ends early at byte " + offset();
    } else if (status != Z_OK) {
      error = "corrupt gzip data at byte " + offset() + ": " + ZlibMessage(stream, "zlib error");
    }
  }
  zlib.inflateEnd(&stream);
  return total;
}

}  // namespace

bool IsGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

GzipResult InflateGzip(std::string_view compressed, std::size_t limit, std::size_t keep,
                       std::size_t from) {
  GzipResult result;
  const Zlib& zlib = LoadedZlib();
  if (!zlib.error.empty()) {
    result.error = zlib.error;
  } else if (!IsGzip(compressed)) {
    result.error = "not gzip data: wrong magic at byte 0";
  } else if (compressed.size() > UINT_MAX) {
    result.error = "gzip data of " + std::to_string(compressed.size()) + " bytes is too large";
  } else {
    // Room for what is kept, and no more than one byte past the limit, which tells a stream
    // over it. Its pages are backed only as they are written, so a stream costs what it keeps
    // at most, in one pass.
    limit = std::min<std::size_t>(limit, UINT_MAX - 1);
    keep = std::min(keep, limit + 1);
    std::unique_ptr<char[]> room(new char[keep]);
    std::size_t size = InflateInto(zlib, compressed, room.get(), keep, from, limit, result.error);
    if (result.error.empty()) {
      result.bytes.assign(room.get(), size > from ? std::min(size - from, keep) : 0);
      result.inflatedSize = size;
    }
  }
  if (!result.error.empty()) result.bytes.clear();
  return result;
}

GzipResult DeflateGzip(std::string_view bytes) {
  GzipResult result;
  const Zlib& zlib = LoadedZlib();
  if (!zlib.error.empty()) {
    result.error = zlib.error;
    return result;
  }
  if (bytes.size() > UINT_MAX / 2) {
    result.error = std::to_string(bytes.size()) + " bytes are too many to compress";
    return result;
  }
  z_stream stream{};
  if (zlib.deflateStart(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                        Z_DEFAULT_STRATEGY, ZLIB_VERSION, sizeof stream) != Z_OK) {
    result.error = "zlib cannot start compressing: " + ZlibMessage(stream, "out of memory");
    return result;
  }
  result.bytes.resize(zlib.deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(result.bytes.data());
  stream.avail_out = static_cast<uInt>(result.bytes.size());
  // deflateBound leaves room for everything, so one call finishes the stream.
  if (zlib.deflate(&stream, Z_FINISH) == Z_STREAM_END) {
    result.bytes.resize(stream.total_out);
  } else {
    result.error = "zlib cannot compress: " + ZlibMessage(stream, "zlib error");
    result.bytes.clear();
  }
  zlib.deflateEnd(&stream);
  return result;
}

}  // namespace kestrova
