// Test support for the song tool: runs bouncetron-zvr in a scratch folder and reads back
// what it wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ZvrFixture(const std::string& name) {
  return std::string(BOUNCETRON_SOURCE_DIR) + "/tests/tools/zvr/fixtures/" + name;
}

// The source of every song the game ships; none while the songs folder does not exist.
inline std::vector<std::filesystem::path> ShippedSongSources() {
  std::vector<std::filesystem::path> sources;
  const std::filesystem::path songs = std::filesystem::path(BOUNCETRON_SOURCE_DIR) / "data/songs";
  if (!std::filesystem::exists(songs)) return sources;
  for (const auto& entry : std::filesystem::directory_iterator(songs)) {
    if (entry.path().extension() == ".song") sources.push_back(entry.path());
  }
  return sources;
}

// The data file the build made from each shipped song.
inline std::vector<std::string> BuiltShippedSongs() {
  std::vector<std::string> built;
  for (const std::filesystem::path& source : ShippedSongSources()) {
    built.push_back(std::string(BOUNCETRON_DATA_DIR) + "/" + source.stem().string() + ".zvr");
  }
  return built;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for each test, removed afterwards.
struct ToolFolder {
  std::filesystem::path path;
  ToolFolder() { path = MakeScratchFolder("bouncetron-zvr-test"); }
  ~ToolFolder() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Runs the tool with the arguments; its standard output and error are kept apart.
inline ToolRun RunZvr(const std::vector<std::string>& arguments) {
  const std::string errFolder = MakeScratchFolder("bouncetron-zvr-stderr");
  const std::string errPath = errFolder + "/stderr";
  std::string command =
      ShellQuoted(std::filesystem::path(BOUNCETRON_BINARY_DIR) / "tools/zvr/bouncetron-zvr");
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " 2>" + ShellQuoted(errPath) + " </dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadText(errPath);
  std::filesystem::remove_all(errFolder);
  return run;
}

// A register write of a trace line: CALL SECONDS REG VALUE.
struct TracedWrite {
  long call = 0;
  double seconds = 0.0;
  int reg = 0;
  int value = 0;
};

inline std::vector<TracedWrite> ParseTrace(const std::string& text) {
  std::vector<TracedWrite> writes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    TracedWrite write;
    if (std::sscanf(line.c_str(), "%ld %lf %x %x", &write.call, &write.seconds, &write.reg,
                    &write.value) == 4) {
      writes.push_back(write);
    }
  }
  return writes;
}

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Every 16-bit sample of a WAV's data chunk, both channels.
inline std::vector<int16_t> WavSamples(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<int16_t> samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Le32(bytes, at + 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
      }
      break;
    }
    at += 8 + size;
  }
  return samples;
}
