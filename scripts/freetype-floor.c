/* The floor for importing a font through FreeType: opens the font, draws 256 characters
 * monochrome at one pixel size into 8 x HEIGHT cells (baseline at the ascender, left bearing
 * from the first column) and writes the 4096 or fewer bytes. Nothing is checked beyond what
 * FreeType needs; measure-import.py times the converter against it.
 *
 * Usage: freetype-floor FONT SIZE HEIGHT OUT CODEPOINTS   (CODEPOINTS: 256 hex numbers, "0,263a,...")
 * Build: cc -O2 -I/usr/include/freetype2 freetype-floor.c -lfreetype
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <stdlib.h>

enum { kCodes = 256, kWidth = 8 };

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  int size = atoi(argv[2]), height = atoi(argv[3]);
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) return 1;
  if (FT_Set_Pixel_Sizes(face, 0, size)) return 1;
  static unsigned char cells[kCodes * 16];
  long ascender = (face->size->metrics.ascender + 63) >> 6;
  char* list = argv[5];
  for (int code = 0; code < kCodes; ++code) {
    unsigned long character = strtoul(list, &list, 16);
    if (*list == ',') ++list;
    FT_UInt index = character ? FT_Get_Char_Index(face, character) : 0;
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    FT_GlyphSlot slot = face->glyph;
    for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
      long y = ascender - slot->bitmap_top + r;
      const unsigned char* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
      for (unsigned c = 0; c < slot->bitmap.width; ++c) {
        long x = slot->bitmap_left + c;
        if (y >= 0 && y < height && x >= 0 && x < kWidth && (row[c / 8] & (0x80 >> (c % 8))))
          cells[code * height + y] |= 0x80 >> x;
      }
    }
  }
  FILE* out = fopen(argv[4], "wb");
  if (!out || fwrite(cells, 1, (size_t)kCodes * height, out) != (size_t)kCodes * height) return 1;
  return fclose(out) != 0;
}
