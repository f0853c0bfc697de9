/* Whether the mouse pointer shows where it stands: exit status 0 when the cursor the X server
 * draws there has any pixel that is not wholly transparent, 1 when it is invisible. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "pointer_shown: cannot open the display\n");
    return 2;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == NULL) {
    fprintf(stderr, "pointer_shown: the server tells nothing of its cursor\n");
    return 2;
  }
  int shown = 0;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    if ((cursor->pixels[i] >> 24) != 0) shown = 1;
  }
  XFree(cursor);
  XCloseDisplay(display);
  return shown ? 0 : 1;
}
