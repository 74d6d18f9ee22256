// Hostile PSF, gzip and PNG input: each is refused with one line that says what is wrong and
// where, and no font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "format/gzip_stream.h"
#include "format/png_format.h"
#include "format/psf_format.h"
#include "format/shared_library.h"
#include "psf_png_support.h"

namespace kestrova {
namespace {

// A well-formed PSF2 font of 256 glyphs, 8 wide and 16 tall, which most PSF cases spoil in one
// field or cut short. The cut messages imply a 32-byte header before the 4096 glyph bytes: 4128 -
// 256 x 16 = 32.
std::string Psf2() { return FormatPsf(EveryByteFont(16), CodePage::Cp437); }

// Wraps the bytes in a gzip stream, so the PSF reader must inflate them first; its messages then
// end with "of the inflated data".
std::string Gzipped(const std::string& bytes) { return DeflateGzip(bytes).bytes; }

// A well-formed PNG sheet of the same 256 glyphs, written at scale 1.
std::string Png() { return FormatPng(EveryByteFont(16), 1).bytes; }

// Overwrites four bytes from offset at, lowest byte first, so 0xFFFFFFFF at 16 makes bytes 16 to
// 19 all 0xFF. The string comes by value, so each case edits its own copy.
std::string WithLittleEndian32(std::string bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// Inverts every bit of one byte, so that byte differs from before whatever it held.
std::string WithByteFlipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(~bytes[at]);
  return bytes;
}

// A PNG whose header claims another size (and pixel format), with the header's CRC made right
// again so that only what it claims is wrong.
std::string PngClaiming(std::uint32_t width, std::uint32_t height, char bitDepth = 1,
                        char colourType = 0) {
  // Starts from a valid sheet, so the header's claims are the only thing wrong.
  std::string png = Png();
  for (int i = 0; i < 4; ++i) {
    // Width goes to bytes 16 to 19 and height to 20 to 23, most significant byte first, as the PNG
    // header chunk stores them.
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // Bit depth and colour type follow at bytes 24 and 25.
  png[24] = bitDepth;
  png[25] = colourType;
  std::string error;
  // crc32 is looked up by name in the shared zlib library and called through the returned
  // function.
  auto crc32 = LibraryFunction<decltype(::crc32)>(OpenSharedLibrary("libz.so.1"), "crc32", error);
  // The CRC covers 17 bytes from offset 12: the four-byte chunk type and the header's 13 data
  // bytes. A change to any of bytes 12 to 28 therefore needs a new CRC.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  // Stored at bytes 29 to 32, right after the header data, most significant byte first.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// Glyphs 7 pixels wide give a sheet of 16 x 7 = 112 by 16 x 16 = 256 pixels. That width is not 16
// cells of 8 pixels at any whole scale (128, 256, ...).
std::string PngOfSevenWideCells() {
  BitmapFont font = EveryByteFont(16);
  font.width = 7;
  return FormatPng(font, 1).bytes;
}

// One case: the reader to call, a function that builds the hostile bytes when the test runs, and
// text the error must contain.
struct BadInput {
  const char* name;
  std::function<ReadResult(std::string_view)> parse;
  std::function<std::string()> bytes;
  const char* expected;  // a part of the message
};

// Plain functions of one signature, so either reader fits a BadInput's parse field.
ReadResult Psf(std::string_view bytes) { return ParsePsf(bytes); }
ReadResult PngRead(std::string_view bytes) { return ParsePng(bytes); }

// The sizes in the messages follow from the shapes. A PSF1 of 512 glyphs of 16 bytes needs 4 +
// 8192 = 8196 bytes but has 4 + 99 = 103. A PSF2 count of 4294967295 needs 32 + 16 x 4294967295 =
// 68719476752. Width 9 makes each row two bytes, so glyph size 16 mismatches 2 x 16 = 32. The bomb
// inflates to 64 MiB + 1 = 67108865 bytes, one past the limit. 8192 x 32768 pixels of colour type
// 6 (four samples) at 2 bytes a sample hold 2 GiB.
const BadInput kBadInputs[] = {
    {"empty PSF", Psf, [] { return std::string(); }, "not a PSF font: wrong magic at byte 0"},
    {"wrong magic", Psf, [] { return std::string("\x72\xB5\x4A\x87rest", 8); },
     "not a PSF font: wrong magic at byte 0"},
    {"PSF2 header cut", Psf, [] { return Psf2().substr(0, 20); },
     "ends at byte 20, inside the PSF2 header"},
    {"PSF2 glyphs cut", Psf, [] { return Psf2().substr(0, 1000); },
     "ends at byte 1000 where its 256 glyphs of 16 bytes need 4128"},
    {"PSF1 glyphs cut", Psf,
     [] { return std::string("\x36\x04\x01\x10", 4) + std::string(99, 'x'); },
     "ends at byte 103 where its 512 glyphs of 16 bytes need 8196"},
    {"PSF1 height 0", Psf, [] { return std::string("\x36\x04\x00\x00", 4); },
     "PSF1 glyph height 0 at byte 3"},
    {"PSF2 version", Psf, [] { return WithLittleEndian32(Psf2(), 4, 1); },
     "PSF2 version 1 at byte 4 is not 0"},
    {"PSF2 absurd count", Psf, [] { return WithLittleEndian32(Psf2(), 16, 0xFFFFFFFF); },
     "ends at byte 4891 where its 4294967295 glyphs of 16 bytes need 68719476752"},
    {"PSF2 no glyphs", Psf, [] { return WithLittleEndian32(Psf2(), 16, 0); },
     "PSF2 glyph count 0 at byte 16 is out of range (1 to 4294967295)"},
    {"PSF2 glyph size of another width", Psf, [] { return WithLittleEndian32(Psf2(), 28, 9); },
     "PSF2 glyph size 16 at byte 20 does not match its width and height (32 bytes)"},
    {"PSF2 absurd header size", Psf, [] { return WithLittleEndian32(Psf2(), 8, 0xFFFFFF00); },
     "PSF2 header size 4294967040 at byte 8 is out of range"},
    {"PSF2 absurd height", Psf, [] { return WithLittleEndian32(Psf2(), 24, 100000); },
     "PSF2 height 100000 at byte 24 is out of range (1 to 128)"},
    {"PSF2 absurd width", Psf, [] { return WithLittleEndian32(Psf2(), 28, 0); },
     "PSF2 width 0 at byte 28 is out of range (1 to 64)"},
    {"PSF2 glyph size", Psf, [] { return WithLittleEndian32(Psf2(), 20, 17); },
     "PSF2 glyph size 17 at byte 20 does not match its width and height (16 bytes)"},
    {"gzip of a cut PSF", Psf, [] { return Gzipped(Psf2().substr(0, 1000)); },
     "ends at byte 1000 where its 256 glyphs of 16 bytes need 4128 of the inflated data"},
    {"gzip of no PSF", Psf, [] { return Gzipped("hello"); },
     "not a PSF font: wrong magic at byte 0 of the inflated data"},
    {"corrupt gzip", Psf, [] { return WithByteFlipped(Gzipped(Psf2()), 40); },
     "corrupt gzip data at byte "},
    {"gzip checksum", Psf,
     [] {
       std::string gz = Gzipped(Psf2());
       // Six bytes from the end lies inside the four-byte CRC-32 that the gzip format puts before
       // the final length field, so the stream fails its checksum.
       return WithByteFlipped(gz, gz.size() - 6);
     },
     "corrupt gzip data at byte "},
    {"gzip cut", Psf,
     [] {
       std::string gz = Gzipped(Psf2());
       // Half the stream ends inside the compressed data. The exact byte depends on the compressed
       // size, so only the start of the message is expected.
       return gz.substr(0, gz.size() / 2);
     },
     "gzip data ends early at byte "},
    {"gzip header only", Psf, [] { return std::string("\x1F\x8B", 2); },
     "gzip data ends early at byte 2"},
    {"gzip then junk", Psf, [] { return Gzipped(Psf2()) + "junk"; },
     "unexpected bytes after the gzip data at byte "},
    {"gzip bomb", Psf, [] { return Gzipped(std::string((std::size_t{64} << 20) + 1, '\0')); },
     "gzip data inflates to more than 67108864 bytes"},
    {"not PNG", PngRead, [] { return std::string("GIF89a"); },
     "not a PNG image: wrong signature at byte 0"},
    {"PNG cut", PngRead, [] { return Png().substr(0, 200); },
     "PNG cannot be read at byte 200: the file ends early"},
    {"PNG corrupt", PngRead, [] { return WithByteFlipped(Png(), 60); },
     "PNG cannot be read at byte "},
    {"PNG header CRC", PngRead, [] { return WithByteFlipped(Png(), 26); }, "CRC error"},
    {"PNG huge", PngRead, [] { return PngClaiming(100000, 3000000000u); },
     "image of 100000 x 3000000000 pixels is larger than any font sheet (at most 8192 x 32768)"},
    {"PNG of too much data", PngRead, [] { return PngClaiming(8192, 32768, 16, 6); },
     "image of 8192 x 32768 pixels at 16 bits a sample holds more data than any font sheet (at "
     "most 256 MiB)"},
    {"PNG wide cells", PngRead, PngOfSevenWideCells,
     "image is 112 x 256 pixels, not a sheet of 16 x 16 cells 8 pixels wide: it should be 128 x "
     "256 (8 x 16 cells at scale 1)"},
    {"PNG height", PngRead, [] { return PngClaiming(384, 650); },
     "image is 384 x 650 pixels, not a sheet of 16 x 16 cells 8 pixels wide: it should be 384 x "
     "672 (8 x 14 cells at scale 3)"},
    {"PNG cells too tall", PngRead, [] { return PngClaiming(128, 16 * 33); },
     "it should be 128 x 512 (8 x 32 cells at scale 1)"},
};

TEST(PsfPngBadInputTest, EachIsRefusedWithOneLineSayingWhatAndWhere) {
  for (const BadInput& input : kBadInputs) {
    // Names the case in any failure inside the loop.
    SCOPED_TRACE(input.name);
    ReadResult read = input.parse(input.bytes());
    // The expected text need only appear somewhere in the error. The whole error is printed on
    // failure.
    EXPECT_NE(read.error.find(input.expected), std::string::npos) << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos);
    // A refusal leaves no glyphs at all, not even those read before the fault.
    EXPECT_TRUE(read.font.glyphs.empty());
  }
}

}  // namespace
}  // namespace kestrova
