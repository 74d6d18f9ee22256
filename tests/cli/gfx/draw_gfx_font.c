/* Draws every glyph of a generated GFX font as GFX places its pixels, and prints what each cell
   shows. Built with -DFONT_HEADER='"font.h"' -DFONT=identifier -DBASELINE=IDENTIFIER_BASELINE.

   The cursor stands on the baseline, BASELINE rows below the top of a cell; a glyph's bits are
   read most significant first, row after row of its box, with no break at a row's end; its box
   starts xOffset pixels right of the cursor and yOffset rows below it.

   Prints "first last yAdvance baseline", then for each code "xAdvance xOffset yOffset width
   height CELL", CELL being the cell's rows in hex, (xAdvance + 7) / 8 bytes a row, the leftmost
   pixel in bit 7. A pixel drawn outside the cell fails with exit status 1. */
#include <stdio.h>
#include <string.h>

#include "gfxfont.h"
#include FONT_HEADER

#define MARGIN 64
#define CANVAS (2 * MARGIN + 64)

static unsigned char canvas[CANVAS][CANVAS];

static int DrawGlyph(const GFXfont* font, int code, int cursorX, int cursorY) {
  const GFXglyph* glyph = &font->glyph[code - font->first];
  const uint8_t* bitmap = font->bitmap + glyph->bitmapOffset;
  unsigned bits = 0;
  int bit = 0;
  int x, y;
  for (y = 0; y < glyph->height; ++y)
    for (x = 0; x < glyph->width; ++x, ++bit) {
      int column = cursorX + glyph->xOffset + x;
      int row = cursorY + glyph->yOffset + y;
      if (bit % 8 == 0) bits = *bitmap++;
      if ((bits & 0x80) != 0) {
        if (column < 0 || column >= CANVAS || row < 0 || row >= CANVAS) return 0;
        canvas[row][column] = 1;
      }
      bits <<= 1;
    }
  return 1;
}

/* Prints the cell at (left, top) and fails when any pixel lies outside it. */
static int PrintCell(int left, int top, int width, int height) {
  int x, y;
  for (y = 0; y < CANVAS; ++y)
    for (x = 0; x < CANVAS; ++x)
      if (canvas[y][x] && (x < left || x >= left + width || y < top || y >= top + height)) return 0;
  for (y = top; y < top + height; ++y)
    for (x = left; x < left + width; x += 8) {
      unsigned byte = 0;
      int k;
      for (k = 0; k < 8 && x + k < left + width; ++k)
        if (canvas[y][x + k]) byte |= 0x80u >> k;
      printf("%02X", byte);
    }
  return 1;
}

int main(void) {
  const GFXfont* font = &FONT;
  int code;
  printf("%u %u %u %d\n", (unsigned)font->first, (unsigned)font->last, (unsigned)font->yAdvance,
         BASELINE);
  for (code = font->first; code <= font->last; ++code) {
    const GFXglyph* glyph = &font->glyph[code - font->first];
    memset(canvas, 0, sizeof canvas);
    printf("%u %d %d %u %u ", (unsigned)glyph->xAdvance, glyph->xOffset, glyph->yOffset,
           (unsigned)glyph->width, (unsigned)glyph->height);
    if (!DrawGlyph(font, code, MARGIN, MARGIN + BASELINE) ||
        !PrintCell(MARGIN, MARGIN, glyph->xAdvance, font->yAdvance)) {
      fprintf(stderr, "code %d draws outside its cell\n", code);
      return 1;
    }
    printf("\n");
  }
  return 0;
}
