/*
 * Draws the editor's layout. The fixed frame holds the banner, the file line and three help lines.
 * Inside the editing window sit the pixel grid, its row and column markers, the status and field
 * lines, the copy prompt and a half-block preview of neighbouring glyphs. Every grid position goes
 * through GridLeft with the font's width, so drawing, markers and cursor placement agree on where
 * the grid stands. MoveMarkers keeps the last drawn marker position in EditorState so that it can
 * blank it before drawing the new one. Positions are 1-based window columns and rows.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <string>

#include "console/code_page_437.h"
#include "glyph/glyph_ops.h"

namespace kestrova {

namespace {

// Window positions of the editing window's elements. The grid starts at window column 50, or
// further left when a wide glyph would reach the layout's last column, where a written cell
// would wrap the line.
constexpr int kGridLeft = 50;  // window column of grid column 1
// The column marker takes the window row just above grid row 1.
constexpr int kGridTop = 4;    // window row of grid row 1
constexpr int kColumnMarkerRow = kGridTop - 1;
constexpr int kRowMarkerWidth = 2;
constexpr int kStatusRow = 10;
constexpr int kLockFieldColumn = 10;
constexpr int kGlcdFieldColumn = 22;
constexpr int kFieldRow = 12;
constexpr int kCopyPromptRow = 15;

constexpr std::string_view kStatusText = "View ASCII character ";

// The preview area: columns 1 to 40, left of the row marker, and window rows 1 to 9, above
// the status line; a glyph too tall for those rows is previewed below the copy prompt
// instead. It shows the current glyph centred between as many neighbours on each side as fit.
constexpr int kPreviewRows = kStatusRow - 1;
constexpr int kPreviewColumns = 40;
constexpr int kTallPreviewTop = kCopyPromptRow + 1;
constexpr int kPixelsPerCell = 2;  // a terminal cell is about twice as tall as it is wide

// The first help line is 79 characters, so the required width is 80. An 8-wide font gives min(50,
// 72) = 50; a 32-wide one gives min(50, 48) = 48, so its last cell lands on column 79 and column
// 80 stays free.
int GridLeft(int fontWidth) { return std::min(kGridLeft, RequiredScreenWidth() - fontWidth); }

// The column marker is the column's number, in two cells once numbers reach two digits.
int ColumnMarkerWidth(int fontWidth) { return fontWidth >= 10 ? 2 : 1; }

// Rounds up at two pixel rows per cell: 14 rows take 7 cell rows, 15 take 8.
int PreviewCellRows(int fontHeight) { return (fontHeight + kPixelsPerCell - 1) / kPixelsPerCell; }

int PreviewTop(int fontHeight) {
  // 16 rows take 8 cell rows, which fit the 9 rows above the status line; 19 rows take 10, so the
  // preview moves to window row 16.
  return PreviewCellRows(fontHeight) <= kPreviewRows ? 1 : kTallPreviewTop;
}

// The largest odd count of glyphs that fits the preview's width, so the current one is in
// the middle.
int PreviewReach(int fontWidth) { return (kPreviewColumns / fontWidth - 1) / 2; }

void MoveTo(Console& console, int column, int row) {
  MoveCursor(console, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

void MoveToCell(Console& console, int fontWidth, int row, int column) {
  // Grid cell (1, 1) is at window column GridLeft and window row 4, hence the minus one on each
  // axis.
  MoveTo(console, column + GridLeft(fontWidth) - 1, row + kGridTop - 1);
}

void SetColours(Console& console, std::uint8_t foreground, std::uint8_t background) {
  SetBackground(console, background);
  SetForeground(console, foreground);
}

void DrawHelpLine(Console& console, int screenRow, std::string_view text) {
  MoveTo(console, 1, screenRow);
  SetColours(console, kRed, kLightGrey);
  WriteText(console, text);
  ClearToLineEnd(console);
}

void DrawFileLine(Console& console, std::string_view fileName, int fontWidth, int fontHeight) {
  SetColours(console, kBlue, kCyan);
  WriteText(console, "Editing file \"");
  WriteText(console, fileName);
  WriteText(console, "\"     Size: ");
  WriteNumber(console, fontWidth, 0);
  WriteText(console, "x");
  WriteNumber(console, fontHeight, 0);
  ClearToLineEnd(console);
}

std::string_view LockFieldText(const EditorState& editor) {
  // Ten blanks, as wide as the locked texts, so switching the lock off erases them.
  if (!editor.locked) return "          ";
  return editor.lockValue ? "LOCKED ON " : "LOCKED OFF";
}

bool PreviewPixel(const FontStore& font, std::uint8_t code, int row, int column) {
  // For an odd height, the last cell row pairs the bottom pixel row with a row past the glyph;
  // that row is shown off and never read.
  return row <= font.height && PixelIsOn(font, code, row, column);
}

std::string PreviewLine(const FontStore& font, std::uint8_t code, int top) {
  std::string line;
  const int reach = PreviewReach(font.width);
  for (int offset = -reach; offset <= reach; ++offset) {
    // Codes wrap in 8 bits: with a reach of 2, code 0 shows glyphs 254, 255, 0, 1 and 2.
    const auto shown = static_cast<std::uint8_t>(code + offset);
    for (int column = 1; column <= font.width; ++column)
      line.push_back(static_cast<char>(HalfBlockByte(PreviewPixel(font, shown, top, column),
                                                     PreviewPixel(font, shown, top + 1, column))));
  }
  return line;
}

}  // namespace

bool IsSpecifiedShape(int fontWidth, int fontHeight) {
  return fontWidth == kDefaultGlyphWidth &&
         (fontHeight == 8 || fontHeight == 14 || fontHeight == 16);
}

std::string HelpLine2(int fontWidth, int fontHeight) {
  constexpr std::string_view kEightByEightOnly = "[8x8 only]";
  std::string line(kHelpLine2);
  if (!IsSpecifiedShape(fontWidth, fontHeight))
    line.replace(line.find(kEightByEightOnly), kEightByEightOnly.size(), "[NxN only]");
  return line;
}

int RequiredScreenWidth() { return static_cast<int>(kHelpLine1.size()) + 1; }

int RequiredScreenHeight(int fontHeight) {
  // A 16-row font puts its last grid row on window row 19 and its line end on row 20, past the
  // prompt on row 15. That gives 20 + 3 - 1 + 3 = 25 screen rows; an 8-row font gives 15 + 5 = 20.
  int lastWindowRow = std::max(kCopyPromptRow, fontHeight + kGridTop);
  return lastWindowRow + kEditingWindowTop - 1 + kRowsBelowEditingWindow;
}

void DrawFrame(Console& console, std::string_view fileName, int fontWidth, int fontHeight) {
  const int width = ScreenWidth(console);
  const int height = ScreenHeight(console);

  SetColours(console, kRed, kLightGrey);
  ClearWindow(console);
  WriteText(console, kBanner);
  WriteLineEnd(console);
  DrawFileLine(console, fileName, fontWidth, fontHeight);
  // The help lines are drawn on the last three screen rows while the window is still the whole
  // screen.
  DrawHelpLine(console, height - 2, kHelpLine1);
  DrawHelpLine(console, height - 1, HelpLine2(fontWidth, fontHeight));
  DrawHelpLine(console, height, kHelpLine3);

  // The window runs from row 3 to the row above the help lines, so clearing or writing inside it
  // never touches the frame.
  SetWindow(console, 1, kEditingWindowTop, static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(height - kRowsBelowEditingWindow));
  SetColours(console, kYellow, kBlack);
  ClearWindow(console);
}

void DrawGrid(Console& console, const FontStore& font, std::uint8_t code) {
  for (int row = 1; row <= font.height; ++row) {
    MoveToCell(console, font.width, row, 1);
    for (int column = 1; column <= font.width; ++column)
      WriteChar(console, PixelIsOn(font, code, row, column) ? '@' : '.');
    // A line end follows every row, including the last; RequiredScreenHeight leaves a row for it
    // so the window does not scroll.
    WriteLineEnd(console);
  }
}

void DrawStatus(Console& console, const EditorState& editor) {
  MoveTo(console, 1, kStatusRow);
  SetForeground(console, kLightGreen);
  WriteText(console, kStatusText);
  WriteNumber(console, editor.currentCode, 3);
  WriteText(console, " \"");
  WriteChar(console, DisplayChar(editor.currentCode));
  WriteChar(console, '"');

  MoveTo(console, kLockFieldColumn, kFieldRow);
  SetForeground(console, kLightRed);
  WriteText(console, LockFieldText(editor));

  MoveTo(console, kGlcdFieldColumn, kFieldRow);
  SetForeground(console, kWhite);
  WriteText(console, editor.glcdMode ? "GLCD" : "    ");
}

// The column marker ends above its column; the row marker stands just left of the grid.
void MoveMarkers(Console& console, const FontStore& font, EditorState& editor) {
  const int gridLeft = GridLeft(font.width);
  const int markerWidth = ColumnMarkerWidth(font.width);
  // A 12-wide font at column 50 has two-cell column numbers, so column 1's number goes to window
  // columns 49 and 50, ending above its cell.
  const int columnMarkerStart = gridLeft - markerWidth;
  const int rowMarkerColumn = gridLeft - kRowMarkerWidth;
  SetForeground(console, kLightGreen);
  MoveTo(console, editor.markerColumn + columnMarkerStart, kColumnMarkerRow);
  // The old marker is blanked at its stored place, with the same width, before that place is
  // updated.
  WriteText(console, std::string(static_cast<std::size_t>(markerWidth), ' '));
  MoveTo(console, rowMarkerColumn, editor.markerRow + kGridTop - 1);
  WriteText(console, "  ");

  // The position stored here is the one drawn now, which the next call erases.
  editor.markerColumn = editor.cursorColumn;
  editor.markerRow = editor.cursorRow;
  MoveTo(console, editor.markerColumn + columnMarkerStart, kColumnMarkerRow);
  WriteNumber(console, editor.markerColumn, markerWidth);
  MoveTo(console, rowMarkerColumn, editor.markerRow + kGridTop - 1);
  WriteNumber(console, editor.markerRow, kRowMarkerWidth);
}

void PlaceCursor(Console& console, const FontStore& font, int row, int column) {
  SetForeground(console, kYellow);
  MoveToCell(console, font.width, row, column);
}

void DrawCell(Console& console, const FontStore& font, int row, int column, bool on) {
  WriteChar(console, on ? '@' : '.');
  // Writing the character moves the cursor on, so it is put back onto the cell.
  MoveToCell(console, font.width, row, column);
}

void DrawPreview(Console& console, const FontStore& font, std::uint8_t code) {
  // An 8-wide font gives a reach of (5-1)/2 = 2, so five glyphs fill 40 columns from column 1. A
  // 6-wide font gives (6-1)/2 = 2 and 30 columns, starting at 1 + 5 = 6. A 32-wide font gives a
  // reach of 0, one glyph starting at column 5.
  const int glyphs = 2 * PreviewReach(font.width) + 1;
  const int left = 1 + (kPreviewColumns - glyphs * font.width) / 2;
  SetForeground(console, kYellow);
  // Each screen row shows pixel rows top and top+1, one half block per pixel column.
  for (int top = 1, row = PreviewTop(font.height); top <= font.height;
       top += kPixelsPerCell, ++row) {
    MoveTo(console, left, row);
    WriteText(console, PreviewLine(font, code, top));
  }
}

void ClearPreview(Console& console, const FontStore& font) {
  const int top = PreviewTop(font.height);
  // A preview at the top blanks all nine rows above the status line; one below the prompt blanks
  // only the rows it used.
  const int rows = top == 1 ? kPreviewRows : PreviewCellRows(font.height);
  SetForeground(console, kYellow);
  for (int row = top; row < top + rows; ++row) {
    MoveTo(console, 1, row);
    WriteText(console, std::string(kPreviewColumns, ' '));
  }
}

void ShowCopyPrompt(Console& console) {
  MoveTo(console, 1, kCopyPromptRow);
  WriteText(console, kCopyPrompt);
}

void ClearCopyPrompt(Console& console) {
  MoveTo(console, 1, kCopyPromptRow);
  // Spaces as long as the prompt overwrite it, with the cursor left on the prompt row.
  WriteText(console, std::string(kCopyPrompt.size(), ' '));
}

std::uint8_t DisplayChar(std::uint8_t code) {
  return code == 7 || code == 10 || code == 13 ? ' ' : code;
}

}  // namespace kestrova
