// The transport on the loopback: a listener and a connector exchange packets on each channel,
// a departure is heard, and oversized input and bad addresses are refused.
#include "net/transport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Both sides are serviced in turn until want says done, for at most this many turns of 10 ms.
constexpr int serviceTurns = 500;

// Each side numbers its peers for itself: listenerPeer is what the listener calls the connector,
// and connectorPeer what the connector calls the listener. Both stay 0 when Connect fails. The
// pointers have no owner here, so each test hands them to CloseNet itself.
struct Pair {
  NetTransport* listener = nullptr;
  NetTransport* connector = nullptr;
  uint32_t listenerPeer = 0;
  uint32_t connectorPeer = 0;
};

// done is asked before each turn and once more at the end, so a condition met in the very last
// turn still counts as success. Events are appended in arrival order and nothing is cleared, so a
// caller that wants only new events passes empty vectors.
template <typename Done>
bool ServiceUntil(Pair& pair, std::vector<NetEvent>& atListener, std::vector<NetEvent>& atConnector,
                  Done done) {
  for (int turn = 0; turn < serviceTurns && !done(); ++turn) {
    NetEvent event;
    while (ServiceNet(pair.listener, 5, event)) atListener.push_back(event);
    // A null connector is skipped, which lets a test close that side and go on servicing the
    // listener alone.
    while (pair.connector != nullptr && ServiceNet(pair.connector, 5, event)) {
      atConnector.push_back(event);
    }
  }
  return done();
}

// The checks are EXPECT, since ASSERT cannot be used in a function that returns a value. A failure
// therefore still returns a Pair, perhaps half filled, and callers must test connector before
// using it.
Pair Connect() {
  Pair pair;
  std::string error;
  // Port 0 leaves the choice of port to the system, so runs do not collide on a fixed number;
  // NetListenPort then tells the connector where to go.
  pair.listener = ListenNet(0, 4, error);
  EXPECT_NE(pair.listener, nullptr) << error;
  if (pair.listener == nullptr) return pair;
  pair.connector = ConnectNet("127.0.0.1", NetListenPort(pair.listener), error);
  EXPECT_NE(pair.connector, nullptr) << error;
  std::vector<NetEvent> atListener, atConnector;
  // Each side hears of the connection through its own event, so both must have one before either
  // peer number can be read.
  const bool connected = ServiceUntil(pair, atListener, atConnector,
                                      [&] { return !atListener.empty() && !atConnector.empty(); });
  EXPECT_TRUE(connected);
  if (connected) {
    EXPECT_EQ(atListener[0].kind, NetEventKind::Connected);
    EXPECT_EQ(atConnector[0].kind, NetEventKind::Connected);
    pair.listenerPeer = atListener[0].peer;
    pair.connectorPeer = atConnector[0].peer;
  }
  return pair;
}

