/* Takes a picture of a window as it stands, in a few milliseconds, and writes it as a binary
 * PPM. The tests snap the game in a rally, whose points can come within a second: a
 * screenshot program that takes a quarter of a second to start on a busy machine misses them.
 * Fails, rather than waits, when the window has gone. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

/* The 8-bit value of the colour component under MASK in PIXEL. */
static unsigned Component(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return (unsigned)(((pixel & mask) >> shift) * 255UL / top);
}

static int IgnoreXError(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: grab_window WINDOW_ID OUT.ppm\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "grab_window: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    fprintf(stderr, "grab_window: window %s is not shown\n", argv[1]);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) {
    fprintf(stderr, "grab_window: cannot read window %s\n", argv[1]);
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (out == NULL) {
    perror(argv[2]);
    return 1;
  }
  fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      fputc((int)Component(pixel, image->red_mask), out);
      fputc((int)Component(pixel, image->green_mask), out);
      fputc((int)Component(pixel, image->blue_mask), out);
    }
  }
  const int failed = ferror(out) | (fclose(out) != 0);
  XDestroyImage(image);
  XCloseDisplay(display);
  if (failed) {
    perror(argv[2]);
    return 1;
  }
  return 0;
}
