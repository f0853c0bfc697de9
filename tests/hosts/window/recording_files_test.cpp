// A recording's files on disk: finished whole after a refused write, and the leftovers of a
// run that was killed finished or removed by the next start, never another game's.
#include "hosts/window/player/recording_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fm/emulator.h"
#include "support/scratch_folder.h"

namespace {

struct Scratch {
  std::string path = MakeScratchFolder("bouncetron-recording");
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The folder's names, hidden ones too, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  const std::string list = folder + "/.listing";
  std::system(("ls -A '" + folder + "' >'" + list + "'").c_str());
  std::ifstream in(list);
  for (std::string name; std::getline(in, name);) {
    if (name != ".listing") names.push_back(name);
  }
  return names;
}

// A whole pair: the WAV's sizes say what it holds; the VGM's end offset is its size and its
// sample count the WAV's frames (to the sample the two round their ends to).
void ExpectWhole(const std::string& stem, uint32_t frames, const std::string& what) {
  const std::vector<uint8_t> wav = Bytes(stem + ".wav");
  ASSERT_GE(wav.size(), 44u) << what;
  EXPECT_EQ(wav.size(), 44u + 4u * frames) << what;
  EXPECT_EQ(U32At(wav, 4), wav.size() - 8) << what;
  EXPECT_EQ(U32At(wav, 40), wav.size() - 44) << what;
  const std::vector<uint8_t> vgm = Bytes(stem + ".vgm");
  ASSERT_GE(vgm.size(), 0x40u) << what;
  EXPECT_EQ(std::string(vgm.begin(), vgm.begin() + 4), "Vgm ") << what;
  EXPECT_EQ(U32At(vgm, 4), vgm.size() - 4) << what;
  EXPECT_NEAR(static_cast<double>(U32At(vgm, 0x18)), frames, 1.0) << what;
}

const std::vector<FmRegisterWrite> someWrites = {
    {0, 0x20, 0x01}, {0, 0xB0, 0x31}, {5000000, 0xA0, 0x44}};

// A file-size limit refuses a write part way through a chunk: the recording is finished with
// the whole frames before it, and the part frame is cut off.
TEST(RecordingFilesTest, AWriteRefusedByAFileSizeLimitLeavesTheRecordingWholeUpToIt) {
  const Scratch scratch;
  const std::string stem = scratch.path + "/bouncetron-2027-01-02-120000";
  for (const char* suffix : {".wav", ".vgm"}) std::ofstream(stem + suffix);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};  // six chunks and part of a seventh
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordingFiles files;
    std::string error;
    if (!OpenRecordingFiles(files, stem + ".wav", stem + ".vgm", error)) _exit(2);
    if (!AppendRecordedWrites(files, someWrites)) _exit(3);
    const std::vector<int16_t> chunk(2 * 4096, 1000);
    int chunks = 0;
    while (AppendRecordedFrames(files, chunk.data(), 4096) && ++chunks < 100) {
    }
    if (files.failedErrno != EFBIG || files.failedPath != stem + ".wav") _exit(4);
    if (!FinishRecordingFiles(files, someWrites, RecordedWavNs(files), error)) _exit(5);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectWhole(stem, 6 * 4096, "the six whole chunks before the limit");
  EXPECT_EQ(Listing(scratch.path), (std::vector<std::string>{"bouncetron-2027-01-02-120000.vgm",
                                                             "bouncetron-2027-01-02-120000.wav"}));
}

// What a killed run leaves, made by the real writer and then spoilt as each case says.
struct LeftoverCase {
  const char* name;
  int wavFramesWritten;
  const char* spoil;  // shell command run in the folder afterwards, "" for none
  bool finished;
  uint32_t framesKept;
  std::vector<std::string> listing;  // after the start has dealt with it
};

