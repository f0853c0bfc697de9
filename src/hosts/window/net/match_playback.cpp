// Playing a match recording back, on the thread where the window host would run the game.
#include "hosts/window/net/match_playback.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/net/fm_tap.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/window_status.h"
#include "machine/keyboard.h"
#include "net/match_file.h"
#include "net/picture_delta.h"

namespace {

constexpr int64_t msNs = 1'000'000;
// The sound is handed over this far ahead of its place, so the sound device has it in time.
constexpr int64_t soundAheadNs = 30 * msNs;
constexpr int64_t skipNs = 10'000 * msNs;
constexpr int64_t startDelayNs = 100 * msNs;
constexpr int64_t endShownNs = 1000 * msNs;
constexpr int turnMs = 2;

std::string path;

struct Playback {
  MatchReader reader;
  int64_t startNs = 0;  // the steady time the recording's time 0 plays at
  bool paused = false;
  int64_t pausedAtNs = 0;
  bool haveRecord = false;
  MatchRecord record;
  bool havePicture = false;
  NetPicture picture;
  ScreenModel screen;
  std::array<uint8_t, 256> values{};
};

// Never destroyed: the process may end on another thread while this one still plays.
Playback& playback = *new Playback;

int Fail(const std::string& line) {
  std::fprintf(stderr, "bouncetron: %s\n", line.c_str());
  return 1;
}

void Show(Playback& p) {
  p.screen.pixels = p.picture.pixels;
  p.screen.palette = p.picture.palette;
  ++p.screen.changeCount;
}

// The record's picture onto the one before it; false when it does not decode.
bool TakePicture(Playback& p, const NetMessage& message) {
  const bool whole = message.baseSequence == netNoBaseSequence;
  if (!whole && !p.havePicture) return true;  // skipped to: the next whole one comes soon
  NetPicture decoded;
  if (!DecodePictureDelta(whole ? nullptr : &p.picture, message.payload, decoded)) return false;
  p.picture = decoded;
  p.havePicture = true;
  return true;
}

// The next record, held until it is due; false at the end or on damage (error says which).
bool Next(Playback& p, MatchReadResult& result, std::string& error) {
  if (p.haveRecord) return true;
  result = ReadMatchRecord(p.reader, p.record, error);
  p.haveRecord = result == MatchReadResult::Record;
  return p.haveRecord;
}

void SkipAhead(Playback& p, int64_t now, MatchReadResult& result, std::string& error) {
  const int64_t target = now - p.startNs + skipNs;
  while (Next(p, result, error) && p.record.timeNs < target) {
    const NetMessage& message = p.record.message;
    if (message.kind == NetMessageKind::Picture && !TakePicture(p, message)) {
      result = MatchReadResult::Damaged;
      error = "a picture of the match recording is damaged";
      return;
    }
    if (message.kind == NetMessageKind::FmWrites) {
      for (const FmRegisterWrite& write : message.fmWrites) p.values[write.reg] = write.value;
    }
    p.haveRecord = false;
  }
  // The chip as it stood at the new place, then on from there.
  for (int reg = 1; reg < 256; ++reg) {
    QueueAudioRegisterWriteAt(static_cast<uint8_t>(reg), p.values[reg], now);
  }
  p.startNs = now - target;
  if (p.havePicture) Show(p);
}

// False when the player ended the playback.
bool ServeKeys(Playback& p, int64_t now, MatchReadResult& result, std::string& error) {
  std::string key;
  while (TakeQueuedKey(key)) {
    if (key == escapeKey) return false;
    if (key == ExtendedKey('M')) SkipAhead(p, now, result, error);
  }
  return true;
}

void ServePause(Playback& p, int64_t now) {
  const bool paused = GamePaused();
  if (paused == p.paused) return;
  p.paused = paused;
  QueueAudioHold(paused, now);
  if (paused) {
    p.pausedAtNs = now;
  } else {
    p.startNs += now - p.pausedAtNs;
  }
}

}  // namespace

void SetMatchToPlay(const std::string& given) {
  path = given;
}

int RunMatchPlayback() {
  Playback& p = playback;
  std::string error;
  if (!OpenMatchReader(path, p.reader, error)) return Fail(error);
  PostHostRequest(HostRequest::OpenWindow);
  SetStandingStatus("the recorded match - Right skips ahead, Escape ends");
  p.startNs = FmTapNowNs() + startDelayNs;
  MatchReadResult result = MatchReadResult::Record;
  for (;;) {
    const int64_t now = FmTapNowNs();
    ServePause(p, now);
    if (!ServeKeys(p, now, result, error)) return 0;
    ServeRecordingRequests();
    const int64_t t = now - p.startNs;
    while (!p.paused && Next(p, result, error)) {
      const NetMessage& message = p.record.message;
      const int64_t due = message.kind == NetMessageKind::FmWrites
                              ? message.fmWrites.front().timeNs - soundAheadNs
                              : p.record.timeNs;
      if (due > t) break;
      if (message.kind == NetMessageKind::Picture) {
        if (!TakePicture(p, message)) {
          result = MatchReadResult::Damaged;
          error = "a picture of the match recording is damaged";
          break;
        }
        Show(p);
      } else if (message.kind == NetMessageKind::FmWrites) {
        for (const FmRegisterWrite& write : message.fmWrites) {
          p.values[write.reg] = write.value;
          QueueAudioRegisterWriteAt(write.reg, write.value, p.startNs + write.timeNs);
          RecordFmWrite(write.reg, write.value);
        }
      }
      p.haveRecord = false;
    }
    OfferFrame(p.screen);
    if (result != MatchReadResult::Record) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(turnMs));
  }
  if (result == MatchReadResult::Damaged) {
    SetStandingStatus(error);
    Fail(error);
    std::this_thread::sleep_for(std::chrono::nanoseconds(endShownNs));
    return 1;
  }
  SetStandingStatus("the end of the recorded match");
  std::this_thread::sleep_for(std::chrono::nanoseconds(endShownNs));
  return 0;
}
