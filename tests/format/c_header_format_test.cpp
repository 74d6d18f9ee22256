#include "format/c_header_format.h"

#include <gtest/gtest.h>

#include "format_test_support.h"

namespace kestrova {
namespace {

std::vector<std::string> GlyphLines(const std::string& header) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find('\n', start);
    std::string line = header.substr(start, end - start);
    if (line.starts_with("    {")) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(CHeaderFormat, IdentifiersComeFromTheNameOrTheFileName) {
  const std::pair<std::string, std::string> fileNames[] = {{"font8x16.h", "font8x16"},
                                                           {"dir.d/my-font.c", "my_font"},
                                                           {"8x8.h", "font_8x8"},
                                                           {"int.h", "font_int"},
                                                           {".h", "font"},
                                                           {"", "font"},
                                                           {"ÄÖ.h", "font_____"},
                                                           {"a.b.c", "a"}};
  for (const auto& [fileName, identifier] : fileNames) {
    EXPECT_EQ(IdentifierFromFileName(fileName), identifier) << fileName;
    EXPECT_TRUE(IsCIdentifier(identifier));
  }
  for (std::string_view bad : {"", "1font", "my-font", "for", "class", "a b", "x\\y"})
    EXPECT_FALSE(IsCIdentifier(bad)) << bad;
}

TEST(CHeaderFormat, OneLinePerGlyphWithItsBytesAndPictures) {
  BitmapFont font = AllBytesFont(8);
  font.glyphs.at(65) = {24, 60, 102, 102, 126, 102, 102, 0};
  std::string error;
  std::string header = FormatCHeader(font, {"font", false, false, 65, 66}, error);
  ASSERT_EQ(error, "");
  EXPECT_NE(header.find("#define FONT_FIRST_CODE 65\n"), std::string::npos);
  EXPECT_NE(header.find("static const unsigned char font[2][8] = {\n"), std::string::npos);
  EXPECT_EQ(GlyphLines(header)[0],
            "    {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}, /* 65 'A' ...@@... ..@@@@.. "
            ".@@..@@. .@@..@@. .@@@@@@. .@@..@@. .@@..@@. ........ */");

  header = FormatCHeader(font, {"font", false, true, 65, 65}, error);
  EXPECT_EQ(GlyphLines(header)[0].substr(0, 54),
            "    {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}, ");
  font.glyphs.at(65)[0] = 0x80;
  header = FormatCHeader(font, {"font", false, true, 65, 65}, error);
  EXPECT_EQ(GlyphLines(header)[0].substr(0, 10), "    {0x01,") << "bit 7 mirrored to bit 0";
}

TEST(CHeaderFormat, GlcdWritesTheUsedColumnsOnly) {
  BitmapFont font = EditorFontFromTable(std::vector<std::uint8_t>(2048, 0), kEditorWidth, 8);
  font.glyphs.at(65) = {0x40, 0, 0, 0, 0, 0, 0, 0x20};  // columns 2 and 3
  std::string error;
  std::string header = FormatCHeader(font, {"lcd", true, false, 0, 255}, error);
  ASSERT_EQ(error, "");
  EXPECT_NE(header.find("static const unsigned char lcd[256][2] = {\n"), std::string::npos);
  EXPECT_EQ(GlyphLines(header)[65], "    {0x01, 0x80}, /* 65 'A' .......@ @....... */");

  EXPECT_EQ(FormatCHeader(AllBytesFont(16), {"lcd", true, false, 0, 255}, error), "");
  EXPECT_EQ(error, "--glcd needs 8-row glyphs; these have 16 rows");
  FormatCHeader(EditorFontFromTable(std::vector<std::uint8_t>(2048, 0), kEditorWidth, 8),
                {"lcd", true, false, 0, 255}, error);
  EXPECT_EQ(error, "--glcd: the font has no pixel set, so no column is used");
}

// Every code's comment must survive as C: no backslash that could splice the next line, no
// character that ends or opens a comment or forms a trigraph, only printable ASCII.
TEST(CHeaderFormat, CommentsHoldNothingThatCComments) {
  std::string error;
  std::string header = FormatCHeader(AllBytesFont(16), {"font", false, false, 0, 255}, error);
  std::vector<std::string> lines = GlyphLines(header);
  ASSERT_EQ(lines.size(), 256u);
  for (const std::string& line : lines) {
    std::size_t open = line.find("/* ");
    ASSERT_NE(open, std::string::npos) << line;
    std::string inside = line.substr(open + 3, line.size() - open - 6);
    EXPECT_TRUE(line.ends_with(" */")) << line;
    for (std::string_view bad : {"*/", "/*", "\\", "??", "//"})
      EXPECT_EQ(inside.find(bad), std::string::npos) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
  }
  EXPECT_NE(lines[92].find("/* 92 U+005C "), std::string::npos) << lines[92];
  EXPECT_NE(lines[42].find("/* 42 '*' "), std::string::npos) << lines[42];
  EXPECT_NE(lines[1].find("/* 1 U+263A "), std::string::npos) << lines[1];
  EXPECT_NE(lines[0].find("/* 0 none "), std::string::npos) << lines[0];
}

TEST(CHeaderFormat, RefusesWhatItCannotWrite) {
  std::string error;
  FormatCHeader(AllBytesFont(8), {"my-font", false, false, 0, 255}, error);
  EXPECT_EQ(error, "\"my-font\" cannot name a C array");
  FormatCHeader(AllBytesFont(8), {"font", false, false, 20, 10}, error);
  EXPECT_EQ(error, "the codes must run from FIRST to LAST within 0 to 255");
}

}  // namespace
}  // namespace kestrova
