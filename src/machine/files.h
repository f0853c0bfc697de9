// Binary file reading in the current directory: nothing here creates or changes a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct GameFile {
  std::FILE* stream = nullptr;
  int32_t length = 0;
  int32_t position = 0;
};

// False when the file does not exist or cannot be read.
bool OpenFileForReading(const std::string& name, GameFile& file);
int32_t FileLength(const GameFile& file);
int32_t FilePosition(const GameFile& file);
// Reads at the current position; returns how many bytes came (fewer at the end of the file).
int32_t ReadFileBytes(GameFile& file, int32_t count, uint8_t* destination);
void CloseFile(GameFile& file);
