// The guest's network loop, on the thread where the window host would run the game.
#include "hosts/window/net/net_guest.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/guest_sound.h"
#include "hosts/window/net/net_link.h"
#include "hosts/window/net/net_stats.h"
#include "hosts/window/net/picture_age.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/window_status.h"
#include "net/picture_delta.h"

namespace {

constexpr int64_t msNs = 1'000'000;
constexpr int64_t connectLimitNs = 5000 * msNs;
// Room for the host's slowed-down answer after wrong tries.
constexpr int64_t answerLimitNs = 40'000 * msNs;
constexpr int64_t keepAlivePeriodNs = 200 * msNs;
// Keep-alives go every 200 ms, so a live link is never this quiet; told well within 3 s.
constexpr int64_t silenceNs = 2000 * msNs;
// The chip is given its writes this far ahead of their place, so the sound device has them.
constexpr int64_t soundAheadNs = 20 * msNs;
// The window tells that the host has gone for this long before the guest ends.
constexpr int64_t goneShownNs = 2000 * msNs;
constexpr int pictureHistory = 16;
constexpr int64_t roundTripSettledNs = 2000 * msNs;
// A key, an acknowledgement or a picture waits at most this long for the thread to wake.
constexpr int serviceWaitMs = 1;
constexpr int eventsPerTurn = 256;

NetGuestStart start;
std::atomic<bool> stopRequested{false};
std::atomic<bool> running{false};
std::atomic<bool> stopped{false};

struct GuestState {
  NetLink link;
  GuestSound sound;
  ScreenModel screen;
  struct Received {
    bool valid = false;
    uint32_t sequence = 0;
    NetPicture picture;
  };
  std::vector<Received> pictures = std::vector<Received>(pictureHistory);
  bool shownAny = false;
  uint32_t shownSequence = 0;
  int64_t shownStampNs = 0;  // the host's time of the shown picture's copy
  PictureAge pictureAge;
  int64_t lastKeepAliveNs = 0;
  uint32_t keysSent = 0;  // so the host takes each key once from its two copies
  int64_t streamStartNs = 0;
  bool silent = false;
  NetStats stats;
};

// Never destroyed: the process may end on another thread while this one still streams.
GuestState& guestState = *new GuestState;

int64_t NowNs() {
  return FmTapNowNs();
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "bouncetron: %s\n", line.c_str());
  return 1;
}

// One event, waiting until the deadline; false when none came by then.
bool WaitForEvent(NetTransport* transport, int64_t deadlineNs, NetEvent& event) {
  while (NowNs() < deadlineNs && !stopRequested.load()) {
    if (ServiceNet(transport, 10, event)) return true;
  }
  return false;
}

const NetPicture* FindPicture(const GuestState& g, uint32_t sequence) {
  const GuestState::Received& slot = g.pictures[sequence % pictureHistory];
  return slot.valid && slot.sequence == sequence ? &slot.picture : nullptr;
}

void TakePicture(GuestState& g, const NetMessage& message, int64_t now) {
  NotePictureArrival(g.pictureAge, message.timeNs, now);
  if (g.shownAny && static_cast<int32_t>(message.sequence - g.shownSequence) <= 0) return;
  const bool whole = message.baseSequence == netNoBaseSequence;
  const NetPicture* base = whole ? nullptr : FindPicture(g, message.baseSequence);
  if (!whole && base == nullptr) return;  // its base was lost: a whole one will follow
  NetPicture decoded;
  if (!DecodePictureDelta(base, message.payload, decoded)) {
    ++g.link.undecodedPackets;
    return;
  }
  GuestState::Received& slot = g.pictures[message.sequence % pictureHistory];
  slot.valid = true;
  slot.sequence = message.sequence;
  slot.picture = decoded;
  g.shownAny = true;
  g.shownSequence = message.sequence;
  g.shownStampNs = message.timeNs;
  g.screen.pixels = decoded.pixels;
  g.screen.palette = decoded.palette;
  g.screen.graphicsMode = decoded.graphics;
  ++g.screen.changeCount;
  ++g.stats.pictures;
  NetMessage ack;
  ack.kind = NetMessageKind::PictureAck;
  ack.sequence = message.sequence;
  SendNetMessage(g.link, NetChannel::Control, ack);
}

// What the message means for the loop: go on, or end with this status.
enum class Outcome : uint8_t { GoOn, HostGone, SeatTaken };

