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
