// The replay runner's --registers log and --wav sound, from the real game opened on menu
// item 3: every note heard in the WAV at the time the log gives its key-on.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "fm/emulator.h"
#include "support/music_test_support.h"
#include "support/sound_measure.h"

using namespace music_test;

namespace {

// Short notes with rests between them, loud and quickly released, so each onset follows
// true silence: A held 0.1 s, rest 0.2 s, C the same, D the same, then the end command.
SongFile DetachedNotes() {
  SongFile song;
  FmInstrument sine;
  sine.carrierCharacter = 0x21;
  sine.carrierAttackDecay = 0xF0;
  sine.carrierSustainRelease = 0x0F;
  sine.modulatorCharacter = 0x21;
  sine.modulatorLevel = 0x3F;
  song.instruments = {sine};
  song.noteBufferFactor = 16;
  song.words = {253, 10, 65, 255, 20, 67, 255, 20, 68, 255, 20, 251};
  return song;
}

struct LoggedWrite {
  double seconds;
  int reg;
  int value;
};

std::vector<LoggedWrite> ReadRegisterLog(const std::filesystem::path& path) {
  std::vector<LoggedWrite> writes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    LoggedWrite w{};
    if (std::sscanf(line.c_str(), "%lf %x %x", &w.seconds, &w.reg, &w.value) == 3) {
      writes.push_back(w);
    }
  }
  return writes;
}

