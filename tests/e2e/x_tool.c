/* What the window tests do to and read from the private X screen, where the stock tools are
 * too slow or cannot:
 *   x_tool close WINDOW_ID         asks the window to close, as a window manager's close
 *                                  button does (Xvfb runs no window manager)
 *   x_tool destroy WINDOW_ID       destroys another client's window, as a misbehaving program
 *                                  or a window manager bug can
 *   x_tool grab WINDOW_ID OUT.ppm  a picture of the window as it stands, in milliseconds
 *   x_tool pointer-shown           status 0 when the pointer shows, 1 when it is invisible
 * Status 2 for a wrong command line or no display. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Display* OpenDisplay(const char* command) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) fprintf(stderr, "x_tool %s: cannot open the display\n", command);
  return display;
}

static Window WindowOf(const char* id) {
  return (Window)strtoul(id, NULL, 0);
}

/* A WM_DELETE_WINDOW client message. */
static int Close(Display* display, Window window) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent != 0 ? 0 : 1;
}

static int Destroy(Display* display, Window window) {
  XDestroyWindow(display, window);
  XSync(display, False);
  return 0;
}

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

/* The tests snap the game in a rally, whose points can come within a second: a screenshot
 * program that takes a quarter of a second to start on a busy machine misses them. Fails,
 * rather than waits, when the window has gone. Writes a binary PPM. */
static int Grab(Display* display, Window window, const char* id, const char* path) {
  XSetErrorHandler(IgnoreXError);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    fprintf(stderr, "x_tool grab: window %s is not shown\n", id);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) {
    fprintf(stderr, "x_tool grab: cannot read window %s\n", id);
    return 1;
  }
  FILE* out = fopen(path, "wb");
  if (out == NULL) {
    perror(path);
    XDestroyImage(image);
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
  if (failed) {
    perror(path);
    return 1;
  }
  return 0;
}

/* Shown when the cursor the X server draws has any pixel not wholly transparent. */
static int PointerShown(Display* display) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == NULL) {
    fprintf(stderr, "x_tool pointer-shown: the server tells nothing of its cursor\n");
    return 2;
  }
  int shown = 0;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    if ((cursor->pixels[i] >> 24) != 0) shown = 1;
  }
  XFree(cursor);
  return shown ? 0 : 1;
}

int main(int argc, char** argv) {
  const char* command = argc > 1 ? argv[1] : "";
  const int window = strcmp(command, "close") == 0 || strcmp(command, "destroy") == 0;
  const int grab = strcmp(command, "grab") == 0;
  const int pointer = strcmp(command, "pointer-shown") == 0;
  if (!((window && argc == 3) || (grab && argc == 4) || (pointer && argc == 2))) {
    fprintf(stderr,
            "usage: x_tool close|destroy WINDOW_ID | grab WINDOW_ID OUT.ppm | pointer-shown\n");
    return 2;
  }
  Display* display = OpenDisplay(command);
  if (display == NULL) return 2;
  int status = 0;
  if (pointer) {
    status = PointerShown(display);
  } else if (grab) {
    status = Grab(display, WindowOf(argv[2]), argv[2], argv[3]);
  } else if (strcmp(command, "close") == 0) {
    status = Close(display, WindowOf(argv[2]));
  } else {
    status = Destroy(display, WindowOf(argv[2]));
  }
  XCloseDisplay(display);
  return status;
}
