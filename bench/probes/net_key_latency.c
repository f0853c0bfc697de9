/* Times a network guest's key presses to its paddle moving, as the players see it: presses
 * the guest's Up or Down arrow on the guest's X screen (through XTest, loaded at run time:
 * only its shared library is installed, not its header), then grabs the left paddle's
 * columns of both windows, the guest's and the host's, as fast as X allows, until the
 * paddle's top row has moved in each. Between presses it stops the paddle with S and serves
 * with Space, so that each press starts from a paddle at rest in a rally. Run by
 * measure-net.sh with the match already in its rally.
 *
 *   net_key_latency GUEST_DISPLAY GUEST_WINDOW HOST_DISPLAY HOST_WINDOW PRESSES
 *
 * Prints one line per press, "press N guest_ms G host_ms H" (-1: not seen within 1.5 s),
 * then "key_to_guest_p50=... key_to_guest_p95=... key_to_host_p50=... key_to_host_p95=...
 * picture_age_p50=... missed=N": picture age is the guest's time less the host's. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*FakeKeyEvent)(Display*, unsigned int, int, unsigned long);
static FakeKeyEvent fakeKey;

static double NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void Press(Display* display, KeySym symbol) {
  const unsigned int code = XKeysymToKeycode(display, symbol);
  fakeKey(display, code, 1, 0);
  fakeKey(display, code, 0, 0);
  XFlush(display);
}

/* The left paddle's top row in the window, in window rows: the first row whose pixel in
 * the paddle's middle column is its grey (0xAAAAAA); -1 when none shows. */
static int PaddleTop(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return -1;
  const int column = attributes.width * 5 / 320;
  XImage* image = XGetImage(display, window, column, 0, 1, attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) return -1;
  int top = -1;
  for (int y = 0; y < attributes.height && top < 0; ++y) {
    if ((XGetPixel(image, 0, y) & 0xFFFFFF) == 0xAAAAAA) top = y;
  }
  XDestroyImage(image);
  return top;
}

static int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Quantile(double* values, int count, double q) {
  if (count == 0) return -1;
  qsort(values, count, sizeof *values, CompareDoubles);
  return values[(int)(q * (count - 1) + 0.5)];
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: net_key_latency GUEST_DISPLAY GUEST_WINDOW HOST_DISPLAY HOST_WINDOW PRESSES\n");
    return 2;
  }
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  fakeKey = xtst != NULL ? (FakeKeyEvent)dlsym(xtst, "XTestFakeKeyEvent") : NULL;
  Display* guest = XOpenDisplay(argv[1]);
  Display* host = XOpenDisplay(argv[3]);
  if (fakeKey == NULL || guest == NULL || host == NULL) {
    fprintf(stderr, "net_key_latency: no XTest or no display\n");
    return 2;
  }
  const Window guestWindow = strtoul(argv[2], NULL, 0), hostWindow = strtoul(argv[4], NULL, 0);
  const int presses = atoi(argv[5]);
  if (presses < 1 || presses > 1000) return 2;
  double* toGuest = calloc(presses, sizeof(double));
  double* toHost = calloc(presses, sizeof(double));
  double* age = calloc(presses, sizeof(double));
  int guestSeen = 0, hostSeen = 0, ages = 0, missed = 0;
  for (int i = 0; i < presses; ++i) {
    Press(guest, XK_s);
    Press(guest, XK_space);
    usleep(400 * 1000);
    const int guestStart = PaddleTop(guest, guestWindow), hostStart = PaddleTop(host, hostWindow);
    /* towards the middle, so that the paddle has room to move */
    Press(guest, guestStart > 100 || guestStart < 0 ? XK_Up : XK_Down);
    const double pressed = NowMs();
    double guestMs = -1, hostMs = -1;
    while ((guestMs < 0 || hostMs < 0) && NowMs() - pressed < 1500) {
      if (guestMs < 0 && PaddleTop(guest, guestWindow) != guestStart) guestMs = NowMs() - pressed;
      if (hostMs < 0 && PaddleTop(host, hostWindow) != hostStart) hostMs = NowMs() - pressed;
    }
    printf("press %d guest_ms %.1f host_ms %.1f\n", i + 1, guestMs, hostMs);
    if (guestMs >= 0) toGuest[guestSeen++] = guestMs;
    if (hostMs >= 0) toHost[hostSeen++] = hostMs;
    if (guestMs >= 0 && hostMs >= 0) age[ages++] = guestMs - hostMs;
    if (guestMs < 0) ++missed;
  }
  Press(guest, XK_s);
  printf("key_to_guest_p50=%.1f key_to_guest_p95=%.1f key_to_host_p50=%.1f key_to_host_p95=%.1f "
         "picture_age_p50=%.1f missed=%d\n",
         Quantile(toGuest, guestSeen, 0.5), Quantile(toGuest, guestSeen, 0.95),
         Quantile(toHost, hostSeen, 0.5), Quantile(toHost, hostSeen, 0.95),
         Quantile(age, ages, 0.5), missed);
  return 0;
}
