// Shared pieces of the music tests: a quiet headless machine whose clock moves only when a
// test moves it, song files built byte by byte, and the chip's registers rebuilt from the log.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fm/emulator.h"
#include "fm/register_write.h"
#include "hosts/replay/replay_host.h"
#include "music/fm_chip.h"
#include "music/song.h"
#include "support/scratch_folder.h"

namespace music_test {

inline void FailOnScriptEnd() {
  ADD_FAILURE() << "the replay ran out of script";
}

// Every host call free, the day starting at midnight: ClockSeconds is exactly the time
// moved on with ReplayAdvanceNanoseconds.
inline void BeginQuietReplay() {
  ReplayOptions options;
  options.echoTextToStdout = false;
  options.startSecondsSinceMidnight = 0.0;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.onScriptEnd = FailOnScriptEnd;
  ReplayBegin(options, {});
}

inline void AdvanceMs(int64_t ms) {
  ReplayAdvanceNanoseconds(ms * 1'000'000);
}

inline void PutWord(std::vector<uint8_t>& bytes, int16_t word) {
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

// A song file as its fields; Bytes() lays them out as the loader reads them.
struct SongFile {
  std::string magic = "Zevrin";
  float version = 1.0f;
  int16_t channelCount = 1;
  std::vector<FmInstrument> instruments;  // missing ones are written as zeros
  int16_t noteBufferFactor = 8;
  std::vector<int16_t> enabled;  // missing ones are written as 1
  std::vector<int16_t> words;    // the note data

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(magic.begin(), magic.end());
    uint32_t versionBits = 0;
    std::memcpy(&versionBits, &version, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(versionBits >> (8 * i)));
    PutWord(bytes, channelCount);
    for (int c = 0; c < channelCount && c < 16; ++c) {
      const FmInstrument in =
          c < static_cast<int>(instruments.size()) ? instruments[c] : FmInstrument{};
      for (int16_t w : {in.carrierCharacter, in.carrierLevel, in.carrierAttackDecay,
                        in.carrierSustainRelease, in.modulatorCharacter, in.modulatorLevel,
                        in.modulatorAttackDecay, in.modulatorSustainRelease}) {
        PutWord(bytes, w);
      }
    }
    PutWord(bytes, noteBufferFactor);
    for (int c = 0; c < channelCount && c < 16; ++c) {
      PutWord(bytes, c < static_cast<int>(enabled.size()) ? enabled[c] : int16_t{1});
    }
    for (int16_t w : words) PutWord(bytes, w);
    return bytes;
  }
};

// A folder of its own for each test, emptied at the start. They lie in one scratch folder
// made new for this process, so that two checkouts testing at once never empty each other's,
// and it goes when the process ends.
inline std::filesystem::path TestFolder() {
  static const struct ProcessFolder {
    std::string path = MakeScratchFolder("bouncetron-music");
    ~ProcessFolder() { std::filesystem::remove_all(path); }
  } processFolder;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = std::filesystem::path(processFolder.path) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

inline std::string WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// The left channel of a 16-bit stereo WAV whose data starts right after its 44-byte header.
inline std::vector<int16_t> ReadWavLeft(const std::filesystem::path& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  std::vector<int16_t> left;
  for (size_t at = 44; at + 3 < b.size(); at += 4) {
    left.push_back(static_cast<int16_t>(b[at] | (b[at + 1] << 8)));
  }
  return left;
}

// The frames where sound starts after at least 1000 quiet samples (the start counts as
// quiet), so a note's onset is told apart from the dips of its own wave. Quiet is at most
// 16 / 32768 (-66 dBFS): the output's high-pass lets a note's end ring down that far
// within a few tens of milliseconds, and a full voice's first sample after its key-on
// is well above it.
inline std::vector<size_t> SoundOnsetFrames(const std::vector<int16_t>& samples) {
  constexpr int quietLevel = 16;
  std::vector<size_t> onsets;
  size_t silentRun = 1000;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= quietLevel) {
      ++silentRun;
      continue;
    }
    if (silentRun >= 1000) onsets.push_back(i);
    silentRun = 0;
  }
  return onsets;
}

// A quiet machine with no song loaded, and a folder of the test's own to write songs into.
class NoSongTest : public testing::Test {
 protected:
  void SetUp() override {
    BeginQuietReplay();
    folder = TestFolder();
    currentSong = Song{};
  }
  std::filesystem::path folder;
};

// The chip's registers after every logged write, starting from all zero.
inline std::array<uint8_t, 256> RegistersFromLog() {
  std::array<uint8_t, 256> registers{};
  for (const FmRegisterWrite& w : ReplayFmWrites()) registers[w.reg] = w.value;
  return registers;
}

struct RegValue {
  int reg;
  int value;
  bool operator==(const RegValue&) const = default;
};

inline std::vector<RegValue> LoggedWrites() {
  std::vector<RegValue> out;
  for (const FmRegisterWrite& w : ReplayFmWrites()) out.push_back({w.reg, w.value});
  return out;
}

inline void PrintTo(const RegValue& w, std::ostream* os) {
  *os << std::hex << "(0x" << w.reg << ", 0x" << w.value << ")";
}

}  // namespace music_test
