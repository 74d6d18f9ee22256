/*
 * Checks what each drawing step of the editor screen leaves on an in-memory console: the text of
 * the cells, their colours, where the console cursor stands and the scroll window. The steps are
 * the frame, grid, status line, row and column markers, cursor placement, single cells, the copy
 * prompt, DisplayChar, the required screen size and the preview. Most tests draw the frame first
 * and then draw the other parts over it. The layout test runs the full draw sequence of one pass
 * for 8, 14 and 16 rows and compares every cell of an 80x25 screen.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/scripted_device.h"
#include "screen_test_support.h"

namespace kestrova {
namespace {

using testing::CellsText;
using testing::Colours;
using testing::Row;
using testing::ScreenText;

// Rows of the glyph that the layout tests show, one different pattern per row.
constexpr std::array<std::uint8_t, 16> kGlyphRows = {
    0x00, 0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x81, 0xFF, 0x01, 0x80, 0x3C, 0x66, 0xC3, 0x0F, 0xF0};

class EditorScreen : public ::testing::Test {
 protected:
  // Opens an in-memory console of that size over the scripted device, so each test chooses its own
  // screen size.
  void Open(int width, int height) { OpenConsole(*console, device, width, height); }
  std::uint8_t AttributeAt(int column, int row) const {
    return CellAt(*console, column, row).attribute;
  }
  // Checks the text and also the colour of each cell, and each failure names its column and row.
  void ExpectCells(int column, int row, std::string_view text, std::uint8_t colours) const {
    EXPECT_EQ(CellsText(*console, column, row, static_cast<int>(text.size())), text)
        << "at column " << column << ", row " << row;
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      EXPECT_EQ(AttributeAt(column + i, row), colours)
          << "at column " << column + i << ", row " << row;
  }

  std::unique_ptr<Console> console = testing::MakeConsole();
  ScriptedDevice device;
};

// The screen of a glyph being edited: frame, grid, status and markers as one pass leaves them.
struct LayoutCase {
  int fontHeight;
  // The expected text of all 25 screen rows, from top to bottom.
  std::vector<std::string> rows;
};

class EditorLayout : public EditorScreen, public ::testing::WithParamInterface<LayoutCase> {};

// The grid starts at column 50, row 6. With cursor row 3 and column 2, the cursor goes to column
// 50+2-1 = 51 and row 6+3-1 = 8. The column marker "2" sits above it at (51, 5), and the row
// marker " 3" sits in columns 48 to 49 of row 8.
TEST_P(EditorLayout, EveryElementInItsPlaceAndColours) {
  const LayoutCase& layout = GetParam();
  Open(80, 25);
  FontStore font;
  font.width = kDefaultGlyphWidth;
  font.height = static_cast<std::uint8_t>(layout.fontHeight);
  // Rows count from 1, and byte 0 of each row holds the pixels of code 65, 'A', for width 8.
  for (int row = 1; row <= font.height; ++row) GlyphRow(font, 65, row)[0] = kGlyphRows[row - 1];
  EditorState editor{.currentCode = 65, .cursorRow = 3, .cursorColumn = 2};
  editor.locked = true;
  // GLCD is switched on only for the 8-row font, so "GLCD" shows in that case alone.
  editor.glcdMode = font.height == 8;

  DrawFrame(*console, "demo.fon", kDefaultGlyphWidth, font.height);
  DrawGrid(*console, font, editor.currentCode);
  DrawStatus(*console, editor);
  MoveMarkers(*console, font, editor);
  PlaceCursor(*console, font, editor.cursorRow, editor.cursorColumn);

  EXPECT_EQ(ScreenText(*console), layout.rows);

  // Later spans overwrite earlier ones; the markers' first erasing leaves their colour behind.
  struct Span {
    int column, row, width;
    std::uint8_t colours;
  };
  // Colours by row: the banner in (4, 7), the file line in (1, 3), the editing window from row 3
  // to 22 in (14, 0) and the three help rows in (4, 7). The cells (50, 5) and (48 to 49, 6) are
  // the marker cells of grid column 1 and row 1. After them come the new markers, the 28-cell
  // status line, the 10-cell lock field and the 4-cell GLCD field. The GLCD field keeps colour
  // (15, 0) even when it is blank.
  std::vector<Span> spans = {{1, 1, 80, Colours(4, 7)}, {1, 2, 80, Colours(1, 3)}};
  for (int row = 3; row <= 22; ++row) spans.push_back({1, row, 80, Colours(14, 0)});
  for (int row = 23; row <= 25; ++row) spans.push_back({1, row, 80, Colours(4, 7)});
  spans.insert(spans.end(), {{50, 5, 1, Colours(10, 0)},
                             {48, 6, 2, Colours(10, 0)},
                             {51, 5, 1, Colours(10, 0)},
                             {48, 8, 2, Colours(10, 0)},
                             {1, 12, 28, Colours(10, 0)},
                             {10, 14, 10, Colours(12, 0)},
                             {22, 14, 4, Colours(15, 0)}});
  // Indexed [row][column] from 1, so row 0 and column 0 go unused. The spans above cover every
  // cell from 1 to 25 by 1 to 80.
  std::array<std::array<std::uint8_t, 81>, 26> expected{};
  for (const Span& span : spans)
    for (int column = span.column; column < span.column + span.width; ++column)
      expected[span.row][column] = span.colours;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(AttributeAt(column, row), expected[row][column])
          << "at column " << column << ", row " << row;

  // The scroll window is rows 3 to 22, between the two header rows and the three help rows.
  // Drawing ends with the console cursor on the cell being edited and the text colour set back to
  // (14, 0).
  EXPECT_EQ(console->window.top, 3);
  EXPECT_EQ(console->window.bottom, 22);
  EXPECT_EQ(console->cursorColumn, 51);
  EXPECT_EQ(console->cursorRow, 8);
  EXPECT_EQ(console->textAttribute, Colours(14, 0));
}

// The banner is 68 characters, kHelp1 is 79, and kHelp2 and kHelp3 are 78. The layout tests pad
// them to the screen width.
const std::string kBannerRow =
    "Kestrova v1.71 * keyboard editor for 8x8, 8x14 and 8x16 bitmap fonts";
const std::string kHelp1 =
    "CTRL-F FontToClipboard|CTRL-V Paste|CTRL-W Swap with Clipboard|CTRL-G GLCD Mode";
const std::string kHelp2 =
    "CTRL-L RotLeft|CTRL-R RotRight|CTRL-A RotAllLeft|CTRL-Z RotAllRight [8x8 only]";
const std::string kHelp3 =
    "F2 Save|F3 Exit|Arrows Home End|Del toggle|Ins copy|PgDn (Un)Lock|Ctrl-PgUp/Dn";
const std::string kStatus65 = "View ASCII character  65 \"A\"";

INSTANTIATE_TEST_SUITE_P(Heights, EditorLayout,
                         ::testing::Values(LayoutCase{8,
                                                      {kBannerRow,
                                                       "Editing file \"demo.fon\"     Size: 8x8",
                                                       "",
                                                       "",
                                                       Row({{51, "2"}}),
                                                       Row({{50, "........"}}),
                                                       Row({{50, "...@@..."}}),
                                                       Row({{48, " 3..@..@.."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@@@@@@."}}),
                                                       Row({{1, kStatus65}, {50, ".@....@."}}),
                                                       Row({{50, "@......@"}}),
                                                       Row({{10, "LOCKED ON   GLCD"}}),
                                                       "",
                                                       "",
                                                       "",
                                                       "",
                                                       "",
                                                       "",
                                                       "",
                                                       "",
                                                       kHelp1,
                                                       kHelp2,
                                                       kHelp3}},
                                           LayoutCase{14,
                                                      {kBannerRow,
                                                       "Editing file \"demo.fon\"     Size: 8x14",
                                                       "",
                                                       "",
                                                       Row({{51, "2"}}),
                                                       Row({{50, "........"}}),
                                                       Row({{50, "...@@..."}}),
                                                       Row({{48, " 3..@..@.."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@@@@@@."}}),
                                                       Row({{1, kStatus65}, {50, ".@....@."}}),
                                                       Row({{50, "@......@"}}),
                                                       Row({{10, "LOCKED ON"}, {50, "@@@@@@@@"}}),
                                                       Row({{50, ".......@"}}),
                                                       Row({{50, "@......."}}),
                                                       Row({{50, "..@@@@.."}}),
                                                       Row({{50, ".@@..@@."}}),
                                                       Row({{50, "@@....@@"}}),
                                                       "",
                                                       "",
                                                       "",
                                                       kHelp1,
                                                       kHelp2,
                                                       kHelp3}},
                                           LayoutCase{16,
                                                      {kBannerRow,
                                                       "Editing file \"demo.fon\"     Size: 8x16",
                                                       "",
                                                       "",
                                                       Row({{51, "2"}}),
                                                       Row({{50, "........"}}),
                                                       Row({{50, "...@@..."}}),
                                                       Row({{48, " 3..@..@.."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@....@."}}),
                                                       Row({{50, ".@@@@@@."}}),
                                                       Row({{1, kStatus65}, {50, ".@....@."}}),
                                                       Row({{50, "@......@"}}),
                                                       Row({{10, "LOCKED ON"}, {50, "@@@@@@@@"}}),
                                                       Row({{50, ".......@"}}),
                                                       Row({{50, "@......."}}),
                                                       Row({{50, "..@@@@.."}}),
                                                       Row({{50, ".@@..@@."}}),
                                                       Row({{50, "@@....@@"}}),
                                                       Row({{50, "....@@@@"}}),
                                                       Row({{50, "@@@@...."}}),
                                                       "",
                                                       kHelp1,
                                                       kHelp2,
                                                       kHelp3}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           // Names the instances Rows8, Rows14 and Rows16.
                           return "Rows" + std::to_string(info.param.fontHeight);
                         });

// On a 100x30 screen the help lines move to the last three rows, 28 to 30. The header and help
// colours then fill all 100 columns, and the scroll window ends at row 27, three rows above the
// bottom.
TEST_F(EditorScreen, FrameFollowsALargerScreen) {
  Open(100, 30);
  DrawFrame(*console, "big.fon", kDefaultGlyphWidth, 16);
  EXPECT_EQ(RowText(*console, 1).substr(0, 69), kBannerRow + " ");
  ExpectCells(1, 28, kHelp1 + " ", Colours(4, 7));
  ExpectCells(1, 29, kHelp2 + "  ", Colours(4, 7));
  ExpectCells(1, 30, kHelp3 + "  ", Colours(4, 7));
  ExpectCells(80, 30, std::string(21, ' '), Colours(4, 7));
  ExpectCells(1, 2, "Editing file \"big.fon\"     Size: 8x16 ", Colours(1, 3));
  ExpectCells(100, 2, " ", Colours(1, 3));
  ExpectCells(1, 27, std::string(100, ' '), Colours(14, 0));
  EXPECT_EQ(console->window.right, 100);
  EXPECT_EQ(console->window.bottom, 27);
}

// The file line is cut at column 80, so the closing quote and the size are lost. Row 3 and the
// help rows stay unchanged, which shows the overflow does not wrap into the editing window.
TEST_F(EditorScreen, FileNameTooLongForItsRowIsCutByTheEditingWindow) {
  Open(80, 25);
  const std::string name = "fonts-for-a-long-directory-name/" + std::string(60, 'x') + ".fon";
  DrawFrame(*console, name, kDefaultGlyphWidth, 8);
  EXPECT_EQ(RowText(*console, 2), ("Editing file \"" + name).substr(0, 80));
  ExpectCells(1, 3, std::string(80, ' '), Colours(14, 0));
  ExpectCells(1, 23, kHelp1 + " ", Colours(4, 7));
}

// The status line sits in row 12 from column 1, in colour (10, 0). The code is right-aligned in
// three cells and followed by the character in quotes as DisplayChar gives it. Columns 29 to 48
// must be blank after each draw.
TEST_F(EditorScreen, StatusLineShowsCodeAndFilteredCharacter) {
  struct Case {
    std::uint8_t code;
    std::string text;
  };
  // The length 28 is passed so that the embedded NUL stays in the string. Code 0 is written as a
  // NUL cell.
  const Case cases[] = {{0, std::string("View ASCII character   0 \"\0\"", 28)},
                        {7, "View ASCII character   7 \" \""},
                        {10, "View ASCII character  10 \" \""},
                        {13, "View ASCII character  13 \" \""},
                        {65, "View ASCII character  65 \"A\""},
                        {255, "View ASCII character 255 \"\xFF\""}};
  Open(80, 25);
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 8);
  for (const Case& c : cases) {
    EditorState editor{.currentCode = c.code};
    DrawStatus(*console, editor);
    ExpectCells(1, 12, c.text, Colours(10, 0));
    // The unary plus prints the code as a number rather than as a character.
    EXPECT_EQ(CellsText(*console, 29, 12, 20), std::string(20, ' ')) << "code " << +c.code;
  }
}

TEST_F(EditorScreen, LockAndGlcdFieldsOverwriteEveryEarlierState) {
  struct Case {
    bool locked, lockValue, glcdMode;
    std::string lockField, glcdField;
  };
  // All cases run on one console without clearing it, so each draw must overwrite the state left
  // before. "LOCKED ON " is padded to the 10 cells of "LOCKED OFF". The lock field is blank
  // whenever locked is false, whatever lockValue holds.
  const Case cases[] = {{true, true, true, "LOCKED ON ", "GLCD"},
                        {true, false, false, "LOCKED OFF", "    "},
                        {false, false, true, "          ", "GLCD"},
                        {true, true, false, "LOCKED ON ", "    "},
                        {false, true, false, "          ", "    "}};
  Open(80, 25);
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 8);
  for (const Case& c : cases) {
    EditorState editor;
    editor.locked = c.locked;
    editor.lockValue = c.lockValue;
    editor.glcdMode = c.glcdMode;
    DrawStatus(*console, editor);
    ExpectCells(10, 14, c.lockField, Colours(12, 0));
    ExpectCells(20, 14, "  ", Colours(14, 0));
    ExpectCells(22, 14, c.glcdField, Colours(15, 0));
  }
}

// A font of that shape and no glyphs, for the drawing steps that place by the shape.
const FontStore& FontOfShape(int width, int height) {
  // The reference stays valid because the object is static. Each call reshapes the same object, so
  // a reference taken earlier sees the new shape too.
  static FontStore font;
  font.width = static_cast<std::uint8_t>(width);
  font.height = static_cast<std::uint8_t>(height);
  return font;
}

// For 14 rows with the cursor at row 12 and column 8, the row marker goes to (48, 6+12-1 = 17) and
// the column marker to (50+8-1 = 57, 5). Moving to row 3 and column 1 blanks both old markers.
// markerRow and markerColumn then record where the new markers stand.
TEST_F(EditorScreen, MarkersAreErasedBeforeTheyAreRedrawn) {
  Open(80, 25);
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 14);
  const FontStore& font = FontOfShape(kDefaultGlyphWidth, 14);
  EditorState editor{.cursorRow = 12, .cursorColumn = 8};
  MoveMarkers(*console, font, editor);
  ExpectCells(48, 17, "12", Colours(10, 0));
  ExpectCells(57, 5, "8", Colours(10, 0));

  editor.cursorRow = 3;
  editor.cursorColumn = 1;
  MoveMarkers(*console, font, editor);
  EXPECT_EQ(CellsText(*console, 48, 17, 2), "  ");
  EXPECT_EQ(CellsText(*console, 57, 5, 1), " ");
  ExpectCells(48, 8, " 3", Colours(10, 0));
  ExpectCells(50, 5, "1", Colours(10, 0));
  EXPECT_EQ(editor.markerRow, 3);
  EXPECT_EQ(editor.markerColumn, 1);

  // A call with the cursor unchanged leaves one copy of each marker. Row 5 shows only the "1" at
  // column 50.
  MoveMarkers(*console, font, editor);
  ExpectCells(48, 8, " 3", Colours(10, 0));
  ExpectCells(50, 5, "1", Colours(10, 0));
  EXPECT_EQ(CellsText(*console, 48, 5, 10), "  1       ");
}

// Pixel (16, 8) is at column 50+8-1 = 57 and row 6+16-1 = 21. DrawCell writes '@' for a set pixel
// and '.' for a clear one, and the console cursor stays on that cell. Row 22 stays blank.
TEST_F(EditorScreen, CellIsDrawnUnderTheCursorWhichStaysOnIt) {
  Open(80, 25);
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 16);
  const FontStore& font = FontOfShape(kDefaultGlyphWidth, 16);
  PlaceCursor(*console, font, 16, 8);
  EXPECT_EQ(console->cursorColumn, 57);
  EXPECT_EQ(console->cursorRow, 21);
  DrawCell(*console, font, 16, 8, true);
  ExpectCells(57, 21, "@", Colours(14, 0));
  EXPECT_EQ(console->cursorColumn, 57);
  EXPECT_EQ(console->cursorRow, 21);
  DrawCell(*console, font, 16, 8, false);
  ExpectCells(57, 21, ".", Colours(14, 0));
  EXPECT_EQ(RowText(*console, 22), std::string(80, ' '));
}

// The top bit of a byte is the leftmost pixel, so 0x80 in row 16 shows as "@.......". The grid
// fills rows 6 to 21 and leaves rows 3 and 22 blank. The help text on row 23 must survive, so
// drawing the last row did not scroll the window.
TEST_F(EditorScreen, GridOfSixteenRowsDoesNotScrollTheWindow) {
  Open(80, 25);
  FontStore font;
  font.width = kDefaultGlyphWidth;
  font.height = 16;
  GlyphRow(font, 0, 1)[0] = 0xFF;
  GlyphRow(font, 0, 16)[0] = 0x80;
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 16);
  DrawGrid(*console, font, 0);
  ExpectCells(50, 6, "@@@@@@@@", Colours(14, 0));
  ExpectCells(50, 21, "@.......", Colours(14, 0));
  EXPECT_EQ(RowText(*console, 3), std::string(80, ' '));
  EXPECT_EQ(RowText(*console, 22), std::string(80, ' '));
  EXPECT_EQ(console->cursorRow, 22);
  EXPECT_EQ(RowText(*console, 23).substr(0, 79), kHelp1);
}

// The 42-character prompt goes on row 17 with the cursor just after it, at column 43. Clearing
// blanks the same 42 cells in the editing colour.
TEST_F(EditorScreen, CopyPromptIsShownThenBlanked) {
  Open(80, 25);
  DrawFrame(*console, "f.fon", kDefaultGlyphWidth, 8);
  ShowCopyPrompt(*console);
  ExpectCells(1, 17, "Press char to copy from (or INS to cancel)", Colours(14, 0));
  EXPECT_EQ(console->cursorColumn, 43);
  EXPECT_EQ(console->cursorRow, 17);
  ClearCopyPrompt(*console);
  ExpectCells(1, 17, std::string(42, ' '), Colours(14, 0));
}

// All 256 codes are checked: 7, 10 and 13 become a space, and every other code maps to itself.
TEST(DisplayChar, HidesOnlyBellLineFeedAndCarriageReturn) {
  for (int code = 0; code < 256; ++code) {
    bool hidden = code == 7 || code == 10 || code == 13;
    EXPECT_EQ(DisplayChar(static_cast<std::uint8_t>(code)), hidden ? ' ' : code) << code;
  }
}

// The three heights match height + 9: 14+9 = 23 and 16+9 = 25. For 8 rows the result is 20 rather
// than 17, because the copy prompt on row 17 and the three help rows need that many.
TEST(RequiredScreen, FitsTheCopyPromptAndTheTallestGrid) {
  EXPECT_EQ(RequiredScreenWidth(), 80);
  EXPECT_EQ(RequiredScreenHeight(8), 20);
  EXPECT_EQ(RequiredScreenHeight(14), 23);
  EXPECT_EQ(RequiredScreenHeight(16), 25);
}

// From ten columns on, the column marker is the number in two cells ending above its column,
// and both cells are erased when the cursor moves on.
TEST_F(EditorScreen, TwoDigitColumnMarkersEndAboveTheirColumnAndAreErasedWhole) {
  // For width 12, the marker "12" fills columns 60 to 61 and ends above grid column 50+12-1 = 61.
  // After moving to column 1, row 5 holds only " 1" in columns 49 to 50. Both cells of "12" are
  // blank again.
  Open(80, 25);
  DrawFrame(*console, "f.fon", 12, 16);
  const FontStore& font = FontOfShape(12, 16);
  EditorState editor{.cursorRow = 16, .cursorColumn = 12};
  MoveMarkers(*console, font, editor);
  ExpectCells(60, 5, "12", Colours(10, 0));
  ExpectCells(48, 21, "16", Colours(10, 0));
  editor.cursorRow = 1;
  editor.cursorColumn = 1;
  MoveMarkers(*console, font, editor);
  EXPECT_EQ(RowText(*console, 5), std::string(48, ' ') + " 1" + std::string(30, ' '));
  EXPECT_EQ(CellsText(*console, 48, 21, 2), "  ");
  ExpectCells(48, 6, " 1", Colours(10, 0));
}

// The grid keeps clear of the layout's last column: 32 pixels stand in columns 48 to 79.
TEST_F(EditorScreen, WideGridsMoveLeftAndTheFrameNamesTheShape) {
  // The console is 80x41, which is 32 + 9 rows. The help line reads "[NxN only]" in place of "[8x8
  // only]". Pixel (32, 32) goes to column 79 and row 6+32-1 = 37, and pixel (1, 1) to column 48
  // and row 6.
  Open(80, 41);
  DrawFrame(*console, "clock.fon", 32, 32);
  const FontStore& font = FontOfShape(32, 32);
  EXPECT_EQ(RowText(*console, 2).substr(0, 40), "Editing file \"clock.fon\"     Size: 32x32");
  EXPECT_EQ(RowText(*console, 40).substr(0, 78),
            "CTRL-L RotLeft|CTRL-R RotRight|CTRL-A RotAllLeft|CTRL-Z RotAllRight [NxN only]");
  PlaceCursor(*console, font, 32, 32);
  EXPECT_EQ(console->cursorColumn, 79);
  EXPECT_EQ(console->cursorRow, 37);
  PlaceCursor(*console, font, 1, 1);
  EXPECT_EQ(console->cursorColumn, 48);
  EXPECT_EQ(console->cursorRow, 6);
}

// As many neighbours as fit 40 columns, an odd count in all, centred; a glyph of more than 18
// rows below the copy prompt, from screen row 18.
TEST_F(EditorScreen, PreviewCentresTheNeighboursThatFitAndMovesTallGlyphsDown) {
  // Worked examples: 40/5 = 8 glyphs fit, the odd count is 7, and the 5 spare columns give left =
  // 1+2 = 3. For width 14, 40/14 = 2 fit, which drops to 1, and the spare 26 give left 14. For
  // width 13 the 1 spare column gives left 1, and its 24 rows push top down to 18.
  struct Case {
    int width, height;
    int glyphs;
    int left;  // screen column of the first glyph's first pixel
    int top;   // screen row of the first preview row
  };
  const Case cases[] = {{8, 16, 5, 1, 3},   {5, 7, 7, 3, 3},    {12, 18, 3, 3, 3},
                        {13, 24, 3, 1, 18}, {14, 16, 1, 14, 3}, {32, 32, 1, 5, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Open(80, std::max(25, c.height + 9));
    DrawFrame(*console, "f.fon", c.width, c.height);
    // The static font lasts across all cases, and ZeroFill clears it for each one.
    static FontStore font;
    font.width = static_cast<std::uint8_t>(c.width);
    font.height = static_cast<std::uint8_t>(c.height);
    ZeroFill(font);
    // reach is the number of neighbours on each side of 'M'. The loop also fills the glyph just
    // beyond each side with 0xFF, so a preview that draws one glyph too many would show it.
    const int reach = c.glyphs / 2;
    for (int offset = -reach - 1; offset <= reach + 1; ++offset) {
      auto code = static_cast<std::uint8_t>('M' + offset);
      if (offset < -reach || offset > reach) {
        for (auto& byte : CurrentGlyph(font, code)) byte = 0xFF;  // must not show
        ClearPadBits(font);
      } else {
        // Each shown glyph gets only its top-left pixel. That pixel is the upper half of its first
        // preview cell, drawn as 0xDF at column left + glyph * width.
        GlyphRow(font, code, 1)[0] = 0x80;
      }
    }
    DrawPreview(*console, font, 'M');
    std::string expected(40, ' ');
    for (int glyph = 0; glyph < c.glyphs; ++glyph)
      expected[static_cast<std::size_t>(c.left - 1 + glyph * c.width)] = '\xDF';
    EXPECT_EQ(CellsText(*console, 1, c.top, 40), expected);
    // The preview takes (height + 1) / 2 screen rows, and every row after the first must be blank.
    for (int row = c.top + 1; row < c.top + (c.height + 1) / 2; ++row)
      EXPECT_EQ(CellsText(*console, 1, row, 40), std::string(40, ' ')) << row;
    // Hiding the preview blanks its first row again.
    ClearPreview(*console, font);
    EXPECT_EQ(CellsText(*console, 1, c.top, 40), std::string(40, ' '));
  }
}

}  // namespace
}  // namespace kestrova
