/*
 * Runs both ends of a connection in one process: a guest's hello, the host's welcome, and then
 * packets sealed by one session and opened by the other. The handshake must finish on both sides
 * before a packet can be sealed. The tests then alter, cut, repeat or reorder the bytes in between
 * and check what is refused and what still works afterwards.
 */
#include "net/session.h"

#include <gtest/gtest.h>

#include "net/join_code.h"

namespace {
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

struct Pair {
  NetSession host, guest;
};

// A handshake with the given code against the host's two codes.
NetHandshakeResult Connect(const NetHostCodes& codes, const std::string& code, Pair& pair,
                           NetHandshakeResult& guestResult) {
  // The pending handshake carries the guest's side from the hello to the finish, so both calls
  // must be given the same one.
  NetGuestHandshake pending;
  std::vector<uint8_t> hello, welcome;
  MakeNetHello(code, pending, hello);
  // The guest finishes even when the host has refused, because the welcome also carries the
  // refusal. That is how a wrong code reaches the guest as WrongCode.
  const NetHandshakeResult hostResult = AnswerNetHello(codes, hello, welcome, pair.host);
  guestResult = FinishNetHandshake(pending, welcome, pair.guest);
  return hostResult;
}

// Both codes are random and made once per run, so the tests refer to them by member and not by
// their letters.
const NetHostCodes codes = {MakeJoinCode(), MakeJoinCode()};
}  // namespace

TEST(Session, EachCodeGrantsItsRoleAndAWrongCodeIsRefused) {
  const struct {
    std::string code;
    NetHandshakeResult result;
    NetRole role;
  } cases[] = {
      {codes.player, NetHandshakeResult::Accepted, NetRole::Player},
      {codes.watcher, NetHandshakeResult::Accepted, NetRole::Watcher},
      {MakeJoinCode(), NetHandshakeResult::WrongCode, NetRole::Player},
  };
  // The third case uses a newly made code that belongs to neither role. Its role field is only a
  // filler, since the loop moves on before comparing roles.
  for (const auto& c : cases) {
    Pair pair;
    NetHandshakeResult guestResult;
    EXPECT_EQ(Connect(codes, c.code, pair, guestResult), c.result) << c.code;
    EXPECT_EQ(guestResult, c.result) << c.code;
    if (c.result != NetHandshakeResult::Accepted) continue;
    EXPECT_EQ(pair.host.role, c.role);
    EXPECT_EQ(pair.guest.role, c.role);
    // both ways, on every channel
    for (int channel = 0; channel < netChannelCount; ++channel) {
      std::vector<uint8_t> sealed, plain;
      SealNetPacket(pair.guest, NetChannel(channel), Bytes("keys"), sealed);
      ASSERT_TRUE(OpenNetPacket(pair.host, NetChannel(channel), sealed, plain));
      EXPECT_EQ(plain, Bytes("keys"));
      SealNetPacket(pair.host, NetChannel(channel), Bytes("picture"), sealed);
      ASSERT_TRUE(OpenNetPacket(pair.guest, NetChannel(channel), sealed, plain));
      EXPECT_EQ(plain, Bytes("picture"));
    }
  }
}

TEST(Session, AMiddleManWithoutTheCodeCannotSwapInHisOwnKeys) {
  NetGuestHandshake pending, attacker;
  std::vector<uint8_t> hello, attackerHello, welcome;
  MakeNetHello(codes.player, pending, hello);
  // his key with the guest's proof: the proof covers the guest's key, so the host refuses it
  MakeNetHello(MakeJoinCode(), attacker, attackerHello);
  // The public key starts at byte 6 in the hello, and in the welcome too, as the same offset below
  // shows.
  std::copy(attacker.publicKey.begin(), attacker.publicKey.end(), hello.begin() + 6);
  NetSession host, guest;
  EXPECT_EQ(AnswerNetHello(codes, hello, welcome, host), NetHandshakeResult::WrongCode);

  // the host's welcome with his key in it: the welcome's proof fails at the guest
  MakeNetHello(codes.player, pending, hello);
  // This welcome answers a newly made hello, as the earlier one had its key overwritten.
  ASSERT_EQ(AnswerNetHello(codes, hello, welcome, host), NetHandshakeResult::Accepted);
  std::vector<uint8_t> forged = welcome;
  std::copy(attacker.publicKey.begin(), attacker.publicKey.end(), forged.begin() + 6);
  // Each forged welcome is tried on a copy, so a failed finish cannot disturb the pending
  // handshake that the last line needs.
  NetGuestHandshake copy = pending;
  EXPECT_EQ(FinishNetHandshake(copy, forged, guest), NetHandshakeResult::Malformed);
  // nor can he turn a player's welcome into a watcher's, or back
  forged = welcome;
  // The role follows the six leading bytes and the 32-byte key, at byte 38.
  forged[6 + 32] = static_cast<uint8_t>(NetRole::Watcher);
  copy = pending;
  EXPECT_EQ(FinishNetHandshake(copy, forged, guest), NetHandshakeResult::Malformed);
  // The genuine welcome is still accepted, so the two failures above came from the altered bytes.
  EXPECT_EQ(FinishNetHandshake(pending, welcome, guest), NetHandshakeResult::Accepted);
}

