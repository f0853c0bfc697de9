// Where the 320 x 200 screen goes in a window of any size.
#include "hosts/window/display/layout.h"

#include <algorithm>
#include <cstdint>

namespace {
// Works out window and picture rectangles in whole-number arithmetic, keeping no state and calling
// no window system. For opening a window, one step picks a size from the desktop's and another
// shrinks and centres it in the usable area. For drawing, PlanPicture chooses a letterboxed or
// whole-multiple rectangle and derives the enlargement of the source pixels from it; FilteredPlan
// then adjusts that plan for the filter.
constexpr int pictureAspectWide = 4;
constexpr int pictureAspectHigh = 3;
constexpr int sourceWidth = 320;
constexpr int sourceHeight = 200;
// Height held back for the title bar, in pixels. The start size and PlaceWindow both subtract it,
// so a size chosen by the first is not shrunk by the second.
constexpr int titleBarAllowance = 64;
}  // namespace

// Cross-multiplying finds the side that limits the picture. For 1920 x 1080, 5760 exceeds 4320, so
// the height limits: 1440 x 1080 at x 240. An output with no area gives the default rectangle.
PixelRect LetterboxRect(int outputWidth, int outputHeight) {
  PixelRect rect;
  if (outputWidth <= 0 || outputHeight <= 0) return rect;
  // 64-bit products: a huge output must not overflow the comparison.
  if (static_cast<long long>(outputWidth) * pictureAspectHigh <=
      static_cast<long long>(outputHeight) * pictureAspectWide) {
    rect.width = outputWidth;
    rect.height = static_cast<int>(static_cast<long long>(outputWidth) * pictureAspectHigh /
                                   pictureAspectWide);
  } else {
    rect.height = outputHeight;
    rect.width = static_cast<int>(static_cast<long long>(outputHeight) * pictureAspectWide /
                                  pictureAspectHigh);
  }
  // Division can round a side down to nothing: an output 1 wide gives a height of 0, raised here
  // to 1.
  rect.width = std::max(rect.width, 1);
  rect.height = std::max(rect.height, 1);
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}

// Both ratios are rounded up and the larger taken, so the enlarged source is no smaller than the
// picture unless a cap steps in. 1440 x 1080 gives 5 and 6, hence 6 before the caps.
int SharpScaleFor(const PixelRect& picture, int maxTextureSide) {
  const int wide = (picture.width + sourceWidth - 1) / sourceWidth;
  const int high = (picture.height + sourceHeight - 1) / sourceHeight;
  // A renderer that names no limit reports 0.
  const int largest = maxTextureSide > 0 ? std::max(1, maxTextureSide / sourceWidth) : 64;
  return std::clamp(std::max(wide, high), 1, std::min(largest, sharpScaleCap));
}

// For 1920 x 1080 the width allows 6 and the height, (1080 - 64) / 240, allows 4, so the answer is
// 4.
int StartWindowScale(int usableWidth, int usableHeight) {
  const int wide = usableWidth / sourceWidth;
  const int high =
      (usableHeight - titleBarAllowance) / (sourceWidth * pictureAspectHigh / pictureAspectWide);
  return std::max(1, std::min(wide, high));
}

PixelRect StartWindowSize(int usableWidth, int usableHeight) {
  const int scale = StartWindowScale(usableWidth, usableHeight);
  const int multipleHeight = sourceWidth * pictureAspectHigh / pictureAspectWide * scale;
  // StartWindowScale never answers less than 1, even where 1 does not fit, so the fit is tested
  // again.
  if (sourceWidth * scale <= usableWidth && multipleHeight + titleBarAllowance <= usableHeight) {
    return PixelRect{0, 0, sourceWidth * scale, multipleHeight};
  }
  // A screen too small for even one multiple: room for a title bar if that leaves at least
  // half of it, else the whole height.
  const int lessTitleBar = usableHeight - titleBarAllowance;
  // A height of 200 leaves 136, at least half, and is reduced; 100 would leave 36, so all 100 are
  // used.
  const int height = lessTitleBar >= usableHeight / 2 ? lessTitleBar : usableHeight;
  const PixelRect fitted = LetterboxRect(std::max(usableWidth, 1), std::max(height, 1));
  return PixelRect{0, 0, fitted.width, fitted.height};
}

