// PNG output through libpng's simplified writing interface, into a file that replaces its
// target only once it is whole.
#include "writers/png_writer.h"

#include <png.h>

#include <cerrno>

#include "writers/tool_files.h"

namespace {

// pixels holds width * height pixels of channelCount bytes each, in the given format.
bool WritePngImage(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& pixels, png_uint_32 format, int channelCount,
                   std::string& error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * channelCount) {
    error = path + ": the picture's size does not match its pixels";
    return false;
  }
  OutputFile file;
  if (!OpenOutputFile(file, path, error)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  errno = 0;
  if (png_image_write_to_stdio(&image, file.stream, 0, pixels.data(), width * channelCount,
                               nullptr) == 0) {
    // libpng stops at the first write its stream refuses, whose reason errno still holds.
    file.failedErrno = errno != 0 ? errno : EIO;
  }
  png_image_free(&image);
  return CommitOutputFile(file, error);
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
  return WritePngImage(path, width, height, rgb, PNG_FORMAT_RGB, 3, error);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::string ignored;
  return WritePng(path, width, height, rgb, ignored);
}

bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba, std::string& error) {
  return WritePngImage(path, width, height, rgba, PNG_FORMAT_RGBA, 4, error);
}

bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba) {
  std::string ignored;
  return WritePngWithAlpha(path, width, height, rgba, ignored);
}
