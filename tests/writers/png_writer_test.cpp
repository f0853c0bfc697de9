// PNG files written from RGB bytes read back exactly, and bad requests leave no file.
#include "writers/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "support/headless.h"

namespace {

// Writes tiny pictures into a scratch folder and reads them back through libpng's simplified
// interface, so the writer is judged by an independent decoder. ReadPngRgb returns an empty vector
// on failure and leaves width and height as they were. File names are relative, so each test
// creates its ScratchFolder first.
std::vector<uint8_t> ReadPngRgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format is chosen after the header is read and before the buffer is sized, because
  // PNG_IMAGE_SIZE counts the channels of the format set here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

TEST(PngWriter, WritesPixelsThatReadBackUnchanged) {
  ScratchFolder folder;
  const std::vector<uint8_t> rgb = {255, 0, 0, 0,   255, 0,   0,  0,   255,  //
                                    1,   2, 3, 252, 253, 254, 85, 170, 0};
  ASSERT_TRUE(WritePng("tiny.png", 3, 2, rgb));
  int width = 0, height = 0;
  EXPECT_EQ(ReadPngRgb("tiny.png", width, height), rgb);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
}

TEST(PngWriter, RefusesSizesThatDoNotMatchTheBytes) {
  ScratchFolder folder;
  const struct {
    const char* name;
    int width, height;
    // A 2 x 2 picture needs 12 bytes, so 11 and 13 miss by one. The last two cases do match their
    // product (0 x 2 x 3 = 0 and -2 x -2 x 3 = 12), so only a check of the sides themselves can
    // refuse them.
    size_t bytes;
  } cases[] = {{"too few", 2, 2, 11},
               {"too many", 2, 2, 13},
               {"no width", 0, 2, 0},
               {"negative", -2, -2, 12}};
  for (const auto& c : cases) {
    EXPECT_FALSE(WritePng("bad.png", c.width, c.height, std::vector<uint8_t>(c.bytes))) << c.name;
    EXPECT_FALSE(std::filesystem::exists("bad.png")) << c.name;
  }
}

TEST(PngWriter, WritesTransparencyThatReadsBackUnchanged) {
  ScratchFolder folder;
  // Three pixels of four bytes: opaque, fully transparent and about half transparent.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0, 10, 20, 30, 128};
  ASSERT_TRUE(WritePngWithAlpha("clear.png", 3, 1, rgba));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, "clear.png"));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
  EXPECT_EQ(read, rgba);
  EXPECT_FALSE(WritePngWithAlpha("short.png", 3, 1, std::vector<uint8_t>(11)));
  EXPECT_FALSE(std::filesystem::exists("short.png"));
}

TEST(PngWriter, ReportsAFolderThatCannotBeWritten) {
  ScratchFolder folder;
  // One pixel with three bytes is a valid request, so the path alone makes this fail.
  EXPECT_FALSE(WritePng("no/such/folder/snap.png", 1, 1, {1, 2, 3}));
}

}  // namespace
