// Where the 320 x 200 screen goes in a window of any size: a 4:3 picture (each pixel 1.2
// times as tall as wide), centred with black bars, and the sizes that keep it crisp.
#pragma once

#include "hosts/window/display/picture_filter.h"

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 rectangle that fits the output, centred.
PixelRect LetterboxRect(int outputWidth, int outputHeight);

// The whole multiple of 320 x 200 to blow the screen up to, nearest-neighbour, before it is
// smoothed to the picture: the least one at least as large as the picture both ways, so the
// smoothing only ever shrinks a little; never past the largest texture side (0: no limit),
// nor past sharpScaleCap, beyond which the picture is smoothed up from the cap (its edges
// then blend over a pixel or two of a very large picture).
inline constexpr int sharpScaleCap = 8;  // 2560 x 1600, 16 MB
int SharpScaleFor(const PixelRect& picture, int maxTextureSide);

// The window's starting multiple of 320 x 240: the largest that fits the usable desktop,
// leaving room for the window's title bar.
int StartWindowScale(int usableWidth, int usableHeight);

// The window's starting size: that multiple where one fits, else the largest 4:3 size that
// does, so that even a 320 x 200 screen holds the whole window.
PixelRect StartWindowSize(int usableWidth, int usableHeight);

// A window of the size asked for, shrunk where it is larger than the usable desktop (less
// room for a title bar, as StartWindowSize leaves), and centred on it: the usable area's
// own origin counts. keepShape: shrunk at its own aspect (a multiple of 320 x 240 stays
// 4:3), else each side on its own.
PixelRect PlaceWindow(int width, int height, const PixelRect& usable, bool keepShape);

// Whole-number scaling: every pixel of the screen becomes the same block of wide x high
// output pixels, high the nearest whole number to 1.2 wide (exactly 4:3 at 5 x 6), the
// largest that fits, centred; a window too small for 1 x 1 gets the letterbox instead.
PixelRect IntegerPictureRect(int outputWidth, int outputHeight);

// Where the picture goes in an output of this size, and the whole multiples the screen is
// blown up by, across and down, before it is smoothed to the picture: the letterbox with
// SharpScaleFor both ways, or with integerScaling the largest whole blocks, which need no
// smoothing (where not even 1 x 1 fits, the letterbox as usual).
struct PicturePlan {
  PixelRect picture;
  int columnScale = 1;
  int rowScale = 1;
  bool smooth = true;
};
PicturePlan PlanPicture(int outputWidth, int outputHeight, bool integerScaling, int maxTextureSide);

// The plan as the filter draws it: smoothing bilinearly is a blow-up by 1 x 1 first.
PicturePlan FilteredPlan(const PicturePlan& plan, PictureFilter filter);

// How the window draws its picture, beyond the frame itself: whole blocks or the crisp fill,
// the filter, and the window's status line over the picture or not (in full screen, where no
// title shows).
struct PictureStyle {
  bool integerScaling = false;
  PictureFilter filter = PictureFilter::Crisp;
  bool statusLine = false;
};
