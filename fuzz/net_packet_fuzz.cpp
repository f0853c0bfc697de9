// Feeds arbitrary bytes to everything that reads a peer's packets: the handshake on both
// sides, the sealed packet opener, the message decoder and the picture difference decoder.
// None may crash, and a message it accepts must encode and decode back to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "net/join_code.h"
#include "net/messages.h"
#include "net/picture_delta.h"
#include "net/session.h"

namespace {

void Bad(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

struct Fixture {
  NetHostCodes codes{MakeJoinCode(), MakeJoinCode()};
  NetSession host, guest;
  NetGuestHandshake pending;
  NetPicture base;
  Fixture() {
    std::vector<uint8_t> hello, welcome;
    MakeNetHello(codes.player, pending, hello);
    NetGuestHandshake kept = pending;
    if (AnswerNetHello(codes, hello, welcome, host) != NetHandshakeResult::Accepted ||
        FinishNetHandshake(kept, welcome, guest) != NetHandshakeResult::Accepted)
      Bad("the fixture's handshake failed");
    for (size_t i = 0; i < base.pixels.size(); ++i) base.pixels[i] = static_cast<uint8_t>(i * 7);
    base.graphics = true;
  }
};

bool SameMessage(const NetMessage& a, const NetMessage& b) {
  std::vector<uint8_t> x, y;
  EncodeNetMessage(a, x);
  EncodeNetMessage(b, y);
  return x == y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::span<const uint8_t> bytes(data, size);

  NetMessage message;
  if (DecodeNetMessage(bytes, message)) {
    std::vector<uint8_t> again;
    EncodeNetMessage(message, again);
    NetMessage back;
    if (!DecodeNetMessage(again, back) || !SameMessage(message, back))
      Bad("an accepted message did not come back as itself");
    if (message.keys.size() > netMaxKeysPerMessage ||
        message.fmWrites.size() > netMaxFmWritesPerMessage ||
        message.payload.size() > netMaxPicturePayloadBytes)
      Bad("a message past its bounds");
  }

  // the handshake on both sides; the fixture's sessions stay as they were
  NetSession scratch;
  std::vector<uint8_t> answer;
  AnswerNetHello(fixture.codes, bytes, answer, scratch);
  NetGuestHandshake pending = fixture.pending;
  if (FinishNetHandshake(pending, bytes, scratch) == NetHandshakeResult::Accepted)
    Bad("a forged welcome was accepted");

  // arbitrary bytes never open; the same bytes sealed always do, once
  std::vector<uint8_t> plain, sealed;
  const NetChannel channel = NetChannel(size % netChannelCount);
  NetSession host = fixture.host, guest = fixture.guest;
  if (OpenNetPacket(host, channel, bytes, plain)) Bad("a forged packet opened");
  SealNetPacket(guest, channel, bytes, sealed);
  if (!OpenNetPacket(host, channel, sealed, plain) || plain.size() != size)
    Bad("a sealed packet did not open");
  if (OpenNetPacket(host, channel, sealed, plain)) Bad("a replayed packet opened");

  NetPicture picture;
  DecodePictureDelta(nullptr, bytes, picture);
  DecodePictureDelta(&fixture.base, bytes, picture);
  return 0;
}