TEST(Session, HandshakesThatAreNotOneAreMalformed) {
  NetGuestHandshake pending;
  std::vector<uint8_t> hello, welcome;
  MakeNetHello(codes.player, pending, hello);
  NetSession session;
  // Nothing at all, a hello that ends before its key, and one that lacks only its last byte.
  for (size_t size : {size_t{0}, size_t{5}, hello.size() - 1}) {
    EXPECT_EQ(AnswerNetHello(codes, std::span(hello).first(size), welcome, session),
              NetHandshakeResult::Malformed)
        << size;
    // A malformed hello gets no reply, unlike the version mismatch below, whose welcome tells the
    // guest the reason.
    EXPECT_TRUE(welcome.empty());
  }
  std::vector<uint8_t> newer = hello;
  // Byte 4 holds the protocol version.
  newer[4] = 2;
  EXPECT_EQ(AnswerNetHello(codes, newer, welcome, session), NetHandshakeResult::VersionMismatch);
  EXPECT_EQ(FinishNetHandshake(pending, welcome, session), NetHandshakeResult::VersionMismatch);
  // A hello offered in place of a welcome is malformed, so a guest cannot finish on its own
  // message sent back.
  EXPECT_EQ(FinishNetHandshake(pending, hello, session), NetHandshakeResult::Malformed);
}

TEST(Session, TamperedReplayedCutOrMisdirectedPacketsAreDroppedAndCounted) {
  Pair pair;
  NetHandshakeResult guestResult;
  ASSERT_EQ(Connect(codes, codes.player, pair, guestResult), NetHandshakeResult::Accepted);
  std::vector<uint8_t> first, second, plain;
  // Both packets are sealed before either is opened, so the second carries the next counter and
  // can be offered too early.
  SealNetPacket(pair.guest, NetChannel::Control, Bytes("first"), first);
  SealNetPacket(pair.guest, NetChannel::Control, Bytes("second"), second);

  std::vector<std::vector<uint8_t>> bad;
  for (size_t at : {size_t{0}, size_t{8}, first.size() - 1}) {  // counter, text, tag
    bad.push_back(first);
    bad.back()[at] ^= 1;
  }
  bad.push_back(std::vector<uint8_t>(first.begin(), first.end() - 1));
  // The text starts at byte 8, so ten bytes end inside the word and leave no tag.
  bad.push_back(std::vector<uint8_t>(first.begin(), first.begin() + 10));
  bad.push_back(second);  // ahead of its turn on a reliable channel
  for (const auto& packet : bad)
    EXPECT_FALSE(OpenNetPacket(pair.host, NetChannel::Control, packet, plain));
  // sealed for Control, offered as Sound; and the host's own packet sent back to it
  EXPECT_FALSE(OpenNetPacket(pair.host, NetChannel::Sound, first, plain));
  std::vector<uint8_t> reflected;
  SealNetPacket(pair.host, NetChannel::Control, Bytes("first"), reflected);
  EXPECT_FALSE(OpenNetPacket(pair.host, NetChannel::Control, reflected, plain));
  // Six packets in the list, then the wrong channel and the reflected one: eight refusals, each
  // counted once.
  EXPECT_EQ(pair.host.droppedPackets, bad.size() + 2);

  // The refusals must not have moved the host's place in the sequence. The first packet still
  // opens, and the second, refused earlier for coming too soon, opens once its turn has come.
  ASSERT_TRUE(OpenNetPacket(pair.host, NetChannel::Control, first, plain));
  EXPECT_FALSE(OpenNetPacket(pair.host, NetChannel::Control, first, plain));  // replayed
  EXPECT_TRUE(OpenNetPacket(pair.host, NetChannel::Control, second, plain));
  EXPECT_EQ(plain, Bytes("second"));
}

TEST(Session, PicturesMayBeLostButNeverGoBack) {
  Pair pair;
  NetHandshakeResult guestResult;
  ASSERT_EQ(Connect(codes, codes.player, pair, guestResult), NetHandshakeResult::Accepted);
  std::vector<std::vector<uint8_t>> sealed(4);
  // The four packets hold the same text, so only their place in the sequence tells them apart.
  for (auto& packet : sealed) SealNetPacket(pair.host, NetChannel::Picture, Bytes("p"), packet);
  std::vector<uint8_t> plain;
  EXPECT_TRUE(OpenNetPacket(pair.guest, NetChannel::Picture, sealed[0], plain));
  EXPECT_TRUE(OpenNetPacket(pair.guest, NetChannel::Picture, sealed[2], plain));  // 1 was lost
  // Packet 1 was never opened, yet it is refused because 2 has already been accepted. Offering 2
  // again fails as well, while 3 still moves forward.
  EXPECT_FALSE(OpenNetPacket(pair.guest, NetChannel::Picture, sealed[1], plain));
  EXPECT_FALSE(OpenNetPacket(pair.guest, NetChannel::Picture, sealed[2], plain));
  EXPECT_TRUE(OpenNetPacket(pair.guest, NetChannel::Picture, sealed[3], plain));
  // Only the two refusals count; skipping over packet 1 added nothing by itself.
  EXPECT_EQ(pair.guest.droppedPackets, 2u);
}
