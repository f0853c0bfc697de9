/* Watches the X screen for the game's first main-menu picture: waits for the "Bouncetron"
 * window to be mapped, then grabs it as fast as X allows until the highlighted menu item's
 * colour shows. Prints the wall-clock seconds of both moments. Run by
 * measure-window.sh, which notes the moment it started the game.
 *
 *   first_picture TIMEOUT_SECONDS HIGHLIGHT_RGB */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double WallSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

static Window FindGameWindow(Display* display) {
  Window root = DefaultRootWindow(display), parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = NULL;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name != NULL) {
      if (strcmp(name, "Bouncetron") == 0 &&
          XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children != NULL) XFree(children);
  return found;
}

/* The window smooths the picture to its size, so stroke edges blend: a colour within a few
 * steps of the highlight's in each component counts. */
static int Near(unsigned long pixel, unsigned long colour) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = (int)((pixel >> shift) & 255), b = (int)((colour >> shift) & 255);
    if (abs(a - b) > 6) return 0;
  }
  return 1;
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: first_picture TIMEOUT_SECONDS HIGHLIGHT_RGB\n");
    return 2;
  }
  const double deadline = WallSeconds() + atof(argv[1]);
  const unsigned long highlight = strtoul(argv[2], NULL, 16);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  /* The window may go away between finding it and grabbing it. */
  XSetErrorHandler(IgnoreErrors);
  Window window = 0;
  double windowSeconds = 0;
  while (WallSeconds() < deadline) {
    if (window == 0) {
      window = FindGameWindow(display);
      if (window != 0 && windowSeconds == 0) windowSeconds = WallSeconds();
      continue;
    }
    XWindowAttributes attributes;
    XImage* image = NULL;
    const double before = WallSeconds();
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
      image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                        (unsigned)attributes.height, AllPlanes, ZPixmap);
    const double after = WallSeconds();
    if (image == NULL) {
      /* Gone again: the game may open its window more than once. */
      window = 0;
      continue;
    }
    int seen = 0;
    for (int y = 0; y < attributes.height && !seen; y += 2)
      for (int x = 0; x < attributes.width && !seen; x += 2)
        seen = Near(XGetPixel(image, x, y), highlight);
    XDestroyImage(image);
    if (seen) {
      /* The picture was on the screen by the end of the grab, and not before its start. */
      printf("window_s=%.4f picture_s=%.4f grab_ms=%.2f\n", windowSeconds, after,
             (after - before) * 1e3);
      return 0;
    }
  }
  printf("no menu picture\n");
  return 1;
}
