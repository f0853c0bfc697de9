// Screenshots through libpng's simplified writing interface, into files made new for them.
#include "hosts/window/player/screenshots.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/window/environment.h"
#include "hosts/window/player/capture_files.h"
#include "hosts/window/player/window_status.h"
#include "machine/screen.h"

namespace {

// error, on failure: "cannot write PATH: why", the system's reason where there is one (a
// full disk, a file-size limit), else libpng's.
bool WritePngFile(const std::string& path, png_image& image, const void* pixels, int rowBytes,
                  const void* colourMap, std::string& error) {
  // errno starts from zero so that a failure libpng finds by itself, with no system call failing,
  // can fall through to libpng's own message below.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = png_image_write_to_stdio(&image, file, 0, pixels, rowBytes, colourMap) != 0;
  // Taken at once, since freeing the image and closing the file may both change errno.
  int failed = written ? 0 : errno;
  const std::string libraryReason = image.message;
  png_image_free(&image);
  errno = 0;
  // stdio may hold the last bytes until the close, so a full disk can first show here. An earlier
  // failure keeps its own reason.
  if (std::fclose(file) != 0 && written) {
    written = false;
    failed = errno;
  }
  if (!written) {
    error = "cannot write " + path + ": " +
            (failed != 0 ? std::strerror(failed)
                         : (libraryReason.empty() ? "write error" : libraryReason.c_str()));
  }
  return written;
}

// rgb must hold height rows of width * 3 bytes with no padding between them: at width 640, each
// row is 1920 bytes.
bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                 std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A window-sized picture is large; the player is waiting for the next frame, not for
  // the smallest file.
  image.flags = PNG_IMAGE_FLAG_FAST;
  return WritePngFile(path, image, rgb.data(), width * 3, nullptr, error);
}

}  // namespace

bool WriteIndexedScreenPng(const std::string& path, const HandedFrame& frame, std::string& error) {
  std::array<uint8_t, 256 * 3> colourMap{};
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) {
      // The map is flat RGB triples: the green of entry 5 goes to 3 * 5 + 1 = 16.
      colourMap[3 * entry + c] = WidenPaletteComponent(frame.palette[entry][c]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = screenWidth;
  image.height = screenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  // All 256 entries are handed over, so whatever byte a pixel holds has a colour.
  image.colormap_entries = 256;
  return WritePngFile(path, image, frame.pixels.data(), screenWidth, colourMap.data(), error);
}

void TakeScreenshot(const HandedFrame& frame, const std::vector<uint8_t>& shown, int shownWidth,
                    int shownHeight) {
  const bool haveShown = !shown.empty() && shownWidth > 0 && shownHeight > 0;
  // The order matters: paths[0] is written as the game's screen and paths[1] as the window.
  std::vector<std::string> suffixes = {".png"};
  if (haveShown) suffixes.push_back("-window.png");
  std::string note;
  const std::string folder = CaptureFolder(CaptureKind::Pictures, LookUpEnvironment, &note);
  // A note that comes with a folder is only a remark, and the screenshot goes on; without a folder
  // it becomes the error.
  if (!folder.empty() && !note.empty()) std::fprintf(stderr, "bouncetron: %s\n", note.c_str());
  CaptureFiles files;
  std::string error = note;
  bool written =
      !folder.empty() && CreateCaptureFiles(folder, LocalTimeNow(), suffixes, files, error);
  // Each step runs only if those before it succeeded, so error tells of the one that failed.
  written = written && WriteIndexedScreenPng(files.paths[0], frame, error);
  written =
      written && (!haveShown || WriteRgbPng(files.paths[1], shown, shownWidth, shownHeight, error));
  if (!written) {
    // Both names go even when the first picture was written whole, so a failed screenshot doesn't
    // leave half a pair.
    for (const std::string& path : files.paths) std::remove(path.c_str());
    std::fprintf(stderr, "bouncetron: no screenshot: %s\n", error.c_str());
    AnnounceInTitle("no screenshot: " + error);
    return;
  }
  AnnounceInTitle("screenshot " + ShortPath(files.paths[0], LookUpEnvironment));
}
