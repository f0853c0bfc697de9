// The host's network thread: handshakes, the player's keys, the streams to every guest.
#include "hosts/window/net/net_host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "hosts/window/input/key_queue.h"
#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/guest_keys.h"
#include "hosts/window/net/key_order.h"
#include "hosts/window/net/match_recording.h"
#include "hosts/window/net/net_link.h"
#include "hosts/window/net/net_stats.h"
#include "hosts/window/net/picture_tap.h"
#include "hosts/window/net/wrong_tries.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/window_status.h"
#include "net/join_code.h"

namespace {

constexpr int peerSlots = 1 + largestWatcherCount + 7;  // room for joiners still shaking hands
// A key, an acknowledgement or a picture waits at most this long for the thread to wake.
constexpr int serviceWaitMs = 1;
constexpr int64_t msNs = 1'000'000;
constexpr int64_t picturePeriodNs = 1'000'000'000 / 60;  // as often as a monitor presents
constexpr int64_t idlePicturePeriodNs = 250 * msNs;      // kept fresh for whoever joins next
constexpr int64_t keepAlivePeriodNs = 200 * msNs;
// Keep-alives go every 200 ms, so a live link is never this quiet; told well within 3 s.
constexpr int64_t silenceNs = 2000 * msNs;
constexpr int64_t handshakeLimitNs = 5000 * msNs;
// A hello held back for its address's slowed-down answer waits at most this long.
constexpr int64_t heldHelloLimitNs = longestWrongTryWaitNs + handshakeLimitNs;
// A guest that acknowledged no picture of the last pictureHistory gets a whole one, but not
// more often than this, so a guest that cannot keep up is not flooded.
constexpr int pictureHistory = 16;
constexpr int64_t wholePictureGapNs = 250 * msNs;
// The player's keys, at most this many a second however fast a peer sends them.
constexpr double keysPerSecond = 60.0;
constexpr double keyBurst = 64.0;
// A guest this many packets behind is sent nothing more that can wait until it has caught up
// to the lower mark, then the chip's whole state: the host's memory stays bounded however
// slow a guest's network is.
constexpr size_t behindPackets = 1024;
constexpr size_t caughtUpPackets = 128;
constexpr int64_t backlogCheckPeriodNs = 100 * msNs;

enum class PeerState : uint8_t { Free, Shaking, Ready, Leaving };

struct HostPeer {
  PeerState state = PeerState::Free;
  NetLink link;
  int64_t connectedNs = 0;
  int64_t lastHeardNs = 0;
  bool silent = false;
  bool behind = false;  // too many packets queued for it
  bool needsChipState = true;
  bool hasAck = false;
  uint32_t ackedSequence = 0;
  int64_t lastWholeNs = 0;
  int64_t lastSentNs = 0;  // the last picture of any kind
  bool sentAny = false;
  uint32_t lastSentSequence = 0;
  // the last picture sent decodes from what the guest is known to hold: a whole one, or a
  // difference from a picture it acknowledged
  bool lastSentStandsAlone = false;
  KeyOrder keyOrder;  // its keys come on two channels
  double keyTokens = keyBurst;
  int64_t keyTokensAtNs = 0;
  std::vector<uint8_t> heldHello;  // until its address may try again
};

struct SentPicture {
  uint32_t sequence = 0;
  int64_t copiedNs = 0;  // the host's steady time when the game's screen was copied
  NetPicture picture;
};

struct NetHost {
  NetTransport* transport = nullptr;
  NetHostCodes codes;
  std::vector<HostPeer> peers = std::vector<HostPeer>(peerSlots);
  WrongTries wrongTries;
  std::vector<SentPicture> history = std::vector<SentPicture>(pictureHistory);
  uint32_t nextSequence = 0;
  bool haveAny = false;
  int64_t lastPictureNs = 0;
  int64_t lastKeepAliveNs = 0;
  int64_t lastBacklogCheckNs = 0;
  bool pausedSent = false;
  bool pausedForPlayer = false;  // the game was paused because the player went
  std::string joinLine;
  NetStats stats;
  uint64_t lostPeerBytesSent = 0, lostPeerBytesReceived = 0, lostPeerDropped = 0;
};

NetHost* host = nullptr;
std::thread& hostThread = *new std::thread;
std::atomic<bool> stopRequested{false};

int64_t NowNs() {
  return FmTapNowNs();
}

bool IsPlayer(const HostPeer& peer) {
  return peer.state == PeerState::Ready && peer.link.session.role == NetRole::Player;
}

HostPeer* ThePlayer(NetHost& h) {
  for (HostPeer& peer : h.peers) {
    if (IsPlayer(peer)) return &peer;
  }
  return nullptr;
}

int WatcherCount(const NetHost& h) {
  int count = 0;
  for (const HostPeer& peer : h.peers) {
    if (peer.state == PeerState::Ready && peer.link.session.role == NetRole::Watcher) ++count;
  }
  return count;
}

void ShowJoinStatus(NetHost& h) {
  if (ThePlayer(h) != nullptr) {
    SetStandingStatus("playing with " + NetPeerAddressText(h.transport, ThePlayer(h)->link.peer));
  } else {
    SetStandingStatus(h.joinLine);
  }
}

void PlayerGone(NetHost& h, const char* why) {
  // Paused as the host's own Pause key pauses, so that the same key plays on alone.
  if (!GamePaused()) {
    SetPaused(PauseReason::Key, true);
    h.pausedForPlayer = true;
    // A game asleep in a key wait comes round to the pause at once.
    WakeKeyWaiter();
  }
  SetStandingStatus(std::string(why) + " - Pause plays on alone; they may join again");
}

void PlayerBack(NetHost& h) {
  if (h.pausedForPlayer && PausedBy(PauseReason::Key)) SetPaused(PauseReason::Key, false);
  h.pausedForPlayer = false;
  ShowJoinStatus(h);
}

void ForgetPeer(NetHost& h, HostPeer& peer) {
  h.lostPeerBytesSent += peer.link.sentBytes;
  h.lostPeerBytesReceived += peer.link.receivedBytes;
  h.lostPeerDropped += DroppedNetPackets(peer.link);
  peer = HostPeer{};
}

void SendControl(HostPeer& peer, NetMessageKind kind) {
  NetMessage message;
  message.kind = kind;
  SendNetMessage(peer.link, NetChannel::Control, message);
}

void SendChipState(HostPeer& peer) {
  NetMessage message;
  message.kind = NetMessageKind::FmWrites;
  message.fmWrites = TappedChipState(NowNs());
  if (!message.fmWrites.empty()) SendNetMessage(peer.link, NetChannel::Sound, message);
  peer.needsChipState = false;
}

void Welcome(NetHost& h, HostPeer& peer, const std::vector<uint8_t>& welcome) {
  SendNetHandshake(peer.link, welcome);
  const bool player = peer.link.session.role == NetRole::Player;
  if ((player && ThePlayer(h) != nullptr) || (!player && WatcherCount(h) >= largestWatcherCount)) {
    SendControl(peer, NetMessageKind::SeatTaken);
    DisconnectNet(h.transport, peer.link.peer);
    peer.state = PeerState::Leaving;
    return;
  }
  peer.state = PeerState::Ready;
  peer.lastHeardNs = NowNs();
  peer.needsChipState = true;
  if (GamePaused()) SendControl(peer, NetMessageKind::HostPaused);
  WantNetPicture(true);
  if (player) {
    std::fprintf(stderr, "bouncetron: the other player joined from %s\n",
                 NetPeerAddressText(h.transport, peer.link.peer).c_str());
    PlayerBack(h);
  }
}

void AnswerHello(NetHost& h, HostPeer& peer, const std::vector<uint8_t>& hello) {
  const uint32_t address = NetPeerAddress(h.transport, peer.link.peer);
  std::vector<uint8_t> welcome;
  NetSession session;
  const NetHandshakeResult result = AnswerNetHello(h.codes, hello, welcome, session);
  switch (result) {
    case NetHandshakeResult::Accepted:
      NoteRightTry(h.wrongTries, address);
      peer.link.session = session;
      Welcome(h, peer, welcome);
      return;
    case NetHandshakeResult::WrongCode:
    case NetHandshakeResult::VersionMismatch:
      NoteWrongTry(h.wrongTries, address, NowNs());
      SendNetHandshake(peer.link, welcome);
      break;
    case NetHandshakeResult::Malformed:
      NoteWrongTry(h.wrongTries, address, NowNs());
      break;
  }
  DisconnectNet(h.transport, peer.link.peer);
  peer.state = PeerState::Leaving;
}

void TakePlayerKeys(HostPeer& peer, const std::vector<std::string>& keys) {
  const int64_t now = NowNs();
  peer.keyTokens =
      std::min(keyBurst, peer.keyTokens + (now - peer.keyTokensAtNs) * 1e-9 * keysPerSecond);
  peer.keyTokensAtNs = now;
  // As at the host's own keyboard, keys typed during a pause are not kept for after it.
  if (GamePaused()) return;
  for (const std::string& key : keys) {
    std::string forHost;
    if (peer.keyTokens < 1.0 || !GuestKeyForHost(key, forHost)) continue;
    peer.keyTokens -= 1.0;
    QueueKey(forHost);
  }
}

void HandleMessage(NetHost& h, HostPeer& peer, NetChannel channel, const NetMessage& message) {
  switch (message.kind) {
    case NetMessageKind::Keys: {
      // A watcher's keys change nothing.
      if (peer.link.session.role != NetRole::Player) break;
      std::vector<std::string> ready;
      TakeOrderedKeys(peer.keyOrder, message.sequence, message.keys, channel != NetChannel::Picture,
                      ready);
      if (!ready.empty()) TakePlayerKeys(peer, ready);
      break;
    }
    case NetMessageKind::PictureAck:
      if (!peer.hasAck || static_cast<int32_t>(message.sequence - peer.ackedSequence) > 0) {
        peer.hasAck = true;
        peer.ackedSequence = message.sequence;
      }
      break;
    case NetMessageKind::Bye: {
      const bool player = IsPlayer(peer);
      DisconnectNet(h.transport, peer.link.peer);
      peer.state = PeerState::Leaving;
      if (player) {
        std::fputs("bouncetron: the other player left\n", stderr);
        PlayerGone(h, "the other player left");
      }
      break;
    }
    default:
      break;  // a guest has nothing else to say; what it says anyway is ignored
  }
}

void HandleEvent(NetHost& h, const NetEvent& event) {
  if (event.peer >= h.peers.size()) return;
  HostPeer& peer = h.peers[event.peer];
  const int64_t now = NowNs();
  switch (event.kind) {
    case NetEventKind::Connected:
      peer = HostPeer{};
      peer.state = PeerState::Shaking;
      peer.link.transport = h.transport;
      peer.link.peer = event.peer;
      peer.connectedNs = peer.lastHeardNs = peer.keyTokensAtNs = now;
      break;
    case NetEventKind::Disconnected:
      if (IsPlayer(peer)) {
        std::fputs("bouncetron: the other player left\n", stderr);
        PlayerGone(h, "the other player left");
      }
      ForgetPeer(h, peer);
      break;
    case NetEventKind::Received:
      peer.lastHeardNs = now;
      if (peer.state == PeerState::Shaking) {
        if (!peer.heldHello.empty()) break;  // one hello a connection
        peer.heldHello = event.bytes;
        if (TryAllowedAt(h.wrongTries, NetPeerAddress(h.transport, event.peer)) <= now) {
          AnswerHello(h, peer, peer.heldHello);
        }
      } else if (peer.state == PeerState::Ready) {
        if (peer.silent) {
          peer.silent = false;
          peer.needsChipState = true;
          WantNetPicture(true);
          if (IsPlayer(peer)) {
            std::fputs("bouncetron: connection to the other player back\n", stderr);
            PlayerBack(h);
          }
        }
        NetMessage message;
        if (ReadNetMessage(peer.link, event, message))
          HandleMessage(h, peer, event.channel, message);
      }
      break;
    case NetEventKind::None:
      break;
  }
}

void ServeBacklogs(NetHost& h, int64_t now) {
  if (now - h.lastBacklogCheckNs < backlogCheckPeriodNs) return;
  h.lastBacklogCheckNs = now;
  for (HostPeer& peer : h.peers) {
    if (peer.state != PeerState::Ready) continue;
    const size_t queued = NetQueuedPackets(h.transport, peer.link.peer);
    if (!peer.behind && queued > behindPackets) {
      peer.behind = true;
    } else if (peer.behind && queued < caughtUpPackets) {
      peer.behind = false;
      peer.needsChipState = true;
      WantNetPicture(true);
    }
  }
}

void ServePeerTimes(NetHost& h, int64_t now) {
  ServeBacklogs(h, now);
  for (HostPeer& peer : h.peers) {
    if (peer.state == PeerState::Shaking) {
      if (!peer.heldHello.empty() &&
          TryAllowedAt(h.wrongTries, NetPeerAddress(h.transport, peer.link.peer)) <= now) {
        AnswerHello(h, peer, peer.heldHello);
      } else if (now - peer.connectedNs >
                 (peer.heldHello.empty() ? handshakeLimitNs : heldHelloLimitNs)) {
        DropNet(h.transport, peer.link.peer);
        ForgetPeer(h, peer);
      }
    } else if (peer.state == PeerState::Ready && !peer.silent &&
               now - peer.lastHeardNs > silenceNs) {
      peer.silent = true;
      if (IsPlayer(peer)) {
        std::fputs("bouncetron: connection to the other player lost\n", stderr);
        PlayerGone(h, "no word from the other player");
      }
    }
  }
}

const SentPicture* FindSent(const NetHost& h, uint32_t sequence) {
  const SentPicture& slot = h.history[sequence % pictureHistory];
  return h.haveAny && slot.sequence == sequence &&
                 static_cast<int32_t>(h.nextSequence - sequence) <= pictureHistory
             ? &slot
             : nullptr;
}

// The base of the next picture to a guest. The picture it acknowledged last is a round trip
// old, and on a slow link that costs bytes: a ball that moved far is no longer a short match
// with where it was. So when the picture just sent stands alone, the next is a difference from
// it instead, before the guest has said it has it. Were that one lost, only the next is lost
// with it: the one after goes from an acknowledged picture again.
const SentPicture* PictureBase(const NetHost& h, const HostPeer& peer, const SentPicture& now) {
  const SentPicture* acked = peer.hasAck ? FindSent(h, peer.ackedSequence) : nullptr;
  if (!peer.sentAny || !peer.lastSentStandsAlone || peer.lastSentSequence == now.sequence) {
    return acked;
  }
  const SentPicture* previous = FindSent(h, peer.lastSentSequence);
  return previous != nullptr ? previous : acked;
}

void SendPictureTo(NetHost& h, HostPeer& peer, const SentPicture& now, int64_t nowNs) {
  const SentPicture* base = PictureBase(h, peer, now);
  if (base == nullptr) {
    if (nowNs - peer.lastWholeNs < wholePictureGapNs) return;
    peer.lastWholeNs = nowNs;
  }
  peer.lastSentStandsAlone =
      base == nullptr || (peer.hasAck && base->sequence == peer.ackedSequence);
  peer.sentAny = true;
  peer.lastSentSequence = now.sequence;
  NetMessage message;
  message.kind = NetMessageKind::Picture;
  message.sequence = now.sequence;
  message.baseSequence = base != nullptr ? base->sequence : netNoBaseSequence;
  message.timeNs = now.copiedNs;
  EncodePictureDelta(base != nullptr ? &base->picture : nullptr, now.picture, message.payload);
  peer.lastSentNs = nowNs;
  if (SendNetMessage(peer.link, NetChannel::Picture, message)) ++h.stats.pictures;
}

// True when a fresh picture was taken this turn.
bool ServePictures(NetHost& h, int64_t now) {
  bool anyone = MatchRecordingWanted();
  for (const HostPeer& peer : h.peers) anyone = anyone || (peer.state == PeerState::Ready);
  if (now - h.lastPictureNs >= (anyone ? picturePeriodNs : idlePicturePeriodNs)) {
    h.lastPictureNs = now;
    WantNetPicture(false);
  }
  NetPicture taken;
  int64_t copiedNs = 0;
  bool fresh = TakeNetPicture(taken, &copiedNs);
  if (fresh) {
    SentPicture& slot = h.history[h.nextSequence % pictureHistory];
    slot.sequence = h.nextSequence++;
    slot.copiedNs = copiedNs;
    slot.picture = taken;
    h.haveAny = true;
  }
  if (!h.haveAny) return false;
  const SentPicture& newest = h.history[(h.nextSequence - 1) % pictureHistory];
  for (HostPeer& peer : h.peers) {
    if (peer.state != PeerState::Ready || peer.silent || peer.behind) continue;
    // A paused game offers no pictures: one who joins then, or lost the last, is sent the
    // newest again until it has it, as often as an unanswered whole picture would be.
    const bool behind = !peer.hasAck || peer.ackedSequence != newest.sequence;
    if (fresh || (behind && now - peer.lastSentNs >= wholePictureGapNs)) {
      SendPictureTo(h, peer, newest, now);
    }
  }
  return fresh;
}

void ServeSound(NetHost& h, const std::vector<FmRegisterWrite>& writes, bool overflowed) {
  for (HostPeer& peer : h.peers) {
    if (peer.state != PeerState::Ready) continue;
    if (overflowed || peer.silent || peer.behind) peer.needsChipState = true;
    if (peer.silent || peer.behind) continue;
    if (peer.needsChipState) {
      // The chip's whole state already holds these writes' values.
      SendChipState(peer);
      continue;
    }
    for (size_t at = 0; at < writes.size(); at += netMaxFmWritesPerMessage) {
      NetMessage message;
      message.kind = NetMessageKind::FmWrites;
      const size_t end = std::min(writes.size(), at + netMaxFmWritesPerMessage);
      message.fmWrites.assign(writes.begin() + static_cast<long>(at),
                              writes.begin() + static_cast<long>(end));
      SendNetMessage(peer.link, NetChannel::Sound, message);
    }
  }
}

void ServeControl(NetHost& h, int64_t now) {
  const bool paused = GamePaused();
  const bool pauseChanged = paused != h.pausedSent;
  h.pausedSent = paused;
  const bool keepAlive = now - h.lastKeepAliveNs >= keepAlivePeriodNs;
  if (keepAlive) h.lastKeepAliveNs = now;
  for (HostPeer& peer : h.peers) {
    if (peer.state != PeerState::Ready) continue;
    if (pauseChanged) {
      SendControl(peer, paused ? NetMessageKind::HostPaused : NetMessageKind::HostResumed);
    } else if (keepAlive) {
      SendControl(peer, NetMessageKind::KeepAlive);
    }
  }
}

void ServeStats(NetHost& h, int64_t now) {
  NetStats& stats = h.stats;
  stats.role = "host";
  stats.sentBytes = h.lostPeerBytesSent;
  stats.receivedBytes = h.lostPeerBytesReceived;
  stats.dropped = h.lostPeerDropped;
  stats.peers = 0;
  stats.roundTripMs = 0;
  for (const HostPeer& peer : h.peers) {
    if (peer.state == PeerState::Free) continue;
    stats.sentBytes += peer.link.sentBytes;
    stats.receivedBytes += peer.link.receivedBytes;
    stats.dropped += DroppedNetPackets(peer.link);
    if (peer.state != PeerState::Ready) continue;
    ++stats.peers;
    if (IsPlayer(peer)) stats.roundTripMs = NetRoundTripMs(h.transport, peer.link.peer);
  }
  ServeNetStats(stats, now);
}

void RunNetHost(NetHost& h) {
  std::vector<FmRegisterWrite> writes;
  while (!stopRequested.load()) {
    NetEvent event;
    if (h.transport == nullptr) {
      // Only recording: nothing listens.
      std::this_thread::sleep_for(std::chrono::milliseconds(serviceWaitMs));
    }
    // A bounded number of events a turn, so the streams go out whatever a peer sends.
    for (int i = 0; h.transport != nullptr && i < 256 &&
                    ServiceNet(h.transport, i == 0 ? serviceWaitMs : 0, event);
         ++i) {
      HandleEvent(h, event);
    }
    const int64_t now = NowNs();
    bool overflowed = false;
    TakeTappedFmWrites(writes, overflowed);
    ServePeerTimes(h, now);
    ServeSound(h, writes, overflowed);
    const bool fresh = ServePictures(h, now);
    const NetPicture* newest =
        h.haveAny ? &h.history[(h.nextSequence - 1) % pictureHistory].picture : nullptr;
    ServeMatchRecording(fresh ? newest : nullptr, newest, writes, GamePaused(), now);
    ServeControl(h, now);
    if (h.transport != nullptr) ServeStats(h, now);
  }
  FinishMatchRecording();
  for (HostPeer& peer : h.peers) {
    if (peer.state == PeerState::Ready) SendControl(peer, NetMessageKind::Bye);
  }
  if (h.transport != nullptr) CloseNet(h.transport);
  h.transport = nullptr;
}

void StartStreamThread(NetHost& h) {
  StartFmTap();
  hostThread = std::thread(RunNetHost, std::ref(h));
}

}  // namespace

