/*
 * Writes a short match into a scratch folder, reads it back, and then reads damaged copies of the
 * same bytes. The fixture holds the path that writer and reader share, and WriteShortMatch must
 * run first because the tests work on the file it leaves. Reading takes an open, records until End
 * or an error, and a close; a rewind starts the records over.
 */
#include "net/match_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace {
// The stream buffer iterators take the bytes raw, without skipping whitespace. A file that cannot
// be opened reads as empty.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so it is flushed and closed when the statement ends and the file can
// be opened for reading at once.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The path is built from the folder, so the folder has to stay declared first. GoogleTest builds a
// new fixture for each test, which gives each its own file.
struct MatchFileTest : testing::Test {
  std::string folder = MakeScratchFolder("bouncetron-match-file");
  std::string path = folder + "/match.btm";
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A short match: a whole picture, the music, a pause, a difference.
  void WriteShortMatch() {
    MatchWriter writer;
    std::string error;
    ASSERT_TRUE(OpenMatchWriter(path, writer, error)) << error;
    NetMessage picture;
    picture.kind = NetMessageKind::Picture;
    picture.sequence = 1;
    picture.payload = {1, 2, 3, 4};
    ASSERT_TRUE(MatchWantsWholePicture(writer, 0));
    ASSERT_TRUE(WriteMatchRecord(writer, 0, picture));
    // The whole picture written at time 0 starts the interval: one nanosecond before its end none
    // is wanted, at exactly its end one is.
    EXPECT_FALSE(MatchWantsWholePicture(writer, matchWholePictureIntervalNs - 1));
    EXPECT_TRUE(MatchWantsWholePicture(writer, matchWholePictureIntervalNs));
    NetMessage fm;
    fm.kind = NetMessageKind::FmWrites;
    fm.fmWrites = {{5'000, 0xB0, 0x31}, {6'000, 0xA0, 0x98}};
    ASSERT_TRUE(WriteMatchRecord(writer, 5'000, fm));
    NetMessage pause;
    pause.kind = NetMessageKind::HostPaused;
    ASSERT_TRUE(WriteMatchRecord(writer, 16'000'000, pause));
    // The same message is used again with its payload. Sequence 2 on base 1 now marks it as a
    // difference from the first picture.
    picture.sequence = 2;
    picture.baseSequence = 1;
    ASSERT_TRUE(WriteMatchRecord(writer, 3'000'000'000, picture));
    ASSERT_TRUE(CloseMatchWriter(writer));
  }

  // Reads the whole file: the records' kinds, or the reader's message.
  std::string ReadBack(std::vector<NetMessageKind>* kinds = nullptr) {
    MatchReader reader;
    std::string error;
    if (!OpenMatchReader(path, reader, error)) return error;
    MatchRecord record;
    MatchReadResult result;
    // The cap of 100 ends the loop even if the reader never reports an end; the match written here
    // has four records.
    for (int i = 0;
         i < 100 && (result = ReadMatchRecord(reader, record, error)) == MatchReadResult::Record;
         ++i)
      if (kinds != nullptr) kinds->push_back(record.message.kind);
    CloseMatchReader(reader);
    return result == MatchReadResult::End ? "" : error;
  }
};
}  // namespace

TEST_F(MatchFileTest, RecordsComeBackInOrderWithTheirTimes) {
  WriteShortMatch();
  MatchReader reader;
  std::string error;
  ASSERT_TRUE(OpenMatchReader(path, reader, error)) << error;
  MatchRecord record;
  // The last stamp, three seconds, is above 2,147,483,647 and so would not survive a signed 32-bit
  // time.
  const int64_t times[] = {0, 5'000, 16'000'000, 3'000'000'000};
  for (int pass = 0; pass < 2; ++pass) {  // and again after a rewind
    for (int64_t timeNs : times) {
      ASSERT_EQ(ReadMatchRecord(reader, record, error), MatchReadResult::Record) << error;
      EXPECT_EQ(record.timeNs, timeNs);
    }
    // After the inner loop the record still holds the last one read, the difference on picture 1.
    EXPECT_EQ(record.message.kind, NetMessageKind::Picture);
    EXPECT_EQ(record.message.baseSequence, 1u);
    EXPECT_EQ(ReadMatchRecord(reader, record, error), MatchReadResult::End);
    ASSERT_TRUE(RewindMatchReader(reader));
  }
  CloseMatchReader(reader);
}

TEST_F(MatchFileTest, AnEarlierFileIsNeverWrittenOver) {
  WriteShortMatch();
  const std::vector<uint8_t> before = ReadAll(path);
  MatchWriter writer;
  std::string error;
  EXPECT_FALSE(OpenMatchWriter(path, writer, error));
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(path), before);
}

TEST_F(MatchFileTest, DamagedTruncatedOrHostileFilesAreRefusedWithWhatIsWrong) {
  WriteShortMatch();
  const std::vector<uint8_t> good = ReadAll(path);
  // The records start at byte 16, right after the header, which is why several messages below name
  // that byte.
  const size_t firstRecord = 16, keep = good.size();
  const struct {
    const char* name;
    size_t cutTo;   // keep: all of it
    size_t flipAt;  // 0: none
    uint8_t flip;
    const char* says;
  } cases[] = {
      {"empty", 0, 0, 0, "not a match recording"},
      {"a single byte", 1, 0, 0, "ends inside its header"},
      {"in the header", 10, 0, 0, "ends inside its header"},
      {"not ours", keep, 1, 0x20, "not a match recording"},
      {"newer version", keep, 8, 0x03, "format version 2; this Bouncetron reads version 1"},
      {"in a record's head", firstRecord + 5, 0, 0, "cut short at byte 16"},
      {"in the last record", good.size() - 3, 0, 0, "cut short at byte"},
      {"a flipped bit", keep, firstRecord + 14, 0x01, "damaged at byte 16: its record check fails"},
      {"a vast record", keep, firstRecord + 3, 0x40, "damaged at byte 16: a record of"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(c.cutTo);
    // The flip is an XOR: the version byte 1 becomes 1 ^ 3 = 2, the number the message must quote.
    // Since 0 stands for no flip, byte 0 cannot be the one damaged.
    if (c.flipAt != 0) bytes[c.flipAt] ^= c.flip;
    WriteAll(path, bytes);
    EXPECT_NE(ReadBack().find(c.says), std::string::npos) << c.name << ": " << ReadBack();
  }
  // The untouched bytes, put back by the same helper, must read cleanly to the end. This shows
  // that the refusals came from the damage and not from rewriting the file.
  WriteAll(path, good);
  std::vector<NetMessageKind> kinds;
  EXPECT_EQ(ReadBack(&kinds), "");
  EXPECT_EQ(kinds.size(), 4u);
}
