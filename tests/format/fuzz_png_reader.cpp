// Any bytes as a PNG, as they are (first byte even) or built into a sheet-sized PNG with right
// CRCs and compressed image data, so that libFuzzer gets past the checksums and the size to the
// palettes, transparency, interlacing and pixels. A sheet read is well formed and writes back to
// itself; anything else is one line of refusal.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "format/png_format.h"
#include "format/shared_library.h"
#include "fuzz_checks.h"

namespace {

using kestrova::ReadResult;
using kestrova::fuzz::Check;

void CheckRead(const ReadResult& read, int cellWidth) {
  if (!read.Ok()) {
    kestrova::fuzz::CheckRefusal(read);
    return;
  }
  Check(read.font.width == cellWidth && read.font.glyphs.size() == 256);
  Check(read.font.height >= 1 && read.font.height <= kestrova::kMaxPngCellHeight);
  kestrova::fuzz::CheckGlyphSizes(read.font);
  kestrova::PngResult png = kestrova::FormatPng(read.font, 1);
  Check(png.Ok());
  ReadResult again = kestrova::ParsePng(png.bytes, cellWidth);
  Check(again.Ok() && again.font.height == read.font.height &&
        again.font.glyphs == read.font.glyphs);
}

// Colour types with the bit depths PNG allows for each.
constexpr struct {
  std::uint8_t colourType;
  std::uint8_t bitDepth;
} kPixelFormats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                     {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

constexpr const char* kAncillaryTypes[] = {"PLTE", "tRNS", "gAMA", "sBIT", "bKGD",
                                           "iCCP", "zTXt", "sRGB", "cHRM", "sPLT"};

struct Zlib {
  decltype(::crc32)* crc32;
  decltype(::compress)* compress;
};

Zlib LoadZlib() {
  std::string error;
  const kestrova::SharedLibrary& zlib = kestrova::OpenSharedLibrary("libz.so.1");
  Zlib functions{kestrova::LibraryFunction<decltype(::crc32)>(zlib, "crc32", error),
                 kestrova::LibraryFunction<decltype(::compress)>(zlib, "compress", error)};
  Check(error.empty());
  return functions;
}

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void AppendChunk(std::string& png, const std::string& type, const std::string& payload) {
  static const Zlib zlib = LoadZlib();
  AppendBigEndian32(png, static_cast<std::uint32_t>(payload.size()));
  std::string typed = type + payload;
  png += typed;
  AppendBigEndian32(png, static_cast<std::uint32_t>(zlib.crc32(
                             0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

std::string Compressed(const std::string& bytes) {
  static const Zlib zlib = LoadZlib();
  std::string compressed(bytes.size() + bytes.size() / 100 + 64, '\0');
  uLongf length = compressed.size();
  Check(zlib.compress(reinterpret_cast<Bytef*>(compressed.data()), &length,
                      reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) == Z_OK);
  compressed.resize(length);
  return compressed;
}

std::uint8_t Take(std::string_view& input) {
  if (input.empty()) return 0;
  auto byte = static_cast<std::uint8_t>(input[0]);
  input.remove_prefix(1);
  return byte;
}

// A PNG built around the input: a header sized for a sheet of cells `cellWidth` wide, the rest
// of it chosen by the input's first bytes, a few
// ancillary chunks, and the rest as the image data (filter bytes and pixels), made up to the
// size the header asks for unless the input says otherwise.
std::string AssemblePng(std::string_view input, int cellWidth) {
  int scale = 1 + Take(input) % 3;
  int cellHeight = 1 + Take(input) % kestrova::kMaxGlyphSide;
  auto format = kPixelFormats[Take(input) % std::size(kPixelFormats)];
  std::uint8_t options = Take(input);
  std::uint32_t width = 16 * static_cast<std::uint32_t>(cellWidth * scale);
  std::uint32_t height = 16 * cellHeight * scale;
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  header += {static_cast<char>(format.bitDepth), static_cast<char>(format.colourType), 0, 0,
             static_cast<char>(options & 1)};
  std::string png = "\x89PNG\r\n\x1A\n";
  AppendChunk(png, "IHDR", header);
  for (int chunks = options >> 1 & 3; chunks > 0 && input.size() >= 2; --chunks) {
    const char* type = kAncillaryTypes[Take(input) % std::size(kAncillaryTypes)];
    std::string payload(input.substr(0, Take(input)));
    input.remove_prefix(payload.size());
    AppendChunk(png, type, payload);
  }
  static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  std::size_t rowBytes = (width * kChannels[format.colourType] * format.bitDepth + 7) / 8;
  std::string pixels(input);
  if ((options & 8) == 0) pixels.resize((1 + rowBytes) * height + height, '\0');
  AppendChunk(png, "IDAT", Compressed(pixels));
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace

// The first byte chooses the cell width (1 to 32) and whether the PNG is built.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  int cellWidth = 1 + (data[0] >> 1) % kestrova::kMaxGlyphSide;
  if ((data[0] & 1) == 0)
    CheckRead(kestrova::ParsePng(bytes, cellWidth), cellWidth);
  else
    CheckRead(kestrova::ParsePng(AssemblePng(bytes, cellWidth), cellWidth), cellWidth);
  return 0;
}