TEST(TransportTest, PacketsArriveOnTheirChannelsInOrder) {
  Pair pair = Connect();
  ASSERT_NE(pair.connector, nullptr);
  EXPECT_EQ(NetPeerAddressText(pair.listener, pair.listenerPeer), "127.0.0.1");
  // A picture larger than one datagram, between the reliable ones.
  std::vector<uint8_t> picture(20'000);
  // The pattern makes misplaced pieces visible: neighbouring bytes differ by 7 and wrap at 256, so
  // index 37 holds 259 - 256 = 3.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> first{1, 2, 3}, second{4}, sound{9, 9};
  ASSERT_TRUE(SendNet(pair.connector, pair.connectorPeer, NetChannel::Control, first));
  ASSERT_TRUE(SendNet(pair.connector, pair.connectorPeer, NetChannel::Picture, picture));
  ASSERT_TRUE(SendNet(pair.connector, pair.connectorPeer, NetChannel::Sound, sound));
  ASSERT_TRUE(SendNet(pair.connector, pair.connectorPeer, NetChannel::Control, second));
  std::vector<NetEvent> atListener, atConnector;
  ASSERT_TRUE(ServiceUntil(pair, atListener, atConnector, [&] { return atListener.size() >= 4; }));
  std::vector<std::vector<uint8_t>> control;
  // Nothing is asserted about the order between channels. Only the two Control packets are
  // collected in sequence and compared as a list after the loop.
  for (const NetEvent& event : atListener) {
    ASSERT_EQ(event.kind, NetEventKind::Received);
    if (event.channel == NetChannel::Control) control.push_back(event.bytes);
    if (event.channel == NetChannel::Picture) {
      EXPECT_EQ(event.bytes, picture);
    }
    if (event.channel == NetChannel::Sound) {
      EXPECT_EQ(event.bytes, sound);
    }
  }
  EXPECT_EQ(control, (std::vector<std::vector<uint8_t>>{first, second}));
  CloseNet(pair.connector);
  CloseNet(pair.listener);
}

TEST(TransportTest, QueuedPacketsAreCountedUntilAcknowledged) {
  Pair pair = Connect();
  ASSERT_NE(pair.connector, nullptr);
  const std::vector<uint8_t> write{1, 2};
  for (int i = 0; i < 50; ++i) SendNet(pair.listener, pair.listenerPeer, NetChannel::Sound, write);
  // Neither side has been serviced since the sends, so no acknowledgement can have been taken in
  // and all 50 must still count.
  EXPECT_GE(NetQueuedPackets(pair.listener, pair.listenerPeer), 50u);
  std::vector<NetEvent> atListener, atConnector;
  // Arrival at the connector is not enough: the listener must also be serviced until the
  // acknowledgements bring its count down to 0.
  ASSERT_TRUE(ServiceUntil(pair, atListener, atConnector, [&] {
    return atConnector.size() >= 50 && NetQueuedPackets(pair.listener, pair.listenerPeer) == 0;
  }));
  CloseNet(pair.connector);
  CloseNet(pair.listener);
}

TEST(TransportTest, AClosedPeerIsHeardToLeave) {
  Pair pair = Connect();
  ASSERT_NE(pair.connector, nullptr);
  CloseNet(pair.connector);
  // Without this ServiceUntil would service a connector that is already closed.
  pair.connector = nullptr;
  std::vector<NetEvent> atListener, atConnector;
  ASSERT_TRUE(ServiceUntil(pair, atListener, atConnector, [&] { return !atListener.empty(); }));
  EXPECT_EQ(atListener[0].kind, NetEventKind::Disconnected);
  EXPECT_EQ(atListener[0].peer, pair.listenerPeer);
  // Once the departure has been heard, the old peer number must be refused rather than queued for.
  EXPECT_FALSE(
      SendNet(pair.listener, pair.listenerPeer, NetChannel::Control, std::vector<uint8_t>{1}));
  CloseNet(pair.listener);
}

TEST(TransportTest, APacketOverTheLimitIsNotDelivered) {
  Pair pair = Connect();
  ASSERT_NE(pair.connector, nullptr);
  const std::vector<uint8_t> huge(largestNetPacketBytes + 1, 0x55), small{7};
  SendNet(pair.connector, pair.connectorPeer, NetChannel::Sound, huge);
  std::vector<NetEvent> atListener, atConnector;
  // The result is ignored because silence is an acceptable outcome: the wait ends at the first
  // event or after all the turns.
  ServiceUntil(pair, atListener, atConnector, [&] { return !atListener.empty(); });
  for (const NetEvent& event : atListener) {
    EXPECT_LE(event.bytes.size(), largestNetPacketBytes);
  }
  CloseNet(pair.connector);
  CloseNet(pair.listener);
}

// host and port are compared only when valid is true, so refused cases leave them empty and 0.
struct AddressCase {
  const char* name;
  const char* text;
  bool valid;
  const char* host;
  uint16_t port;
};

void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << "'" << c.text << "' valid " << c.valid << " host '" << c.host << "' port " << c.port;
}

class SplitAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(SplitAddressTest, SplitsOrRefuses) {
  const AddressCase& c = GetParam();
  std::string host;
  uint16_t port = 0;
  ASSERT_EQ(SplitNetAddress(c.text, host, port), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(host, c.host);
  EXPECT_EQ(port, c.port);
}

// The port cases sit on the edges of the range: 65535 is taken, while 0 and 65536 are refused.
INSTANTIATE_TEST_SUITE_P(
    Transport, SplitAddressTest,
    testing::Values(AddressCase{"WithPort", "10.0.0.2:4000", true, "10.0.0.2", 4000},
                    AddressCase{"DefaultPort", "10.0.0.2", true, "10.0.0.2", defaultNetPort},
                    AddressCase{"Name", "game.example:65535", true, "game.example", 65535},
                    AddressCase{"PortZero", "10.0.0.2:0", false, "", 0},
                    AddressCase{"PortTooLarge", "10.0.0.2:65536", false, "", 0},
                    AddressCase{"PortNotANumber", "10.0.0.2:12a", false, "", 0},
                    AddressCase{"NoHost", ":4000", false, "", 0},
                    AddressCase{"Empty", "", false, "", 0}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

}  // namespace
