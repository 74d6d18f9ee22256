#pragma once

// The converter as the real program, run from a "fonts" directory inside a scratch directory,
// with its standard output and error captured in files beside that directory so that they never
// count among the fonts.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace kestrova {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline ProgramResult RunShell(const std::string& command) {
  std::string line = "(" + command + ") >../captured.out 2>../captured.err";
  int status = std::system(line.c_str());
  ProgramResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadWholeFile("../captured.out");
  result.err = ReadWholeFile("../captured.err");
  return result;
}

// The command line of `kestrova --convert` with these arguments, standard input from the file
// `input` when given.
inline std::string ConvertCommand(const std::vector<std::string>& arguments,
                                  const std::string& input = "") {
  std::string command = Quoted(KESTROVA_BINARY) + " --convert";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  if (!input.empty()) command += " <" + Quoted(input);
  return command;
}

inline ProgramResult Convert(const std::vector<std::string>& arguments,
                             const std::string& input = "") {
  return RunShell(ConvertCommand(arguments, input));
}

// The bytes in upper-case hexadecimal, two digits each.
inline std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

// A glyph table of 256 glyphs of `width` x `height` in which the bytes run through every value,
// the bits past the width cleared.
inline std::string TableOfShape(int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
  std::string table(256 * rowBytes * static_cast<std::size_t>(height), '\0');
  const auto kept =
      static_cast<unsigned char>(0xFF << (rowBytes * 8 - static_cast<std::size_t>(width)));
  for (std::size_t i = 0; i < table.size(); ++i) {
    unsigned byte = (i * 7 + i / 256) & 0xFF;
    table[i] = static_cast<char>((i + 1) % rowBytes == 0 ? byte & kept : byte);
  }
  return table;
}

class FontsDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("fonts");
    std::filesystem::current_path("fonts");
  }
  void TearDown() override { std::filesystem::current_path(".."); }

  // The names in the fonts directory, sorted.
  std::vector<std::string> FontFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::filesystem::path& Directory() const { return scratch_.Path(); }

 private:
  ScratchDirectory scratch_;
};

}  // namespace kestrova
