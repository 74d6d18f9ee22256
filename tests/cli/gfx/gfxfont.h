/* The structures of an Adafruit GFX font, written from the description of the format alone so
   that the tests can build a generated font without the library: a glyph's bitmap offset in 16
   bits, its box and advance in 8 bits, its offsets from the cursor in signed 8 bits; a font's
   bitmap and glyph arrays, its first and last codes in 16 bits and its line height. */
#ifndef GFXFONT_H
#define GFXFONT_H

#include <stdint.h>

typedef struct {
  uint16_t bitmapOffset;
  uint8_t width;
  uint8_t height;
  uint8_t xAdvance;
  int8_t xOffset;
  int8_t yOffset;
} GFXglyph;

typedef struct {
  uint8_t* bitmap;
  GFXglyph* glyph;
  uint16_t first;
  uint16_t last;
  uint8_t yAdvance;
} GFXfont;

#endif
