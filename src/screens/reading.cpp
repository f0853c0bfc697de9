// The page of text to read, with the rule of the game and the makers' addresses.
#include "build_settings.h"
#include "display/glyph_font.h"
#include "machine/screen.h"
#include "screens/setup_screens.h"

void ReadingScreen() {
  ClearScreen();
  DrawText("Stupid Rubbish That You Will Read", 10, 0, 1, 3, 3, 0);
  DrawText("You play until someone", 60, 30, 1, 1, 5, 128);
  DrawText("reaches 7 points.", 80, 45, 1, 1, 5, 128);
  DrawText("Do something worthwhile!  Add some", 0, 65, 1, 1, 2, 64);
  DrawText("meaning to your life!  Visit us on", 0, 80, 1, 1, 2, 64);
  DrawText("the Internet via FTP & WWW!", 30, 95, 1, 1, 2, 64);
  DrawText("WWW", 60, 110, 3, 3, 4, 0);
  DrawText(makersWebAddress, 10, 135, 1, 1, 5, 128);
  DrawText("ftp", 45, 150, 3, 3, 4, 0);
  DrawText(makersFtpAddress, 20, 175, 1, 1, 5, 128);
  WaitAnyKey();
}
