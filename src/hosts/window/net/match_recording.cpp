// Match recordings on the stream thread, into files that are never written over.
#include "hosts/window/net/match_recording.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "hosts/window/environment.h"
#include "hosts/window/net/fm_tap.h"
#include "hosts/window/player/capture_files.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/window_status.h"
#include "net/match_file.h"

namespace {

// Turns the stream's pictures, register writes and pauses into a match file, one turn at a time.
// The public calls that start or end a recording only set a wish and a path; the stream thread
// compares the wish with its own state each turn, and opens, feeds or closes the file itself. So
// the file needs no lock, and only the path is guarded. Every stamp goes through one conversion
// that takes the pauses out, and a failed open or write sets the wish back to off.
enum class Wanted : int { Off, On };

std::atomic<int> wanted{static_cast<int>(Wanted::Off)};
// Never destroyed: the stream thread may read it while the process ends.
std::mutex& pathMutex = *new std::mutex;
std::string& wantedPath = *new std::string;  // guarded by pathMutex; "" for the videos folder

// Stream thread only.
struct Recording {
  bool going = false;
  MatchWriter writer;
  std::string path;
  int64_t startNs = 0;
  int64_t pausedNs = 0;       // the pauses that are over
  int64_t pausedSinceNs = 0;  // 0: not paused
  bool havePicture = false;
  NetPicture lastPicture;  // the last one recorded, the base of the next difference
};

Recording& recording = *new Recording;

// While paused, nowNs cancels out and the time stands still at the pause. With a start at 0 and a
// pause from 5 s to 8 s, a write at 9 s gets 6 s. One stamped 7.9 s but taken after the resume
// comes to 4.9 s, so the writer's last time is the floor.
int64_t RecordingTime(const Recording& r, int64_t nowNs) {
  const int64_t paused = r.pausedNs + (r.pausedSinceNs != 0 ? nowNs - r.pausedSinceNs : 0);
  const int64_t t = nowNs - r.startNs - paused;
  return t < r.writer.lastTimeNs ? r.writer.lastTimeNs : t;
}

void WritePicture(Recording& r, const NetPicture& picture, int64_t nowNs) {
  const int64_t t = RecordingTime(r, nowNs);
  // A difference builds on the last recorded picture, so the first must be whole. Later whole ones
  // give playback a place to pick up after a skip.
  const bool whole = !r.havePicture || MatchWantsWholePicture(r.writer, t);
  NetMessage message;
  message.kind = NetMessageKind::Picture;
  message.sequence = 0;
  // Playback only asks whether this is netNoBaseSequence; 0 just means the picture recorded
  // before.
  message.baseSequence = whole ? netNoBaseSequence : 0;
  EncodePictureDelta(whole ? nullptr : &r.lastPicture, picture, message.payload);
  WriteMatchRecord(r.writer, t, message);
  r.lastPicture = picture;
  r.havePicture = true;
}

void WriteWrites(Recording& r, std::span<const FmRegisterWrite> writes) {
  for (size_t at = 0; at < writes.size(); at += netMaxFmWritesPerMessage) {
    NetMessage message;
    message.kind = NetMessageKind::FmWrites;
    const size_t end = std::min(writes.size(), at + netMaxFmWritesPerMessage);
    for (size_t i = at; i < end; ++i) {
      FmRegisterWrite write = writes[i];
      write.timeNs = RecordingTime(r, write.timeNs);
      message.fmWrites.push_back(write);
    }
    // Stamps never go back, however the pauses fell between them.
    for (size_t i = 1; i < message.fmWrites.size(); ++i) {
      message.fmWrites[i].timeNs =
          std::max(message.fmWrites[i].timeNs, message.fmWrites[i - 1].timeNs);
    }
    // The loop never makes an empty message, so front() is there, and playback relies on that too.
    WriteMatchRecord(r.writer, message.fmWrites.front().timeNs, message);
  }
}

void WriteChipState(Recording& r, int64_t nowNs) {
  const std::vector<FmRegisterWrite> writes = TappedChipState(nowNs);
  if (!writes.empty()) WriteWrites(r, writes);
}

void Start(Recording& r, const NetPicture* newest, bool paused, int64_t nowNs) {
  std::string path;
  {
    const std::lock_guard<std::mutex> lock(pathMutex);
    path = wantedPath;
  }
  std::string error;
  if (path.empty()) {
    CaptureFiles files;
    if (!CreateCaptureFiles(CaptureFolder(CaptureKind::Videos, LookUpEnvironment), LocalTimeNow(),
                            {".match"}, files, error)) {
      AnnounceInTitle("no match recording: " + error);
      // Without this the next turn would try, and fail, again.
      wanted.store(static_cast<int>(Wanted::Off));
      return;
    }
    path = files.paths[0];
    // The file was made to claim its name; the writer makes it again, never over another.
    std::remove(path.c_str());
  }
  // Clears the previous recording's pauses and picture, so that the first picture is written
  // whole.
  r = Recording{};
  if (!OpenMatchWriter(path, r.writer, error)) {
    std::fprintf(stderr, "bouncetron: no match recording: %s\n", error.c_str());
    AnnounceInTitle("no match recording: " + error);
    wanted.store(static_cast<int>(Wanted::Off));
    return;
  }
  r.going = true;
  r.path = path;
  r.startNs = nowNs;
  // Started during a pause, the recording stays at time 0 until the game resumes.
  r.pausedSinceNs = paused ? nowNs : 0;
  WriteChipState(r, nowNs);
  if (newest != nullptr) WritePicture(r, *newest, nowNs);
  AnnounceInTitle("recording the match to " + ShortPath(path, LookUpEnvironment));
}

void Stop(Recording& r, int64_t nowNs) {
  // Whole seconds, rounded down: 3.8 s is told as 3.
  const int64_t seconds = RecordingTime(r, nowNs) / 1'000'000'000;
  const bool whole = CloseMatchWriter(r.writer);
  r.going = false;
  const std::string shown = ShortPath(r.path, LookUpEnvironment);
  if (!whole) {
    std::fprintf(stderr, "bouncetron: the match recording %s is cut short\n", shown.c_str());
    AnnounceInTitle("the match recording " + shown + " is cut short");
    return;
  }
  AnnounceInTitle("recorded " + std::to_string(seconds) + " s of the match in " + shown);
}

}  // namespace

