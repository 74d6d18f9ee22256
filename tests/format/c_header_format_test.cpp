/*
 * Checks the C header writer. It covers identifiers taken from file names, one array line per
 * glyph with its bytes and a comment picturing each row, and mirrored bits. It also covers GLCD
 * output that keeps only the columns some glyph inks, in page or column order, and headers that
 * compile as C99 and C++ and reproduce the font's bytes. GlyphLines picks out the glyph lines and
 * GlyphValues reads their hex bytes back, so results can be compared with the CellTable helpers,
 * which derive expected bytes pixel by pixel. FormatCHeader reports each refusal through its error
 * string.
 */
#include "format/c_header_format.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cell_font_support.h"
#include "format_test_support.h"
#include "support/scratch_directory.h"

namespace kestrova {
namespace {

// Splits the text on newlines and keeps only lines starting with four spaces and an opening brace,
// which in the written header are the glyph entries.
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
  // Directory and extension are dropped and a hyphen becomes an underscore. A stem starting with a
  // digit, or one that is a keyword like int, gets a font_ prefix, and an empty stem gives plain
  // font. Only the text before the first dot counts, and ÄÖ turns its four bytes into underscores
  // behind the prefix.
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
  // The header is compiled as both C and C++, so keywords of either, such as for and class, are
  // rejected along with empty names, a leading digit, a hyphen, a space and a backslash.
  for (std::string_view bad : {"", "1font", "my-font", "for", "class", "a b", "x\\y"})
    EXPECT_FALSE(IsCIdentifier(bad)) << bad;
}

TEST(CHeaderFormat, OneLinePerGlyphWithItsBytesAndPictures) {
  BitmapFont font = AllBytesFont(8);
  font.glyphs.at(65) = {24, 60, 102, 102, 126, 102, 102, 0};
  std::string error;
  // The options are the array name, GLCD output, bit mirroring, and the first and last code. Codes
  // 65 to 66 give two entries, and the macro's prefix is the name in capitals.
  std::string header = FormatCHeader(font, {"font", false, false, 65, 66}, error);
  ASSERT_EQ(error, "");
  EXPECT_NE(header.find("#define FONT_FIRST_CODE 65\n"), std::string::npos);
  EXPECT_NE(header.find("static const unsigned char font[2][8] = {\n"), std::string::npos);
  // Each byte is pictured as eight characters with bit 7 leftmost: 0x18 is 00011000, so ...@@....
  EXPECT_EQ(GlyphLines(header)[0],
            "    {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}, /* 65 'A' ...@@... ..@@@@.. "
            ".@@..@@. .@@..@@. .@@@@@@. .@@..@@. .@@..@@. ........ */");

  header = FormatCHeader(font, {"font", false, true, 65, 65}, error);
  // Mirroring leaves this glyph alone because each of its rows reads the same backwards. Setting
  // 0x80 afterwards shows bit 7 moving to bit 0.
  EXPECT_EQ(GlyphLines(header)[0].substr(0, 54),
            "    {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}, ");
  font.glyphs.at(65)[0] = 0x80;
  header = FormatCHeader(font, {"font", false, true, 65, 65}, error);
  EXPECT_EQ(GlyphLines(header)[0].substr(0, 10), "    {0x01,") << "bit 7 mirrored to bit 0";
}

TEST(CHeaderFormat, GlcdWritesTheUsedColumnsOnly) {
  // 2048 zero bytes are 256 glyphs of 8 one-byte rows.
  BitmapFont font = EditorFontFromTable(std::vector<std::uint8_t>(2048, 0), kEditorWidth, 8);
  font.glyphs.at(65) = {0x40, 0, 0, 0, 0, 0, 0, 0x20};  // columns 2 and 3
  std::string error;
  std::string header = FormatCHeader(font, {"lcd", true, false, 0, 255}, error);
  ASSERT_EQ(error, "");
  EXPECT_NE(header.find("static const unsigned char lcd[256][2] = {\n"), std::string::npos);
  // Only the two inked columns are written, each as one byte for the single 8-row page with the
  // top row in bit 0. Row 0 gives 0x01 and row 7 gives 0x80, hence [256][2].
  EXPECT_EQ(GlyphLines(header)[65], "    {0x01, 0x80}, /* 65 'A' .......@ @....... */");

  // An all-blank font has no used column, so the writer refuses it through error.
  FormatCHeader(EditorFontFromTable(std::vector<std::uint8_t>(2048, 0), kEditorWidth, 8),
                {"lcd", true, false, 0, 255}, error);
  EXPECT_EQ(error, "--glcd: the font has no pixel set, so no column is used");
}

// The values of each glyph line, read from its hexadecimal numbers.
std::vector<std::vector<std::uint8_t>> GlyphValues(const std::string& header) {
  std::vector<std::vector<std::uint8_t>> glyphs;
  for (const std::string& line : GlyphLines(header)) {
    glyphs.emplace_back();
    // Offset 5 skips the four spaces and the brace, and the bytes run up to the closing brace.
    std::string values = line.substr(5, line.find('}') - 5);
    for (std::size_t at = values.find("0x"); at != std::string::npos;
         at = values.find("0x", at + 1))
      glyphs.back().push_back(
          static_cast<std::uint8_t>(std::stoul(values.substr(at + 2, 2), nullptr, 16)));
  }
  return glyphs;
}

TEST(CHeaderFormat, RowsOfAnyWidthHoldAllTheirBytesAndPictures) {
  // 12 wide takes 2 bytes a row, so 2 rows make 4 bytes a glyph and 1024 in all.
  CellTable table{12, 2, std::vector<std::uint8_t>(256 * 4, 0)};
  BitmapFont font = FontOfTable(table);
  font.glyphs.at(65) = {0xAB, 0xC0, 0x00, 0x10};
  std::string error;
  std::string header = FormatCHeader(font, {"wide", false, false, 65, 66}, error);
  ASSERT_EQ(error, "");
  EXPECT_NE(header.find("/* wide: 12x2 glyphs, codes 65 to 66, written by Kestrova"),
            std::string::npos);
  EXPECT_NE(header.find("Each glyph is 2 bytes per row, top row first, each byte 8 pixels, "
                        "leftmost pixel in bit 7 of the first. */"),
            std::string::npos);
  EXPECT_NE(header.find("static const unsigned char wide[2][4] = {\n"), std::string::npos);
  // Row 0 is 0xAB 0xC0, 10101011 1100, pictured from its first 12 bits only. Row 1 is 0x00 0x10,
  // with the pixel in column 11.
  EXPECT_EQ(GlyphLines(header)[0],
            "    {0xAB, 0xC0, 0x00, 0x10}, /* 65 'A' @.@.@.@@@@.. ...........@ */");

  header = FormatCHeader(font, {"wide", false, true, 65, 65}, error);
  // Each byte is reversed on its own, 0xAB to 0xD5, 0xC0 to 0x03 and 0x10 to 0x08, not the
  // 12-pixel row as a whole. The picture stays as drawn.
  EXPECT_EQ(GlyphLines(header)[0],
            "    {0xD5, 0x03, 0x00, 0x08}, /* 65 'A' @.@.@.@@@@.. ...........@ */");

  CellTable five = ScatteredTable(5, 7);
  header = FormatCHeader(FontOfTable(five), {"small", false, false, 0, 255}, error);
  EXPECT_NE(header.find("static const unsigned char small[256][7] = {\n"), std::string::npos);
  std::vector<std::string> lines = GlyphLines(header);
  ASSERT_EQ(lines.size(), 256u);
  std::string pictures;
  // The expected picture comes from the table's pixels, a space and then five characters per row,
  // so it does not rely on the writer.
  for (int row = 0; row < 7; ++row) {
    pictures += ' ';
    for (int column = 0; column < 5; ++column) pictures += five.Pixel(200, row, column) ? '@' : '.';
  }
  EXPECT_TRUE(lines[200].ends_with(pictures + " */")) << lines[200];
}

TEST(CHeaderFormat, GlcdPagesHoldThePixelsInEitherOrder) {
  struct Shape {
    int width, height, inkFirst, inkLast;
  };
  // The shapes span one page, a page with a row spare, two pages at 13 and 16 rows, and four at
  // 32. inkFirst and inkLast leave blank columns for the writer to trim, so 16x32 with ink in
  // columns 4 to 12 gives 9 columns times 4 pages, 36 bytes.
  const Shape shapes[] = {{8, 8, 1, 6},    {5, 7, 0, 3},    {8, 13, 2, 7},
                          {12, 16, 0, 11}, {16, 32, 4, 12}, {32, 32, 0, 31}};
  for (const Shape& shape : shapes) {
    CellTable table = ScatteredTable(shape.width, shape.height, shape.inkFirst, shape.inkLast);
    BitmapFont font = FontOfTable(table);
    for (bool columnOrder : {false, true}) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                   (columnOrder ? " column" : " page"));
      CHeaderOptions options{"lcd", true, false,
                             0,     255,  columnOrder ? GlcdOrder::Column : GlcdOrder::Page};
      std::string error;
      std::string header = FormatCHeader(font, options, error);
      ASSERT_EQ(error, "");
      std::vector<std::vector<std::uint8_t>> expected = GlcdReading(table, columnOrder);
      // The second dimension must be the bytes per glyph that GlcdReading worked out, used columns
      // times pages.
      EXPECT_NE(header.find("lcd[256][" + std::to_string(expected[0].size()) + "] = {\n"),
                std::string::npos);
      EXPECT_TRUE(GlyphValues(header) == expected);
      // With one page, both orders give the same bytes, so the header's wording is checked only
      // for taller cells.
      if (shape.height > 8) {
        EXPECT_NE(header.find(columnOrder ? "column by column" : "page by page"),
                  std::string::npos);
      }
    }
  }
}

