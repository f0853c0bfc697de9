// The 8 x 8 PC text font in code page 437 order, compiled in from data/font/textfont.txt.
#pragma once

// Row by row from the top; bit 7 of each row byte is the leftmost pixel.
extern const unsigned char textFont8x8[256][8];
