// The song loader: its results, what it stores, and what it never lets through.
#include <cmath>

#include "music/sequencer.h"
#include "music/song.h"
#include "support/music_test_support.h"

using namespace music_test;

namespace {

// A small valid song: two channels with distinct instruments and a few words of notes.
SongFile TwoChannelSong() {
  SongFile song;
  song.channelCount = 2;
  // Each instrument sets two fields the other leaves alone, so swapped channels or swapped
  // modulator and carrier would show in the register log.
  FmInstrument first;
  first.carrierCharacter = 0x21;
  first.modulatorLevel = 0x3F;
  FmInstrument second;
  second.carrierLevel = 0x05;
  second.modulatorAttackDecay = 0xF0;
  song.instruments = {first, second};
  song.noteBufferFactor = 4;
  song.enabled = {1, 0};
  // Words run row by row with one word per channel: channel 1 gets 68, 69 and the end command 251,
  // channel 2 gets three empty steps.
  song.words = {68, 0, 69, 0, 251, 0};
  return song;
}

// True when the log holds exactly 244 writes, registers 1 to 244 (0x01 to 0xF4) in rising order,
// each set to 0. One instrument write more makes the count wrong, so it also proves that no
// instrument was programmed. The log must be cleared beforehand if an earlier load wrote to it.
bool OnlyTheResetWasWritten() {
  const auto writes = LoggedWrites();
  if (writes.size() != 244) return false;
  for (size_t i = 0; i < writes.size(); ++i) {
    if (writes[i] != RegValue{static_cast<int>(i) + 1, 0}) return false;
  }
  return true;
}

// Compares field by field so that a failure names the channel and the value that differs.
void ExpectSameSong(const Song& a, const Song& b) {
  EXPECT_EQ(a.channelCount, b.channelCount);
  EXPECT_EQ(a.noteBufferFactor, b.noteBufferFactor);
  EXPECT_EQ(a.noteWords, b.noteWords);
  // Stops here on unequal sizes, since the loop indexes both vectors by the length of the first.
  // The assertion leaves just this helper, and the calling test runs on.
  ASSERT_EQ(a.channels.size(), b.channels.size());
  for (size_t i = 0; i < a.channels.size(); ++i) {
    const SongChannel& x = a.channels[i];
    const SongChannel& y = b.channels[i];
    EXPECT_EQ(x.enabled, y.enabled) << "channel " << i + 1;
    EXPECT_EQ(x.duration, y.duration) << "channel " << i + 1;
    EXPECT_EQ(x.position, y.position) << "channel " << i + 1;
    EXPECT_EQ(x.eventTime, y.eventTime) << "channel " << i + 1;
    EXPECT_EQ(x.block, y.block) << "channel " << i + 1;
    EXPECT_EQ(x.waveform, y.waveform) << "channel " << i + 1;
    EXPECT_EQ(x.commandHold, y.commandHold) << "channel " << i + 1;
    EXPECT_EQ(x.holding, y.holding) << "channel " << i + 1;
    EXPECT_EQ(x.released, y.released) << "channel " << i + 1;
  }
}

class SongLoader : public NoSongTest {};

TEST_F(SongLoader, ValidSongIsStoredAndItsInstrumentsProgrammed) {
  const std::string path = WriteFile(folder / "two.zvr", TwoChannelSong().Bytes());
  ASSERT_EQ(LoadSong(path), SongLoaded);

  EXPECT_EQ(currentSong.channelCount, 2);
  EXPECT_EQ(currentSong.noteBufferFactor, 4);
  // The buffer holds (channels + 1) * factor words, here 3 * 4 = 12. The file supplies six and the
  // other six stay 0.
  EXPECT_EQ(currentSong.noteWords, (std::vector<int16_t>{68, 0, 69, 0, 251, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(currentSong.channels.size(), 2u);
  EXPECT_EQ(currentSong.channels[0].enabled, 1);
  EXPECT_EQ(currentSong.channels[1].enabled, 0);
  for (const SongChannel& channel : currentSong.channels) {
    EXPECT_EQ(channel.position, 1);
    EXPECT_EQ(channel.block, 4);
    EXPECT_EQ(channel.duration, 0.0f);
    EXPECT_EQ(channel.waveform, 0);
  }

  // The reset first, then both instruments, channel 1 before channel 2.
  const auto writes = LoggedWrites();
  // 244 reset writes, then eight registers for each of the two instruments.
  ASSERT_EQ(writes.size(), 244u + 16u);
  EXPECT_EQ(writes[0], (RegValue{0x01, 0}));
  EXPECT_EQ(writes[243], (RegValue{0xF4, 0}));
  const std::vector<RegValue> instruments(writes.begin() + 244, writes.end());
  // Modulator and carrier registers alternate, the carrier's three above the modulator's, and
  // channel 2 uses the registers one above channel 1's. So the first carrierCharacter 0x21 lands
  // in 0x23, and the second modulatorAttackDecay 0xF0 in 0x61.
  EXPECT_EQ(instruments, (std::vector<RegValue>{{0x20, 0x00},
                                                {0x23, 0x21},
                                                {0x40, 0x3F},
                                                {0x43, 0x00},
                                                {0x60, 0x00},
                                                {0x63, 0x00},
                                                {0x80, 0x00},
                                                {0x83, 0x00},
                                                {0x21, 0x00},
                                                {0x24, 0x00},
                                                {0x41, 0x00},
                                                {0x44, 0x05},
                                                {0x61, 0xF0},
                                                {0x64, 0x00},
                                                {0x81, 0x00},
                                                {0x84, 0x00}}));
}

TEST_F(SongLoader, OneChannelFactorFourHasAThirtyTwoByteHeaderAndEightWords) {
  SongFile song;
  song.noteBufferFactor = 4;
  song.words = {65};
  const std::vector<uint8_t> bytes = song.Bytes();
  // The header takes 14 bytes plus 18 for each channel: 14 + 18 * 1 = 32. The one note word adds
  // the last 2.
  ASSERT_EQ(bytes.size(), 32u + 2u);
  ASSERT_EQ(LoadSong(WriteFile(folder / "small.zvr", bytes)), SongLoaded);
  // (1 + 1) * 4 = 8 words, of which the file fills the first.
  EXPECT_EQ(currentSong.noteWords, (std::vector<int16_t>{65, 0, 0, 0, 0, 0, 0, 0}));
}

// createFile tells an absent file from an empty one; when it is false, bytes is left unused.
struct ResultCase {
  const char* name;
  bool createFile;
  std::vector<uint8_t> bytes;
  int16_t expected;
};

// GoogleTest finds this overload through the argument's type and prints the short text instead of
// a dump of the whole file.
void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.name << ": " << (c.createFile ? std::to_string(c.bytes.size()) + " bytes" : "no file")
      << ", result " << c.expected;
}

// Everything but the magic keeps its default, and a default song loads, so a rejection can come
// from the magic alone.
std::vector<uint8_t> WithMagic(const std::string& magic) {
  SongFile song;
  song.magic = magic;
  return song.Bytes();
}

std::vector<uint8_t> WithVersion(float version) {
  SongFile song;
  song.version = version;
  return song.Bytes();
}

std::vector<ResultCase> ResultCases() {
  const std::vector<uint8_t> valid = SongFile{}.Bytes();
  // The newest accepted version is given by its bits, so the limit does not hang on how a decimal
  // literal is rounded. The nextafter case below is the very next float up and must already be
  // refused.
  uint32_t bits = 0x3F8CCCCD;
  float exactlyNewest = 0.0f;
  std::memcpy(&exactlyNewest, &bits, 4);
  // A file of fewer than two bytes counts as missing even though it exists; from two bytes on, a
  // wrong or short magic is reported as such. The magic is compared with regard to case, and the
  // version has an upper limit but no lower one, so zero and negative versions load.
  return {
      {"NoFile", false, {}, SongMissing},
      {"EmptyFile", true, {}, SongMissing},
      {"OneByte", true, {'Z'}, SongMissing},
      {"TwoBytes", true, {'Z', 'e'}, SongBadMagic},
      {"FiveBytes", true, {'Z', 'e', 'v', 'r', 'i'}, SongBadMagic},
      {"LowerCaseFirstLetter", true, WithMagic("zevrin"), SongBadMagic},
      {"UpperCaseLaterLetter", true, WithMagic("ZevRin"), SongBadMagic},
      {"AllUpperCase", true, WithMagic("ZEVRIN"), SongBadMagic},
      {"VersionExactlyNewest", true, WithVersion(exactlyNewest), SongLoaded},
      {"VersionJustAboveNewest", true, WithVersion(std::nextafter(exactlyNewest, 2.0f)),
       SongTooNew},
      {"VersionTwo", true, WithVersion(2.0f), SongTooNew},
      {"VersionZero", true, WithVersion(0.0f), SongLoaded},
      {"VersionNegative", true, WithVersion(-3.5f), SongLoaded},
      {"Valid", true, valid, SongLoaded},
  };
}

class LoaderResult : public SongLoader, public testing::WithParamInterface<ResultCase> {};

TEST_P(LoaderResult, GivesItsCodeAndLeavesTheFileAlone) {
  const ResultCase& c = GetParam();
  const auto path = folder / "song.zvr";
  if (c.createFile) WriteFile(path, c.bytes);
  EXPECT_EQ(LoadSong(path.string()), c.expected);
  // Also catches a loader that creates the file it was asked to read.
  EXPECT_EQ(std::filesystem::exists(path), c.createFile);
  if (c.createFile) {
    std::ifstream in(path, std::ios::binary);
    // The stream-buffer iterators read raw bytes without skipping whitespace. The extra
    // parentheses keep the line from being parsed as a function declaration.
    const std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(after, c.bytes);
  }
  // Every failure still resets the chip. No song was loaded before in this test, so a channel
  // count of 0 shows that nothing from the rejected file was stored.
  if (c.expected != SongLoaded) {
    EXPECT_TRUE(OnlyTheResetWasWritten());
    EXPECT_EQ(currentSong.channelCount, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderResult, testing::ValuesIn(ResultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoteDataCase {
  int dataBytes;
};

void PrintTo(const NoteDataCase& c, std::ostream* os) {
  *os << c.dataBytes << " bytes of note data";
}

class NoteDataBlocks : public SongLoader, public testing::WithParamInterface<NoteDataCase> {};

// Bytes in no simple pattern, so a byte stored at the wrong place shows.
uint8_t PatternByte(int k) {
  // Takes the top byte of a 32-bit product; the unsigned cast makes the multiplication wrap
  // instead of overflowing. Bytes 0, 1 and 2 come out as 0x00, 0x9E and 0x3C.
  return static_cast<uint8_t>((static_cast<uint32_t>(k) * 2654435761u) >> 24);
}

TEST_P(NoteDataBlocks, EveryByteLandsInItsWordAndTheRestStaysZero) {
  SongFile song;
  song.noteBufferFactor = 2100;  // 4200 words: room for every case
  std::vector<uint8_t> bytes = song.Bytes();
  const int dataBytes = GetParam().dataBytes;
  // Appended as bytes rather than through song.words, which could not produce an odd length.
  for (int k = 0; k < dataBytes; ++k) bytes.push_back(PatternByte(k));
  ASSERT_EQ(LoadSong(WriteFile(folder / "blocks.zvr", bytes)), SongLoaded);

  ASSERT_EQ(currentSong.noteWords.size(), 4200u);
  for (int word = 1; word <= 4200; ++word) {
    // Words count from 1 and store their low byte first. With 1999 data bytes, word 1000 has its
    // low byte at 1998 and its high byte at 1999, past the data, so the high half must be 0.
    const int low = 2 * (word - 1);
    const int high = low + 1;
    const uint16_t expected =
        static_cast<uint16_t>((low < dataBytes ? PatternByte(low) : 0) |
                              ((high < dataBytes ? PatternByte(high) : 0) << 8));
    // Compared as unsigned because the stored words are signed: a high byte of 0x80 or more makes
    // the word negative.
    ASSERT_EQ(static_cast<uint16_t>(NoteWord(word)), expected) << "word " << word;
  }
}

// The lengths lie on and beside multiples of 2000, the odd ones end halfway through a word, and
// 8400 bytes fill the 4200 words exactly.
INSTANTIATE_TEST_SUITE_P(Lengths, NoteDataBlocks,
                         testing::Values(NoteDataCase{0}, NoteDataCase{1}, NoteDataCase{1999},
                                         NoteDataCase{2000}, NoteDataCase{2001}, NoteDataCase{4000},
                                         NoteDataCase{4001}, NoteDataCase{8400}),
                         [](const auto& info) {
                           return "Bytes" + std::to_string(info.param.dataBytes);
                         });

TEST_F(SongLoader, NoteDataLongerThanTheBufferIsCutToWhatFits) {
  SongFile song;
  song.noteBufferFactor = 2;  // 4 words
  for (int16_t w = 1; w <= 3000; ++w) song.words.push_back(w);
  ASSERT_EQ(LoadSong(WriteFile(folder / "long.zvr", song.Bytes())), SongLoaded);
  EXPECT_EQ(currentSong.noteWords, (std::vector<int16_t>{1, 2, 3, 4}));
  // Word 5 is the first past the end and word 0 lies before the first. Reads outside the buffer
  // give 0, which the sequencer takes as an empty step when a held channel runs past the last row.
  EXPECT_EQ(NoteWord(5), 0);
  EXPECT_EQ(NoteWord(0), 0);
  EXPECT_EQ(NoteWord(-40000), 0);
}

TEST_F(SongLoader, AMissingFileAfterASongKeepsTheSongButSilencesTheChip) {
  ASSERT_EQ(LoadSong(WriteFile(folder / "two.zvr", TwoChannelSong().Bytes())), SongLoaded);
  WriteFmRegister(0xB0, 0x31);  // a note sounding when the next load comes
  const Song before = currentSong;
  EXPECT_EQ(LoadSong((folder / "absent.zvr").string()), SongMissing);
  ExpectSameSong(currentSong, before);
  // The log was not cleared, so it still holds the first song's instruments and the sounding note.
  // The registers end at 0 because the second load's reset comes after them.
  const auto registers = RegistersFromLog();
  for (int reg = 1; reg <= 244; ++reg) EXPECT_EQ(registers[reg], 0) << "register " << reg;
}

TEST_F(SongLoader, LoadingTheSameFileAgainStartsItAfresh) {
  const std::string path = WriteFile(folder / "two.zvr", TwoChannelSong().Bytes());
  ASSERT_EQ(LoadSong(path), SongLoaded);
  const Song fresh = currentSong;
  // Channel 1 plays 68 and 69, rewinds at 251 on the third call, then plays both again. It stands
  // at position 5 rather than 1, so the reload has something to undo.
  for (int i = 0; i < 5; ++i) {
    MusicTick();
    AdvanceMs(10);
  }
  ASSERT_EQ(LoadSong(path), SongLoaded);
  ExpectSameSong(currentSong, fresh);
}

struct MalformedCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.name << ": " << c.bytes.size() << " bytes";
}

std::vector<uint8_t> WithChannels(int16_t channelCount) {
  SongFile song;
  song.channelCount = channelCount;
  song.words = {65, 0};
  return song.Bytes();
}

std::vector<uint8_t> WithShape(int16_t channelCount, int16_t factor) {
  SongFile song;
  song.channelCount = channelCount;
  song.noteBufferFactor = factor;
  FmInstrument loud;
  loud.carrierLevel = 0x3F;
  // The count must not be negative here, as the cast would turn it into a huge size. The malformed
  // shapes therefore vary the factor and keep the channel count valid.
  song.instruments.assign(static_cast<size_t>(channelCount), loud);
  return song.Bytes();
}

std::vector<uint8_t> CutAfter(size_t bytes) {
  std::vector<uint8_t> whole = WithShape(3, 8);  // header of 14 + 18 * 3 = 68 bytes
  // Meant for lengths up to 68; a larger one would pad the header with zeros instead of cutting
  // it.
  whole.resize(bytes);
  return whole;
}

// The cuts follow the header's order: magic in bytes 0 to 5, version to 9, channel count to 11,
// three 16-byte instruments to 59, factor in 60 and 61, enabled words to 67. A cut after 59 bytes
// thus lacks the last instrument's final byte.
std::vector<MalformedCase> MalformedCases() {
  return {
      {"NoChannels", WithChannels(0)},
      {"TenChannels", WithChannels(10)},
      {"NegativeChannels", WithChannels(-1)},
      {"HugeChannelCount", WithChannels(32767)},
      {"FactorZero", WithShape(2, 0)},
      {"FactorNegative", WithShape(2, -3)},
      {"BufferJustOverLimit", WithShape(1, 16384)},        // 32768 words
      {"BufferOverflowsToNegative", WithShape(1, 20000)},  // 40000 words
      {"BufferOverflowsToPositive", WithShape(9, 7000)},   // 70000 words, 4464 if wrapped
      {"CutInsideVersion", CutAfter(8)},
      {"CutInsideChannelCount", CutAfter(11)},
      {"CutInsideFirstInstrument", CutAfter(20)},
      {"CutInsideLastInstrument", CutAfter(59)},
      {"CutInsideFactor", CutAfter(61)},
      {"CutInsideEnabledWords", CutAfter(66)},
  };
}

class MalformedHeader : public SongLoader, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedHeader, IsRejectedBeforeAnyInstrumentAndTheSongStays) {
  // A good song goes in first, so that a rejected header has something it could damage.
  ASSERT_EQ(LoadSong(WriteFile(folder / "good.zvr", TwoChannelSong().Bytes())), SongLoaded);
  const Song before = currentSong;
  // Drops the good song's writes; the check below counts those of the rejected load alone.
  ReplayClearFmWrites();
  EXPECT_EQ(LoadSong(WriteFile(folder / "bad.zvr", GetParam().bytes)), SongMalformed);
  EXPECT_TRUE(OnlyTheResetWasWritten());
  ExpectSameSong(currentSong, before);
}

INSTANTIATE_TEST_SUITE_P(Headers, MalformedHeader, testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongLoader, LimitsThemselvesAreAccepted) {
  // Nine channels, and the largest buffer a 16-bit count allows.
  EXPECT_EQ(LoadSong(WriteFile(folder / "nine.zvr", WithShape(9, 3))), SongLoaded);
  EXPECT_EQ(currentSong.channelCount, 9);
  // 2 * 16383 = 32766 words still fit a signed 16-bit count, whose maximum is 32767. The next
  // factor gives 32768 and is refused as malformed.
  EXPECT_EQ(LoadSong(WriteFile(folder / "big.zvr", WithShape(1, 16383))), SongLoaded);
  EXPECT_EQ(currentSong.noteWords.size(), 32766u);
  // The header complete and no note data at all.
  EXPECT_EQ(LoadSong(WriteFile(folder / "bare.zvr", CutAfter(68))), SongLoaded);
  EXPECT_EQ(currentSong.channelCount, 3);
}

}  // namespace