bool StartNetHost(uint16_t port, std::string& error) {
  NetTransport* transport = ListenNet(port, peerSlots, error);
  if (transport == nullptr) return false;
  host = new NetHost;
  host->transport = transport;
  const std::string playerCode = MakeJoinCode();
  const std::string watcherCode = MakeJoinCode();
  NormalizeJoinCode(playerCode, host->codes.player);
  NormalizeJoinCode(watcherCode, host->codes.watcher);
  const std::string where = ThisMachineAddress() + ":" + std::to_string(NetListenPort(transport));
  host->joinLine = "join: bouncetron --join " + where + " " + playerCode;
  // The codes are told here and in the title only: whoever is given them may play or watch.
  std::fprintf(stderr,
               "bouncetron: hosting on UDP port %u. The other player joins with:\n"
               "  bouncetron --join %s %s\n"
               "and up to %d may watch with:\n"
               "  bouncetron --watch %s %s\n",
               NetListenPort(transport), where.c_str(), playerCode.c_str(), largestWatcherCount,
               where.c_str(), watcherCode.c_str());
  ShowJoinStatus(*host);
  StartStreamThread(*host);
  return true;
}

void StartNetStream() {
  if (host != nullptr) return;
  host = new NetHost;
  StartStreamThread(*host);
}

bool gameRunsHere = true;

void SetGameRunsHere(bool runs) {
  gameRunsHere = runs;
}

void StartMatchRecordingKey() {
  if (!gameRunsHere) {
    AnnounceInTitle("only the host records the match");
    return;
  }
  ToggleMatchRecording();
  StartNetStream();
}

void StopNetHost() {
  if (host == nullptr || !hostThread.joinable()) return;
  stopRequested.store(true);
  hostThread.join();
}
