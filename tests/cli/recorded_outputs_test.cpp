// The converter's outputs for 8-pixel-wide fonts, compared byte for byte with files recorded by
// the release that handled only 8x8, 8x14 and 8x16: opening the cell to other shapes must not
// move a single byte of what these shapes gave. A mismatch leaves the new output in
// the temporary directory as NAME.actual for a diff.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter_run.h"

namespace kestrova {
namespace {

const std::filesystem::path kRecorded = RECORDED_DIR;

// Every byte value appears in every table, at every row position.
std::string EveryByteTable(int height) {
  std::string table(static_cast<std::size_t>(256 * height), '\0');
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return table;
}

// Ink only in columns 3 to 6, so that GLCD output trims columns on both sides.
std::string NarrowTable(int height) {
  std::string table = EveryByteTable(height);
  for (char& byte : table) byte = static_cast<char>(byte & 0x3C);
  return table;
}

struct Recorded {
  std::string name;  // the recorded file, and the output file's name
  std::vector<std::string> options;
};

void ExpectRecordedOutputs(const std::string& input, const std::vector<Recorded>& outputs) {
  for (const Recorded& output : outputs) {
    SCOPED_TRACE(output.name);
    std::vector<std::string> arguments = {input, output.name};
    arguments.insert(arguments.end(), output.options.begin(), output.options.end());
    ProgramResult run = Convert(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string made = ReadWholeFile(output.name);
    std::string recorded = ReadWholeFile(kRecorded / output.name);
    if (made != recorded) {
      auto actual = std::filesystem::temp_directory_path() / (output.name + ".actual");
      WriteWholeFile(actual, made);
      ADD_FAILURE() << "differs from the recorded file; the output is in " << actual;
    }
  }
}

using RecordedOutputs = FontsDirectoryTest;

TEST_F(RecordedOutputs, EveryFormatOfEveryEightWideShapeIsAsRecorded) {
  for (int height : {8, 14, 16}) {
    std::string shape = "8x" + std::to_string(height);
    std::string input = shape + ".fon";
    WriteWholeFile(input, EveryByteTable(height));
    std::vector<Recorded> outputs = {
        {shape + ".raw", {"--to", "raw"}},
        {shape + ".psf", {}},
        {shape + ".bdf", {}},
        {shape + ".inc", {}},
        {shape + ".h", {}},
        {shape + "-codes.h", {"--codes", "32-126", "--name", "some_font", "--lsb-first"}},
        {shape + ".png", {}},
        {shape + "-scale3.png", {"--scale", "3"}},
    };
    if (height == 8) {
      // One page of 8 rows reads the same in either order.
      for (std::string order : {"page", "column"}) {
        outputs.push_back({shape + "-glcd.inc", {"--glcd", "--glcd-order", order}});
        outputs.push_back({shape + "-glcd.h", {"--glcd", "--glcd-order", order}});
      }
      outputs.push_back({shape + "-glcd.inc", {"--glcd"}});
      outputs.push_back({shape + "-glcd.h", {"--glcd"}});
    }
    ExpectRecordedOutputs(input, outputs);
  }
  WriteWholeFile("narrow.fon", NarrowTable(8));
  ExpectRecordedOutputs(
      "narrow.fon", {{"narrow-glcd.inc", {"--glcd"}},
                     {"narrow-glcd.h", {"--glcd"}},
                     {"narrow-glcd-lsb.h", {"--glcd", "--lsb-first"}},
                     {"narrow-glcd.inc", {"--glcd", "--glcd-order", "column"}},
                     {"narrow-glcd-lsb.h", {"--glcd", "--lsb-first", "--glcd-order", "column"}}});
}

}  // namespace
}  // namespace kestrova