Outcome TakeMessage(GuestState& g, const NetMessage& message, int64_t now) {
  switch (message.kind) {
    case NetMessageKind::Picture:
      TakePicture(g, message, now);
      break;
    case NetMessageKind::FmWrites:
      TakeHostFmWrites(g.sound, message.fmWrites, now);
      break;
    case NetMessageKind::HostPaused:
      g.sound.hostPaused = true;
      QueueAudioHold(true, now);
      SetStandingStatus("the host paused the game");
      break;
    case NetMessageKind::HostResumed:
      g.sound.hostPaused = false;
      QueueAudioHold(false, now);
      SetStandingStatus(start.role == NetRole::Player ? "playing the left paddle" : "watching");
      break;
    case NetMessageKind::SeatTaken:
      return Outcome::SeatTaken;
    case NetMessageKind::Bye:
      return Outcome::HostGone;
    default:
      break;
  }
  return Outcome::GoOn;
}

void SendKeys(GuestState& g) {
  NetMessage message;
  message.kind = NetMessageKind::Keys;
  std::string key;
  while (message.keys.size() < netMaxKeysPerMessage && TakeQueuedKey(key)) {
    // A watcher's keys go nowhere; they are taken only so that none pile up.
    if (start.role == NetRole::Player) message.keys.push_back(key);
  }
  if (message.keys.empty()) return;
  message.sequence = g.keysSent;
  g.keysSent += static_cast<uint32_t>(message.keys.size());
  // The copy on the unreliable channel is not held up behind a lost packet's resend; the
  // reliable one makes sure every key arrives.
  SendNetMessage(g.link, NetChannel::Picture, message);
  SendNetMessage(g.link, NetChannel::Control, message);
}

void ServeSound(GuestState& g, int64_t now) {
  // The transport's first guess at the round trip is half a second; its measure is good
  // after a few acknowledgements.
  if (now - g.streamStartNs > roundTripSettledNs) {
    FollowRoundTrip(g.sound, NetRoundTripMs(g.link.transport, g.link.peer));
  }
  std::vector<FmRegisterWrite> due;
  ReleaseDueFmWrites(g.sound, now, soundAheadNs, due);
  for (const FmRegisterWrite& write : due) {
    QueueAudioRegisterWriteAt(write.reg, write.value, write.timeNs);
    RecordFmWrite(write.reg, write.value);
  }
}

void ServeSilence(GuestState& g, int64_t now) {
  const bool silent = now - g.sound.lastHeardNs > silenceNs;
  if (silent == g.silent) return;
  g.silent = silent;
  std::fputs(silent ? "bouncetron: connection lost\n" : "bouncetron: connection back\n", stderr);
  SetStandingStatus(
      silent ? "no word from the host"
             : (g.sound.hostPaused
                    ? "the host paused the game"
                    : (start.role == NetRole::Player ? "playing the left paddle" : "watching")));
}

void PresentPicture(GuestState& g) {
  // the window copies a frame only when it wants one and the picture is new
  if (!OfferFrame(g.screen)) return;
  NotePicturePresented(g.pictureAge, g.shownStampNs, NowNs());
}

void ServeStats(GuestState& g, int64_t now) {
  NotePictureRoundTrip(g.pictureAge, NetRoundTripMs(g.link.transport, g.link.peer));
  if (!NetStatsDue(now)) return;
  TakePictureAges(g.pictureAge, g.stats.pictureAgeMs, g.stats.pictureAgeLongestMs);
  g.stats.clockOffsetMs = HostClockOffsetNs(g.pictureAge) / 1'000'000;
  g.stats.role = start.role == NetRole::Player ? "guest" : "watcher";
  g.stats.sentBytes = g.link.sentBytes;
  g.stats.receivedBytes = g.link.receivedBytes;
  g.stats.dropped = DroppedNetPackets(g.link);
  g.stats.underruns = g.sound.lateWrites;
  g.stats.roundTripMs = NetRoundTripMs(g.link.transport, g.link.peer);
  g.stats.peers = 1;
  ServeNetStats(g.stats, now);
}

int HostGone(GuestState& g, const char* line) {
  SetStandingStatus(line);
  CloseNet(g.link.transport);
  std::fprintf(stderr, "bouncetron: %s\n", line);
  // Long enough for the window to be read; closing it ends the program at once anyway.
  std::this_thread::sleep_for(std::chrono::nanoseconds(goneShownNs));
  return 1;
}

