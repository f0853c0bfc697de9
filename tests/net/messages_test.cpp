#include "net/messages.h"

#include <gtest/gtest.h>

namespace {
NetMessage Make(NetMessageKind kind) {
  NetMessage message;
  message.kind = kind;
  return message;
}

std::vector<NetMessage> EveryKind() {
  std::vector<NetMessage> all;
  NetMessage keys = Make(NetMessageKind::Keys);
  keys.keys = {"w", "\r", std::string("\0H", 2), "\x1b"};
  keys.sequence = 0xFFFFFFF0u;  // near the wrap, where a two-byte count would be wrong
  all.push_back(keys);
  for (NetMessageKind kind :
       {NetMessageKind::SeatTaken, NetMessageKind::HostPaused, NetMessageKind::HostResumed,
        NetMessageKind::Bye, NetMessageKind::KeepAlive})
    all.push_back(Make(kind));
  NetMessage ack = Make(NetMessageKind::PictureAck);
  ack.sequence = 0xFFFFFFFEu;
  all.push_back(ack);
  NetMessage fm = Make(NetMessageKind::FmWrites);
  // equal stamps, a step of a few microseconds, one of hours
  fm.fmWrites = {{1'000'000'123, 0xB0, 0x31},
                 {1'000'000'123, 0xA0, 0x98},
                 {1'000'004'000, 0x20, 0x01},
                 {9'000'000'000'000, 0xBD, 0xFF}};
  all.push_back(fm);
  NetMessage whole = Make(NetMessageKind::Picture);
  whole.sequence = 7;
  whole.timeNs = 5'000'000'123;
  whole.payload = {1, 2, 3};
  all.push_back(whole);
  NetMessage delta = whole;
  delta.baseSequence = 6;
  all.push_back(delta);
  NetMessage text = Make(NetMessageKind::Text);
  text.text = "Bye!\r\n";
  all.push_back(text);
  return all;
}

void ExpectSame(const NetMessage& a, const NetMessage& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.keys, b.keys);
  ASSERT_EQ(a.fmWrites.size(), b.fmWrites.size());
  for (size_t i = 0; i < a.fmWrites.size(); ++i) {
    EXPECT_EQ(a.fmWrites[i].timeNs, b.fmWrites[i].timeNs);
    EXPECT_EQ(a.fmWrites[i].reg, b.fmWrites[i].reg);
    EXPECT_EQ(a.fmWrites[i].value, b.fmWrites[i].value);
  }
  EXPECT_EQ(a.payload, b.payload);
  EXPECT_EQ(a.text, b.text);
  if (a.kind == NetMessageKind::Picture || a.kind == NetMessageKind::PictureAck ||
      a.kind == NetMessageKind::Keys) {
    EXPECT_EQ(a.sequence, b.sequence);
  }
  if (a.kind == NetMessageKind::Picture) {
    EXPECT_EQ(a.baseSequence, b.baseSequence);
    EXPECT_EQ(a.timeNs, b.timeNs);
  }
}
}  // namespace

TEST(Messages, EveryKindComesBackAsItWent) {
  for (const NetMessage& message : EveryKind()) {
    std::vector<uint8_t> bytes;
    EncodeNetMessage(message, bytes);
    NetMessage back;
    ASSERT_TRUE(DecodeNetMessage(bytes, back)) << int(message.kind);
    ExpectSame(message, back);
  }
}

TEST(Messages, CutOrLengthenedMessagesAreRefused) {
  for (const NetMessage& message : EveryKind()) {
    std::vector<uint8_t> bytes;
    EncodeNetMessage(message, bytes);
    NetMessage back;
    // a picture's payload and a text are the rest of the message: shorter ones still parse
    const bool open =
        message.kind == NetMessageKind::Picture || message.kind == NetMessageKind::Text;
    const size_t shortestWhole = message.kind == NetMessageKind::Picture ? 18
                                 : message.kind == NetMessageKind::Text  ? 1
                                                                         : bytes.size();
    for (size_t size = 0; size < shortestWhole; ++size)
      EXPECT_FALSE(DecodeNetMessage(std::span(bytes).first(size), back))
          << int(message.kind) << " cut to " << size;
    if (open) continue;
    bytes.push_back(0);
    EXPECT_FALSE(DecodeNetMessage(bytes, back)) << int(message.kind) << " lengthened";
  }
}

TEST(Messages, HostileContentIsRefused) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0},                                 // no such kind
      {200},                               // nor this
      {1, 0, 0, 0, 0, 0},                  // no keys
      {1, 0, 0, 0, 0, 1, 0},               // an empty key
      {1, 0, 0, 0, 0, 1, 1, 0},            // a lone NUL
      {1, 0, 0, 0, 0, 1, 2, 'a', 'b'},     // two characters but not an extended key
      {1, 0, 0, 0, 0, 1, 3, 0, 'H', 'H'},  // three
      {1, 0, 0, 0, 0, 65, 1, 'a'},         // more keys than allowed
      {1, 0, 0, 0},                        // the keys sent before, cut short
      {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // no writes
      {8, 0x01, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB0, 1},  // 4097 writes
      {8, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB0, 1},  // 4095 claimed, one there
      // a step that carries the stamp past the largest time
      {8, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0xB0, 1},
      // a stamp before the host's start
      {8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0xB0, 1},
      // a step of more than 64 bits
      {8,    1,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0xFF,
       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 1},
      {9, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},  // no payload
      // a picture taken before the host's start
      {9, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x80, 1},
  };
  for (const auto& bytes : cases) {
    NetMessage back;
    EXPECT_FALSE(DecodeNetMessage(bytes, back)) << testing::PrintToString(bytes);
  }
  std::vector<uint8_t> big = {9, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  big.resize(big.size() + netMaxPicturePayloadBytes + 1, 0);
  NetMessage back;
  EXPECT_FALSE(DecodeNetMessage(big, back));
}