// Runs bouncetron-replay on a script in a data folder, with the register log and the WAV
// in the test's folder; environment settings go in front of the command.
void RunReplay(const std::string& environment, const std::filesystem::path& folder,
               const std::filesystem::path& data, const std::string& script) {
  std::ofstream(folder / "play.script") << script;
  const std::string replay = std::string(BOUNCETRON_BINARY_DIR) + "/tools/replay/bouncetron-replay";
  ASSERT_TRUE(std::filesystem::exists(replay)) << "build bouncetron-replay first";
  const std::string command =
      environment + " '" + replay + "' --data '" + data.string() + "' --registers '" +
      (folder / "log.txt").string() + "' --wav '" + (folder / "out.wav").string() + "' '" +
      (folder / "play.script").string() + "' >/dev/null 2>'" + (folder / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(ReplayWav, NotesSoundAtTheirLoggedKeyOnsThroughTheSoundtrackScreen) {
  const std::filesystem::path folder = TestFolder();
  const std::filesystem::path data = folder / "data";
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(std::string(BOUNCETRON_DATA_DIR) + "/basefont.dat",
                             data / "basefont.dat");
  WriteFile(data / "mking.zvr", DetachedNotes().Bytes());
  // Item 3 opens the soundtrack screen, which loads "mking.zvr" and steps it every pass.
  RunReplay("", folder, data, "wait 0.2\nkey Down\nkey Down\nkey Enter\nwait 2\n");

  const std::vector<LoggedWrite> log = ReadRegisterLog(folder / "log.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_LT(log.front().seconds, 0.001);  // the start-up's chip reset
  EXPECT_EQ(log.front().reg, 0x01);
  std::vector<double> keyOnSeconds;
  for (const LoggedWrite& w : log) {
    if (w.reg == 0xB0 && (w.value & 0x20) != 0) keyOnSeconds.push_back(w.seconds);
  }
  // 2 s of a 0.9 s loop: at least six notes, none before the screen opened.
  ASSERT_GE(keyOnSeconds.size(), 6u);
  EXPECT_GE(keyOnSeconds.front(), 0.2);

  const std::vector<int16_t> left = ReadWavLeft(folder / "out.wav");
  // The WAV runs from the program's start to the script's end.
  EXPECT_NEAR(left.size() / static_cast<double>(fmSampleRate), 2.2, 0.01);
  const std::vector<size_t> onsetFrames = SoundOnsetFrames(left);
  ASSERT_EQ(onsetFrames.size(), keyOnSeconds.size());
  for (size_t n = 0; n < keyOnSeconds.size(); ++n) {
    // Within a tenth of a millisecond: the write's own sample, and a sine rising from zero.
    EXPECT_NEAR(onsetFrames[n] / static_cast<double>(fmSampleRate), keyOnSeconds[n], 1e-4)
        << "note " << n;
  }
}

class ReplayWavCore : public testing::TestWithParam<FmCore> {};

// A data folder without "sonata.zvr": the soundtrack screen plays the march, Down picks the
// missing sonata (the load resets the chip and writes no instrument, and the march steps on
// over the zeroed registers), Escape goes back to the main menu, which must be silent.
TEST_P(ReplayWavCore, AMissingSongLeavesTheChipSilentThroughTheMainMenu) {
  const std::filesystem::path folder = TestFolder();
  const std::filesystem::path data = folder / "data";
  std::filesystem::create_directories(data);
  for (const char* file : {"basefont.dat", "mking.zvr", "groovy.zvr"}) {
    std::filesystem::copy_file(std::string(BOUNCETRON_DATA_DIR) + "/" + file, data / file);
  }
  RunReplay(std::string(fmCoreVariable) + "=" + FmCoreName(GetParam()), folder, data,
            "wait 1\nkey Down\nkey Down\nkey Enter\nwait 2\nkey Down\nwait 3\nkey Escape\n"
            "wait 3\n");
  std::vector<double> sound;
  for (int16_t s : ReadWavLeft(folder / "out.wav")) sound.push_back(s / 32768.0);
  ASSERT_NEAR(sound.size() / static_cast<double>(fmSampleRate), 9.0, 0.05);
  const auto part = [&](double fromSeconds, double toSeconds) {
    return std::vector<double>(sound.begin() + static_cast<size_t>(fromSeconds * fmSampleRate),
                               sound.begin() + static_cast<size_t>(toSeconds * fmSampleRate));
  };
  // The march played...
  EXPECT_GT(sound_measure::RmsDbfs(part(1.5, 3.0)), -45.0);
  // ...and after the reset, once its last notes' ring is cut, nothing beyond the chip's least
  // step: neither while the march steps on over the zeroed chip nor in the main menu.
  EXPECT_LE(sound_measure::PeakDbfs(part(3.3, 6.0)), -66.0);
  EXPECT_LE(sound_measure::PeakDbfs(part(6.0, 9.0)), -66.0);
}

INSTANTIATE_TEST_SUITE_P(Cores, ReplayWavCore, testing::Values(FmCore::Nuked, FmCore::Mame),
                         [](const auto& info) { return std::string(FmCoreName(info.param)); });

struct CoreChoice {
  const char* value;  // of BOUNCETRON_FM_CORE; nullptr: unset
  const char* heard;  // the core whose sound it gives
  bool named;         // the value is named on stderr
};

struct Heard {
  std::vector<uint8_t> replayWav;
  std::vector<uint8_t> songWav;
  std::vector<std::string> replayErr;
  std::vector<std::string> songErr;
};

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The variable picks the chip for every way the game's sound is made offline: the replay's
// WAV and the song tool's render give the named core's sound; an unknown value is named in
// one line on stderr, and the default plays.
TEST(CoreVariable, PicksTheChipOfTheReplayAndTheSongTool) {
  const CoreChoice choices[] = {{"nuked", "nuked", false}, {"mame", "mame", false},
                                {nullptr, "nuked", false}, {"", "nuked", false},
                                {"opl3", "nuked", true},   {"MAME", "nuked", true}};
  const std::filesystem::path folder = TestFolder();
  const std::filesystem::path data = folder / "data";
  std::filesystem::create_directories(data);
  for (const char* file : {"basefont.dat", "mking.zvr"}) {
    std::filesystem::copy_file(std::string(BOUNCETRON_DATA_DIR) + "/" + file, data / file);
  }
  const std::string zvr = std::string(BOUNCETRON_BINARY_DIR) + "/tools/zvr/bouncetron-zvr";
  std::map<std::string, Heard> heardByCore;
  for (size_t c = 0; c < std::size(choices); ++c) {
    const CoreChoice& choice = choices[c];
    SCOPED_TRACE(choice.value == nullptr ? "unset" : "'" + std::string(choice.value) + "'");
    const std::filesystem::path run = folder / std::to_string(c);
    std::filesystem::create_directories(run);
    const std::string environment = choice.value == nullptr
                                        ? std::string("env -u ") + fmCoreVariable
                                        : std::string(fmCoreVariable) + "='" + choice.value + "'";
    RunReplay(environment, run, data, "wait 0.2\nkey Down\nkey Down\nkey Enter\nwait 1\n");
    const std::string render =
        environment + " '" + zvr + "' render '" + (data / "mking.zvr").string() + "' -o '" +
        (run / "song.wav").string() + "' --seconds 1 2>'" + (run / "song-err.txt").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0);
    const Heard heard{ReadBytes(run / "out.wav"), ReadBytes(run / "song.wav"),
                      Lines(run / "err.txt"), Lines(run / "song-err.txt")};
    for (const auto& err : {heard.replayErr, heard.songErr}) {
      if (!choice.named) {
        EXPECT_TRUE(err.empty()) << err.front();
      } else {
        ASSERT_EQ(err.size(), 1u);
        EXPECT_NE(err[0].find(choice.value), std::string::npos) << err[0];
      }
    }
    // The first two set what each core sounds like.
    const auto known = heardByCore.find(choice.heard);
    if (known == heardByCore.end()) {
      heardByCore[choice.heard] = heard;
      continue;
    }
    EXPECT_TRUE(heard.replayWav == known->second.replayWav) << "the replay's WAV";
    EXPECT_TRUE(heard.songWav == known->second.songWav) << "the song tool's WAV";
  }
  // And the two cores are told apart by their sound.
  EXPECT_FALSE(heardByCore["nuked"].replayWav == heardByCore["mame"].replayWav);
  EXPECT_FALSE(heardByCore["nuked"].songWav == heardByCore["mame"].songWav);
}

}  // namespace
