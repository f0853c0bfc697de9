// Which GL renderer names are software rasterisers, as Mesa, Google, Apple and Windows give
// them, against GPUs whose names carry the same words for other reasons.
#include <gtest/gtest.h>

#include "hosts/window/display/software_gl.h"

namespace {

struct RendererCase {
  const char* name;
  bool software;
};

TEST(SoftwareRasteriser, IsToldFromAGpuByItsName) {
  const RendererCase cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},  // Mesa's oldest
      {"SwiftShader Device (Subzero) (0x0000C0DE)", true},
      {"Apple Software Renderer", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},  // WSL without a GPU
      {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},       // case does not matter
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"virgl (Virtio-GPU)", false},  // a virtual machine drawing on its host's GPU
      {"", false},
  };
  for (const RendererCase& c : cases) {
    EXPECT_EQ(NamesSoftwareRasteriser(c.name), c.software) << '"' << c.name << '"';
  }
}

}  // namespace
