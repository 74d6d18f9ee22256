/*
 * Checks ParseBdf, which reads BDF text into a font of fixed-size glyph rows keyed by code, and
 * FormatBdf, which writes one. The tests cover round trips at three heights, placing each glyph's
 * BBX in the cell from the baseline, and taking the cell from FONTBOUNDINGBOX when ascent and
 * descent are absent. They also cover notices for glyphs left out and the exact line-numbered
 * message for each kind of broken input. Font and Glyph build the texts, and kHeaderLines ties
 * expected line numbers to the header Font writes.
 */
#include "format/bdf_format.h"

#include <gtest/gtest.h>

#include "format_test_support.h"

namespace kestrova {
namespace {

// An 8x8 cell, 6 rows above the baseline and 2 below, with `glyphs` between the header and
// ENDFONT.
std::string Font(const std::string& glyphs) {
  // CHARS 1 is written whatever `glyphs` holds; the four-glyph test below still reads
  // successfully.
  return "STARTFONT 2.1\n"
         "FONT test\n"
         "SIZE 8 75 75\n"
         "FONTBOUNDINGBOX 8 8 0 -2\n"
         "STARTPROPERTIES 2\n"
         "FONT_ASCENT 6\n"
         "FONT_DESCENT 2\n"
         "ENDPROPERTIES\n"
         "CHARS 1\n" +
         glyphs + "ENDFONT\n";
}

// Header lines before the first glyph in Font().
constexpr int kHeaderLines = 9;

// Lines run STARTCHAR, ENCODING, DWIDTH, BBX, BITMAP, then the rows, so from the STARTCHAR line g,
// ENCODING is g + 1, BBX is g + 3 and the first row g + 5.
std::string Glyph(int encoding, const std::string& bbx, const std::string& rows) {
  return "STARTCHAR g\nENCODING " + std::to_string(encoding) + "\nDWIDTH 8 0\nBBX " + bbx +
         "\nBITMAP\n" + rows + "ENDCHAR\n";
}

TEST(BdfFormat, ReadingTheWrittenFontGivesItBack) {
  for (int height : {8, 14, 16}) {
    SCOPED_TRACE(height);
    // Each font is written and read back, and the table rebuilt from the result must match the
    // original byte for byte.
    ReadResult read = ParseBdf(FormatBdf(AllBytesFont(height)));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.width, 8);
    EXPECT_EQ(read.font.height, height);
    EXPECT_EQ(EditorTable(read.font), AllBytesTable(height));
  }
}

// The box's lower-left corner is at (x, y) from the origin on the baseline, y upwards: a 3x2
// box at (2, -1) has its top row on the baseline row (row 6 of 8) and starts at column 3.
TEST(BdfFormat, PlacesEachBoxFromTheBaselineAsX11DrawsIt) {
  struct Case {
    std::string bbx;
    std::string rows;
    std::vector<std::uint8_t> glyph;
  };
  // A box's top row lands at ascent - (y + height) from the top. That is 6 - (-1 + 2) = 5 for the
  // 3x2 box, 6 - (5 + 1) = 0 for the 1x1 box at y 5, and 6 - (-2 + 1) = 7 for the box at y -2. x
  // shifts bits right, so 0x80 at x 7 becomes 0x01.
  const Case cases[] = {
      {"3 2 2 -1", "E0\nA0\n", {0, 0, 0, 0, 0, 0x38, 0x28, 0}},
      {"8 8 0 -2", "FF\n00\n00\n00\n00\n00\n00\n81\n", {0xFF, 0, 0, 0, 0, 0, 0, 0x81}},
      {"1 1 7 5", "80\n", {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {"2 1 0 -2", "C0\n", {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"0 0 0 0", "", {0, 0, 0, 0, 0, 0, 0, 0}},
      // Blank pixels may stick out of the cell; only ink must fit.
      {"12 1 0 0", "FF00\n", {0, 0, 0, 0, 0, 0xFF, 0, 0}},
      {"8 1 0 0", "ffA0\n", {0, 0, 0, 0, 0, 0xFF, 0, 0}},
  };
  // The last two cases show that lowercase hex is read and that digits past the box width are
  // dropped: ffA0 in an 8-wide box gives 0xFF.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bbx);
    ReadResult read = ParseBdf(Font(Glyph(65, c.bbx, c.rows)));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.font.height, 8);
    EXPECT_EQ(read.font.glyphs.at(65), c.glyph);
    EXPECT_EQ(read.font.glyphs.size(), 1u);
  }
}

TEST(BdfFormat, WithoutAscentAndDescentTheCellIsTheBoundingBox) {
  // FONTBOUNDINGBOX 8 13 0 -3 gives 13 rows with 3 below the baseline. The one-row box at y -3
  // therefore lands at 10 - (-3 + 1) = 12, the last row.
  std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 13 0 -3\nCHARS 1\n" +
                     Glyph(1, "8 1 0 -3", "AA\n") + "ENDFONT\n";
  ReadResult read = ParseBdf(text);
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(read.font.height, 13);
  EXPECT_EQ(read.font.glyphs.at(1)[12], 0xAA);
}

TEST(BdfFormat, CountsWhatItLeavesOut) {
  // Codes 300 and 256 share one notice, ENCODING -1 gets another, and only code 65 is kept.
  ReadResult read = ParseBdf(Font(Glyph(300, "1 1 0 0", "80\n") + Glyph(65, "1 1 0 0", "80\n") +
                                  Glyph(256, "1 1 0 0", "80\n") + Glyph(-1, "1 1 0 0", "80\n")));
  ASSERT_TRUE(read.Ok()) << read.error;
  EXPECT_EQ(read.font.glyphs.size(), 1u);
  EXPECT_EQ(read.notices,
            (std::vector<std::string>{
                "2 codes beyond 255 left out (the editor's fonts hold codes 0 to 255)",
                "1 glyph without an encoding (ENCODING -1) left out"}));
}

TEST(BdfFormat, RefusesBrokenFontsNamingTheLine) {
  const int g = kHeaderLines + 1;  // the first glyph's STARTCHAR line
  auto at = [](int line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
  };
  std::string glyphA = Glyph(65, "1 1 0 0", "80\n");
  std::string header = Font("");
  // The header is Font with no glyphs and no closing ENDFONT, so each case decides how the text
  // ends.
  header.resize(header.size() - std::string("ENDFONT\n").size());
  // Errors in ENCODING, BBX or a row are reported on that line, and g + 7 is the first line past
  // the glyph's ENDCHAR. A missing ENDCHAR or row count is reported on the line that ended the
  // glyph, and header faults on FONTBOUNDINGBOX or the first STARTCHAR. Fit is about ink: two
  // pixels from x 7 reach column 8, a 2-row box at y 5 rises above the 6-row ascent, and y -3
  // falls below the 2-row descent.
  const std::pair<std::string, std::string> cases[] = {
      {"", at(1, "not a BDF font (no STARTFONT)")},
      {"hello\n", at(1, "not a BDF font (no STARTFONT)")},
      {std::string("\x1f\x8b\x08\0", 4), at(1, "not a BDF font (no STARTFONT)")},
      {header + glyphA, at(g + 7, "the text ends before ENDFONT")},
      {header + "STARTCHAR g\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nSTARTCHAR h\n",
       at(g + 5, "glyph \"g\" (line 10) has no ENDCHAR")},
      {header + "STARTCHAR g\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDFONT\n",
       at(g + 5, "glyph \"g\" (line 10) has no ENDCHAR")},
      {header + "STARTCHAR g\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\n",
       at(g + 5, "the text ends inside glyph \"g\" (line 10): no ENDCHAR")},
      {header + "STARTCHAR g\nENCODING 65\nBBX 1 1 0 0\nENDCHAR\n",
       at(g + 3, "glyph \"g\" (line 10) has no BITMAP")},
      {Font(Glyph(65, "8 1 0 0", "G0\n")),
       at(g + 5, "glyph \"g\" (line 10): \"G0\" is not a row of hex digits")},
      {Font(Glyph(65, "8 1 0 0", "8\n")),
       at(g + 5, "glyph \"g\" (line 10): a BITMAP row of 8 pixels needs 2 hex digits")},
      {Font(Glyph(65, "8 2 0 0", "80\n")),
       at(g + 6, "glyph \"g\" (line 10) has 1 BITMAP rows where its BBX says 2")},
      {Font(Glyph(65, "8 1 0 0", "80\n80\n")),
       at(g + 6, "glyph \"g\" (line 10) has more BITMAP rows than its BBX height 1")},
      {Font(Glyph(65, "8 -1 0 0", "")), at(g + 3, "BBX height -1 is negative")},
      {Font(Glyph(65, "8 1 0 99999999999", "80\n")), at(g + 3, "BBX: 99999999999 is too large")},
      {Font(Glyph(65, "8 1 0 5000", "80\n")), at(g + 3, "BBX offset 5000 is too large")},
      {Font(Glyph(65, "8 1 x 0", "80\n")), at(g + 3, "BBX: \"x\" is not a number")},
      {Font(Glyph(65, "8 1", "80\n")), at(g + 3, "BBX needs 4 numbers")},
      {Font(Glyph(-2, "1 1 0 0", "80\n")), at(g + 1, "ENCODING -2 is negative")},
      {Font(Glyph(0x110000, "1 1 0 0", "80\n")), at(g + 1, "ENCODING 1114112 is too large")},
      {Font("STARTCHAR g\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"),
       at(g + 2, "glyph \"g\" (line 10) has no ENCODING")},
      {Font(glyphA + Glyph(65, "1 1 0 0", "80\n")),
       at(g + 8,
          "glyph \"g\" (line 17) repeats ENCODING 65 of the glyph of line 10; either could "
          "be meant, so neither is taken")},
      {Font(Glyph(65, "2 1 7 0", "C0\n")),
       at(g + 5, "glyph \"g\" (line 10) (ENCODING 65) does not fit the 8x8 cell")},
      {Font(Glyph(65, "1 2 0 5", "80\n80\n")),
       at(g + 5, "glyph \"g\" (line 10) (ENCODING 65) does not fit the 8x8 cell")},
      {Font(Glyph(65, "1 1 0 -3", "80\n")),
       at(g + 5, "glyph \"g\" (line 10) (ENCODING 65) does not fit the 8x8 cell")},
      {"STARTFONT 2.1\nSTARTCHAR g\n", at(2, "no FONTBOUNDINGBOX before the first glyph")},
      {"STARTFONT 2.1\nFONTBOUNDINGBOX 0 8 0 0\n", at(2, "FONTBOUNDINGBOX width 0 is too small")},
      {"STARTFONT 2.1\nFONTBOUNDINGBOX 8 65 0 0\n",
       at(2, "FONTBOUNDINGBOX height 65 is too large")},
      {"STARTFONT 2.1\nFONTBOUNDINGBOX 8 -16 0 0\n",
       at(2, "FONTBOUNDINGBOX height -16 is negative")},
      {"STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nFONT_ASCENT 60\nFONT_DESCENT 60\nSTARTCHAR g\n",
       at(5, "FONT_ASCENT + FONT_DESCENT 120 is too large")},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    // Only the message is compared, with the case's text traced so that a failure shows its input.
    EXPECT_EQ(ParseBdf(text).error, error);
  }
}

}  // namespace
}  // namespace kestrova