TEST(RecordingFilesTest, LeftoversAreFinishedUnderTheirNamesOrRemovedWithOneLine) {
  const std::string name = "bouncetron-2027-01-02-120000";
  const std::vector<std::string> pair = {name + ".vgm", name + ".wav"};
  const LeftoverCase cases[] = {
      {"killed while recording", 5000, "", true, 5000, pair},
      {"killed inside a frame", 5000, "printf ab >>.bouncetron-2027-01-02-120000.wav.part", true,
       5000, pair},
      {"the names taken were removed meanwhile", 5000, "rm bouncetron-*", true, 5000, pair},
      {"nothing rendered yet", 0, "", false, 0, {}},
      {"killed while the header was written",
       5000,
       "truncate -s 20 .bouncetron-*.wav.part",
       false,
       0,
       {}},
      {"no register log", 5000, "rm .bouncetron-*.vgm.part", false, 0, {}},
      {"a file of the player's own now in the WAV's place",
       5000,
       "echo mine >bouncetron-2027-01-02-120000.wav",
       false,
       0,
       {name + ".wav"}},
  };
  for (const LeftoverCase& c : cases) {
    const Scratch scratch;
    const std::string stem = scratch.path + "/" + name;
    for (const char* suffix : {".wav", ".vgm"}) std::ofstream(stem + suffix);
    {
      RecordingFiles files;
      std::string error;
      ASSERT_TRUE(OpenRecordingFiles(files, stem + ".wav", stem + ".vgm", error)) << error;
      ASSERT_TRUE(AppendRecordedWrites(files, someWrites));
      const std::vector<int16_t> frames(2 * 1000, -3);
      for (int done = 0; done < c.wavFramesWritten; done += 1000) {
        ASSERT_TRUE(AppendRecordedFrames(files, frames.data(), 1000));
      }
      // Killed: the descriptors close, nothing is finished.
      close(files.wavFd);
      close(files.vgmFd);
    }
    if (c.spoil[0] != '\0') {
      ASSERT_EQ(std::system(("cd '" + scratch.path + "' && " + c.spoil).c_str()), 0) << c.name;
    }
    const auto shortPath = [](const std::string& path) {
      return "~" + path.substr(path.rfind('/'));
    };
    const std::vector<std::string> lines = FinishLeftoverRecordings(scratch.path, shortPath);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    if (c.finished) {
      EXPECT_EQ(lines[0], "bouncetron: finished a recording cut short (0:00) into ~/" + name +
                              ".wav and .vgm")
          << c.name;
      ExpectWhole(stem, c.framesKept, c.name);
    } else {
      EXPECT_EQ(lines[0].rfind("bouncetron: removed a recording cut short, with nothing in it "
                               "that could be kept: ~/" +
                                   name + ".wav",
                               0),
                0u)
          << c.name << ": " << lines[0];
    }
    EXPECT_EQ(Listing(scratch.path), c.listing) << c.name;
    EXPECT_TRUE(FinishLeftoverRecordings(scratch.path, shortPath).empty()) << c.name;
  }
}

TEST(RecordingFilesTest, AnotherGamesRecordingStillGoingIsLeftAlone) {
  const Scratch scratch;
  const std::string stem = scratch.path + "/bouncetron-2027-01-02-120000";
  for (const char* suffix : {".wav", ".vgm"}) std::ofstream(stem + suffix);
  RecordingFiles files;
  std::string error;
  ASSERT_TRUE(OpenRecordingFiles(files, stem + ".wav", stem + ".vgm", error)) << error;
  const std::vector<int16_t> frames(2 * 1000, 7);
  ASSERT_TRUE(AppendRecordedFrames(files, frames.data(), 1000));
  const auto shortPath = [](const std::string& path) { return path; };
  EXPECT_TRUE(FinishLeftoverRecordings(scratch.path, shortPath).empty());
  EXPECT_EQ(Listing(scratch.path).size(), 4u);
  ASSERT_TRUE(FinishRecordingFiles(files, someWrites, RecordedWavNs(files), error)) << error;
  ExpectWhole(stem, 1000, "finished by the game that made it");
}

}  // namespace
