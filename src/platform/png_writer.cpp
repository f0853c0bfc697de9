// PNG output through libpng's simplified writing interface, into a file that replaces its
// target only once it is whole.
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>

#include "platform/tool_files.h"

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    error = path + ": the picture's size does not match its pixels";
    return false;
  }
  OutputFile file;
  if (!OpenOutputFile(file, path, error)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  if (png_image_write_to_stdio(&image, file.stream, 0, rgb.data(), width * 3, nullptr) == 0) {
    // libpng stops at the first write its stream refuses, whose reason errno still holds.
    file.failedErrno = errno != 0 ? errno : EIO;
  }
  png_image_free(&image);
  return CommitOutputFile(file, error);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::string ignored;
  return WritePng(path, width, height, rgb, ignored);
}