std::vector<FmRegisterWrite> TappedChipState(int64_t nowNs) {
  const std::array<uint8_t, 256> latest = LatestFmValues();
  uint8_t values[256];
  bool written[256];
  for (int reg = 0; reg < 256; ++reg) {
    values[reg] = latest[reg];
    written[reg] = reg != 0;  // a fresh chip holds 0 everywhere: writing 0 again changes nothing
  }
  std::vector<FmRegisterWrite> writes = ChipStateWrites(values, written);
  for (FmRegisterWrite& write : writes) write.timeNs = nowNs;
  return writes;
}

void RecordMatchFrom(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(pathMutex);
    wantedPath = path;
  }
  // Set after the path, so a stream thread that sees the wish also finds the path.
  wanted.store(static_cast<int>(Wanted::On));
}

void ToggleMatchRecording() {
  const bool on = wanted.load() == static_cast<int>(Wanted::On);
  if (!on) {
    // A key's recording goes into the videos folder, whatever the option named before.
    const std::lock_guard<std::mutex> lock(pathMutex);
    wantedPath.clear();
  }
  wanted.store(static_cast<int>(on ? Wanted::Off : Wanted::On));
}

bool MatchRecordingWanted() {
  return wanted.load() == static_cast<int>(Wanted::On);
}

// Only the wish as it stands at this turn counts: switched off and on again between two turns, the
// same recording goes on.
void ServeMatchRecording(const NetPicture* fresh, const NetPicture* newest,
                         std::span<const FmRegisterWrite> writes, bool paused, int64_t nowNs) {
  Recording& r = recording;
  const bool want = MatchRecordingWanted();
  if (want && !r.going) {
    Start(r, newest, paused, nowNs);
    return;  // the chip's state already holds these writes
  }
  if (!r.going) return;
  if (!want) {
    Stop(r, nowNs);
    return;
  }
  if (paused != (r.pausedSinceNs != 0)) {
    NetMessage mark;
    mark.kind = paused ? NetMessageKind::HostPaused : NetMessageKind::HostResumed;
    // Written before the pause fields change, so the resume mark still gets the frozen time, the
    // same as the pause mark's.
    WriteMatchRecord(r.writer, RecordingTime(r, nowNs), mark);
    if (paused) {
      r.pausedSinceNs = nowNs;
    } else {
      r.pausedNs += nowNs - r.pausedSinceNs;
      r.pausedSinceNs = 0;
    }
  }
  if (!writes.empty()) WriteWrites(r, writes);
  if (fresh != nullptr) WritePicture(r, *fresh, nowNs);
  if (r.writer.failed) {
    // The wish goes off first, or the next turn would start a new recording.
    wanted.store(static_cast<int>(Wanted::Off));
    Stop(r, nowNs);
  }
}

// Leaves the wish as it is and closes only a file that is open.
void FinishMatchRecording() {
  if (recording.going) Stop(recording, FmTapNowNs());
}