// The header compiles as C99 and as C++ with every warning an error at the larger cells, and a
// program built from it prints the font's bytes.
TEST(CHeaderFormat, LargeCellsCompileAndHoldTheFont) {
  ScratchDirectory scratch;
  struct Case {
    int width, height;
    bool glcd;
  };
  for (const Case& c : {Case{12, 16, false}, Case{16, 32, false}, Case{16, 32, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.glcd ? " glcd" : ""));
    CellTable table = ScatteredTable(c.width, c.height);
    std::string error;
    std::string header =
        FormatCHeader(FontOfTable(table), {"big", c.glcd, false, 0, 255, GlcdOrder::Column}, error);
    ASSERT_EQ(error, "");
    std::string expected;
    if (c.glcd) {
      for (const auto& glyph : GlcdReading(table, true))
        expected.append(glyph.begin(), glyph.end());
    } else {
      // Without GLCD, the array is the table's bytes as they stand, since codes 0 to 255 are all
      // written in order.
      expected.assign(table.bytes.begin(), table.bytes.end());
    }
    WriteWholeFile("big.h", header);
    // The program writes every array byte to standard output and returns BIG_FIRST_CODE, 0 here,
    // which the exit status check requires.
    std::string program =
        "#include <stdio.h>\n#include \"big.h\"\nint main(void) {\n  size_t i, j;\n"
        "  for (i = 0; i < sizeof big / sizeof big[0]; ++i)\n"
        "    for (j = 0; j < sizeof big[0]; ++j) putchar(big[i][j]);\n  return "
        "BIG_FIRST_CODE;\n}\n";
    WriteWholeFile("print.c", program);
    WriteWholeFile("print.cpp", program);
    for (std::string compiler : {"cc -std=c99 -Wall -Wextra -Werror -pedantic print.c",
                                 "c++ -Wall -Wextra -Werror -pedantic print.cpp"}) {
      // Messages go to errors and output to printed, and && runs the program only if the build
      // succeeded.
      int built = std::system((compiler + " -o print 2>errors && ./print >printed").c_str());
      ASSERT_TRUE(WIFEXITED(built) && WEXITSTATUS(built) == 0) << compiler << "\n"
                                                               << ReadWholeFile("errors");
      // An empty errors file also rules out warnings or notes that did not fail the build.
      EXPECT_EQ(ReadWholeFile("errors"), "") << compiler;
      EXPECT_TRUE(ReadWholeFile("printed") == expected) << compiler;
    }
  }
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
  // The backslash at 92 is shown by its code point, while '*' alone at 42 stays quoted. Code 1 is
  // given by its code point and code 0 as none.
  EXPECT_NE(lines[92].find("/* 92 U+005C "), std::string::npos) << lines[92];
  EXPECT_NE(lines[42].find("/* 42 '*' "), std::string::npos) << lines[42];
  EXPECT_NE(lines[1].find("/* 1 U+263A "), std::string::npos) << lines[1];
  EXPECT_NE(lines[0].find("/* 0 none "), std::string::npos) << lines[0];
}

TEST(CHeaderFormat, RefusesWhatItCannotWrite) {
  std::string error;
  // The name option must itself be a C identifier, and a first code above the last is refused.
  FormatCHeader(AllBytesFont(8), {"my-font", false, false, 0, 255}, error);
  EXPECT_EQ(error, "\"my-font\" cannot name a C array");
  FormatCHeader(AllBytesFont(8), {"font", false, false, 20, 10}, error);
  EXPECT_EQ(error, "the codes must run from FIRST to LAST within 0 to 255");
}

}  // namespace
}  // namespace kestrova
