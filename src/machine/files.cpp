// Binary file reading in the current directory; nothing here creates or changes a file.
#include "machine/files.h"

#include <sys/stat.h>

bool OpenFileForReading(const std::string& name, GameFile& file) {
  file = GameFile{};
  struct stat info {};
  // A directory or a device of that name is not a readable data file.
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  file.stream = std::fopen(name.c_str(), "rb");
  if (file.stream == nullptr) return false;
  const long long size = info.st_size;
  file.length = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  return true;
}

int32_t FileLength(const GameFile& file) {
  return file.length;
}

int32_t FilePosition(const GameFile& file) {
  return file.position;
}

int32_t ReadFileBytes(GameFile& file, int32_t count, uint8_t* destination) {
  if (file.stream == nullptr || count <= 0) return 0;
  const size_t got = std::fread(destination, 1, static_cast<size_t>(count), file.stream);
  file.position += static_cast<int32_t>(got);
  return static_cast<int32_t>(got);
}

void CloseFile(GameFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file.stream = nullptr;
}