PixelRect PlaceWindow(int width, int height, const PixelRect& usable, bool keepShape) {
  PixelRect placed{0, 0, std::max(width, 1), std::max(height, 1)};
  const int roomWidth = std::max(usable.width, 1);
  const int lessTitleBar = usable.height - titleBarAllowance;
  const int roomHeight =
      std::max(lessTitleBar >= usable.height / 2 ? lessTitleBar : usable.height, 1);
  if (placed.width > roomWidth || placed.height > roomHeight) {
    if (keepShape) {
      // The larger of the two shrinks sets the size; 64-bit, as sizes multiply.
      if (static_cast<int64_t>(placed.width) * roomHeight >
          static_cast<int64_t>(placed.height) * roomWidth) {
        // The height comes first because it divides by the old width, which the next statement
        // overwrites; the other branch mirrors this. Keeping its shape, 1920 x 1440 on a 1920 x
        // 1080 desktop becomes 1354 x 1016.
        placed.height =
            static_cast<int>(static_cast<int64_t>(placed.height) * roomWidth / placed.width);
        placed.width = roomWidth;
      } else {
        placed.width =
            static_cast<int>(static_cast<int64_t>(placed.width) * roomHeight / placed.height);
        placed.height = roomHeight;
      }
    } else {
      placed.width = std::min(placed.width, roomWidth);
      placed.height = std::min(placed.height, roomHeight);
    }
  }
  // Centred in the whole usable area, so a window of the full reduced height has half the
  // allowance above it.
  placed.x = usable.x + (usable.width - placed.width) / 2;
  placed.y = usable.y + (usable.height - placed.height) / 2;
  return placed;
}

PixelRect IntegerPictureRect(int outputWidth, int outputHeight) {
  PixelRect rect;
  // Starts at the widest multiple and steps down until the height fits too. In 1920 x 1080, 6 and
  // 5 need 1400 and 1200 rows; 4 needs 1000, giving 1280 x 1000.
  for (int wide = std::max(outputWidth / sourceWidth, 1); wide >= 1; --wide) {
    // Rows 1.2 times as tall as the columns are wide, rounded to the nearest whole pixel.
    const int high = (wide * 12 + 5) / 10;
    if (sourceWidth * wide <= outputWidth && sourceHeight * high <= outputHeight) {
      rect.width = sourceWidth * wide;
      rect.height = sourceHeight * high;
      rect.x = (outputWidth - rect.width) / 2;
      rect.y = (outputHeight - rect.height) / 2;
      return rect;
    }
  }
  // Reached when not even 320 x 200 fits.
  return LetterboxRect(outputWidth, outputHeight);
}

PicturePlan PlanPicture(int outputWidth, int outputHeight, bool integerScaling,
                        int maxTextureSide) {
  PicturePlan plan;
  plan.picture = integerScaling ? IntegerPictureRect(outputWidth, outputHeight)
                                : LetterboxRect(outputWidth, outputHeight);
  // The width must be above zero because 0 also divides evenly and would give scales of 0. The
  // letterbox fallback fails the test and takes the other branch.
  const bool wholeBlocks = integerScaling && plan.picture.width > 0 &&
                           plan.picture.width % sourceWidth == 0 &&
                           plan.picture.height % sourceHeight == 0;
  if (wholeBlocks) {
    // The two scales may differ: 1280 x 1000 gives columns of 4 and rows of 5.
    plan.columnScale = plan.picture.width / sourceWidth;
    plan.rowScale = plan.picture.height / sourceHeight;
    plan.smooth = false;
  } else {
    plan.columnScale = plan.rowScale = SharpScaleFor(plan.picture, maxTextureSide);
  }
  return plan;
}

// Only Smooth alters the plan, dropping the enlargement to 1 so that smoothing works on the source
// pixels themselves. The picture's rectangle stays the same for every filter.
PicturePlan FilteredPlan(const PicturePlan& plan, PictureFilter filter) {
  PicturePlan filtered = plan;
  if (filter == PictureFilter::Smooth) {
    filtered.columnScale = filtered.rowScale = 1;
    filtered.smooth = true;
  }
  return filtered;
}
