// What drawing one frame costs the display where it presents into the window's framebuffer:
// the picture drawn on the processor with each filter (crisp, smooth, scanlines) at the
// picture sizes of a 960 x 720 window, a 1920 x 1080 screen and a 3840 x 2160 screen.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "hosts/window/display/crisp_scale.h"
#include "hosts/window/display/layout.h"
#include "hosts/window/display/picture_filter.h"
#include "machine/screen.h"

namespace {

void DrawCrispPicture(benchmark::State& state) {
  const PixelRect picture{0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  std::vector<uint8_t> pixels(screenBytes);
  std::mt19937 random(1);
  for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random() % 16);  // a few colours
  uint32_t colours[256];
  for (uint32_t& colour : colours) colour = static_cast<uint32_t>(random());
  const auto filter = static_cast<PictureFilter>(state.range(2));
  state.SetLabel(PictureFilterName(filter));
  CrispScaler scaler;
  const int scale = filter == PictureFilter::Smooth ? 1 : SharpScaleFor(picture, 0);
  PrepareCrispScaler(scaler, picture.width, picture.height, scale, scale,
                     filter == PictureFilter::Scanlines);
  std::vector<uint32_t> out(static_cast<size_t>(picture.width) * picture.height);
  for (auto _ : state) {
    DrawCrisp(scaler, pixels.data(), colours, reinterpret_cast<uint8_t*>(out.data()),
              picture.width * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}
BENCHMARK(DrawCrispPicture)
    ->ArgsProduct({{960}, {720}, {0, 1, 2}})
    ->ArgsProduct({{1440}, {1080}, {0, 1, 2}})
    ->ArgsProduct({{2880}, {2160}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