int Stream(GuestState& g) {
  for (;;) {
    if (stopRequested.load()) {
      NetMessage bye;
      bye.kind = NetMessageKind::Bye;
      SendNetMessage(g.link, NetChannel::Control, bye);
      CloseNet(g.link.transport);
      stopped.store(true);
      return 0;
    }
    NetEvent event;
    for (int i = 0;
         i < eventsPerTurn && ServiceNet(g.link.transport, i == 0 ? serviceWaitMs : 0, event);
         ++i) {
      const int64_t now = NowNs();
      if (event.kind == NetEventKind::Disconnected) {
        return HostGone(
            g, g.silent ? "the connection to the host is lost for good" : "the host left the game");
      }
      if (event.kind != NetEventKind::Received) continue;
      NoteHostHeard(g.sound, now);
      NetMessage message;
      if (!ReadNetMessage(g.link, event, message)) continue;
      const Outcome outcome = TakeMessage(g, message, now);
      if (outcome == Outcome::HostGone) return HostGone(g, "the host left the game");
      if (outcome == Outcome::SeatTaken) {
        CloseNet(g.link.transport);
        return Fail("the other player's seat is taken");
      }
    }
    const int64_t now = NowNs();
    PresentPicture(g);
    ServeRecordingRequests();
    ServeSound(g, now);
    SendKeys(g);
    if (now - g.lastKeepAliveNs >= keepAlivePeriodNs) {
      g.lastKeepAliveNs = now;
      NetMessage alive;
      alive.kind = NetMessageKind::KeepAlive;
      SendNetMessage(g.link, NetChannel::Control, alive);
    }
    ServeSilence(g, now);
    ServeStats(g, now);
  }
}

}  // namespace

void SetNetGuestStart(const NetGuestStart& given) {
  start = given;
}

namespace {
int ConnectAndStream();
}  // namespace

int RunNetGuest() {
  running.store(true);
  const int status = ConnectAndStream();
  // Nothing is left to say goodbye for.
  running.store(false);
  return status;
}

namespace {

int ConnectAndStream() {
  const std::string where = start.host + ":" + std::to_string(start.port);
  std::string error;
  NetTransport* transport = ConnectNet(start.host, start.port, error);
  if (transport == nullptr) return Fail(error);
  GuestState& g = guestState;
  g.link.transport = transport;
  NetEvent event;
  if (!WaitForEvent(transport, NowNs() + connectLimitNs, event) ||
      event.kind != NetEventKind::Connected) {
    CloseNet(transport);
    return Fail("no game answers at " + where);
  }
  g.link.peer = event.peer;
  NetGuestHandshake pending;
  std::vector<uint8_t> hello;
  MakeNetHello(start.code, pending, hello);
  SendNetHandshake(g.link, hello);
  if (!WaitForEvent(transport, NowNs() + answerLimitNs, event) ||
      event.kind != NetEventKind::Received) {
    CloseNet(transport);
    return Fail("the game at " + where + " did not let this guest in");
  }
  g.link.receivedBytes += event.bytes.size();
  switch (FinishNetHandshake(pending, event.bytes, g.link.session)) {
    case NetHandshakeResult::Accepted:
      break;
    case NetHandshakeResult::WrongCode:
      CloseNet(transport);
      return Fail("the host refused the code: it is not this game's");
    case NetHandshakeResult::VersionMismatch:
      CloseNet(transport);
      return Fail("the host runs another version of the game");
    case NetHandshakeResult::Malformed:
      CloseNet(transport);
      return Fail("the answer from " + where + " is not the game's");
  }
  if (g.link.session.role != start.role) {
    NetMessage bye;
    bye.kind = NetMessageKind::Bye;
    SendNetMessage(g.link, NetChannel::Control, bye);
    CloseNet(transport);
    return Fail(start.role == NetRole::Player ? "that is the code for watching: use --watch"
                                              : "that is the player's code: use --join");
  }
  g.sound.lastHeardNs = g.streamStartNs = NowNs();
  SetStandingStatus(start.role == NetRole::Player ? "playing the left paddle" : "watching");
  PostHostRequest(HostRequest::OpenWindow);
  return Stream(g);
}

}  // namespace

void StopNetGuest() {
  if (!running.load()) return;
  stopRequested.store(true);
  // The loop turns every few milliseconds; the bye is given a moment to go, no more.
  for (int i = 0; i < 50 && !stopped.load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
