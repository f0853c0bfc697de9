// The installed default song cut short at every byte of its header and just past it: each
// cut gets the result its length calls for, a refused file leaves the playing song alone,
// and whatever is current afterwards plays on without reading past its buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "music/sequencer.h"
#include "music/song.h"
#include "support/music_test_support.h"

using namespace music_test;

namespace {

int HeaderBytes(const std::vector<uint8_t>& file) {
  const int channelCount = static_cast<int16_t>(file[10] | (file[11] << 8));
  return 14 + 18 * channelCount;
}

int16_t ExpectedResult(size_t length, size_t headerBytes) {
  if (length < 2) return SongMissing;
  if (length < 6) return SongBadMagic;
  if (length < headerBytes) return SongMalformed;
  return SongLoaded;
}

// Half a minute of the sequencer at a rally's pace: notes, rests, wraps and end commands.
void PlayForAWhile() {
  for (int frame = 0; frame < 15000; ++frame) {
    MusicTick();
    AdvanceMs(2);
  }
}

TEST(TruncatedSong, EveryCutThroughTheHeaderIsRefusedOrLoadedWhole) {
  const std::vector<uint8_t> whole =
      ReadBytes(std::filesystem::path(BOUNCETRON_DATA_DIR) / "mking.zvr");
  ASSERT_GE(whole.size(), 14u) << "the installed mking.zvr is missing or tiny";
  const int headerBytes = HeaderBytes(whole);
  ASSERT_GE(headerBytes, 32);
  ASSERT_LE(static_cast<size_t>(headerBytes) + 3, whole.size());
  const std::filesystem::path folder = TestFolder();
  const std::string wholePath = WriteFile(folder / "whole.zvr", whole);

  for (size_t length = 0; length <= static_cast<size_t>(headerBytes) + 3; ++length) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    BeginQuietReplay();
    currentSong = Song{};
    ASSERT_EQ(LoadSong(wholePath), SongLoaded);
    const Song before = currentSong;

    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    const int16_t expected = ExpectedResult(length, static_cast<size_t>(headerBytes));
    ASSERT_EQ(LoadSong(WriteFile(folder / "cut.zvr", cut)), expected);
    if (expected == SongLoaded) {
      EXPECT_EQ(currentSong.channelCount, before.channelCount);
      ASSERT_EQ(currentSong.noteWords.size(), before.noteWords.size());
      // Only the bytes that were there reach the buffer; an odd byte fills a low half.
      const size_t dataBytes = length - static_cast<size_t>(headerBytes);
      for (size_t word = 0; word < 3; ++word) {
        const size_t low = 2 * word;
        const int expectedLow = low < dataBytes ? whole[headerBytes + low] : 0;
        const int expectedHigh = low + 1 < dataBytes ? whole[headerBytes + low + 1] : 0;
        EXPECT_EQ(static_cast<uint16_t>(currentSong.noteWords[word]),
                  expectedLow | (expectedHigh << 8))
            << "word " << word + 1;
      }
    } else {
      EXPECT_EQ(currentSong.noteWords, before.noteWords);
      EXPECT_EQ(currentSong.channelCount, before.channelCount);
    }
    // Whichever song is current, it plays on; the sanitizers watch every step.
    PlayForAWhile();
  }
}

}  // namespace
