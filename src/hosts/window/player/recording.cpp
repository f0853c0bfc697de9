// Recordings: the game thread notes every register write with its time on the game's own
// clock (which a pause stops); a writer thread of their own renders them through the
// emulated chip into the WAV and logs them as they come, and writes the VGM when the
// recording stops. Neither file is touched by the game thread, and the sound device plays no
// part, so a recording is the same with or without one.
#include "hosts/window/player/recording.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fm/stream.h"
#include "hosts/window/environment.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/capture_files.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording_files.h"
#include "hosts/window/player/window_status.h"
#include "hosts/window/stop_signals.h"
#include "machine/host.h"
#include "writers/wav_writer.h"

namespace {

constexpr int renderChunkFrames = 4096;
// The writer takes what has come this often; the game thread never waits for it.
constexpr auto writerPeriod = std::chrono::milliseconds(100);

// The first sample at or after a time, as the replay's WAV places its writes.
int64_t FrameAt(int64_t timeNs) {
  if (timeNs <= 0) return 0;
  return static_cast<int64_t>((static_cast<__int128>(timeNs) * fmSampleRate + 999999999) /
                              1000000000);
}

struct Session {
  // Guarded by sessionMutex.
  std::vector<FmRegisterWrite> arrived;
  bool ended = false;
  int64_t endNs = 0;
  // Writer thread only.
  bool opened = false;
  bool failed = false;
  std::vector<FmRegisterWrite> all;  // for the VGM
  FmStream stream;
  RecordingFiles files;
  bool wavFull = false;
  std::array<int16_t, 2 * renderChunkFrames> frames{};
};

std::atomic<bool> recordingWanted{false};

// Game thread only.
struct GameSide {
  uint8_t values[256] = {};
  bool written[256] = {};
  bool active = false;
  int64_t startNs = 0;
  std::shared_ptr<Session> session;
  // Also read by FinishRecordings, which ends a recording the game thread cannot.
  std::atomic<int64_t> lastWriteNs{0};
};
// What the threads share is never destroyed: the process may end on any thread while the
// writer and the game thread still use it.
GameSide& gameSide = *new GameSide;

std::mutex& sessionMutex = *new std::mutex;
std::condition_variable& sessionsChanged = *new std::condition_variable;
// Guarded by sessionMutex: the writer's queue.
auto& sessions = *new std::deque<std::shared_ptr<Session>>;
bool writerIdle = true;    // guarded by sessionMutex
bool writerQuits = false;  // guarded by sessionMutex
bool writerEnded = false;  // guarded by sessionMutex
// Held by whoever ends the recordings: the program's end and a stop signal may come together.
std::mutex& finishingMutex = *new std::mutex;
std::thread& writer = *new std::thread;  // started and joined by the main thread

int64_t GameNowNs() {
  return HostNowNanoseconds(HostClockUse::ClockRead);
}

void EndStream(Session& session) {
  DestroyFmEmulator(session.stream.emulator);
  session.stream.emulator = nullptr;
}

void Say(const std::string& line, const std::string& title) {
  std::fprintf(stderr, "bouncetron: %s\n", line.c_str());
  AnnounceInTitle(title);
}

// The game thread lets a recording that failed go at its next key poll.
void LetGo() {
  recordingWanted.store(false);
  WakeKeyWaiter();
  WakePausedGame();
}

// A write refused (a full disk, a file-size limit): the recording ends there, whole up to
// the last frame that fitted, or nothing is kept when even that cannot be finished.
void StopAfterWriteFailure(Session& session) {
  session.failed = true;
  EndStream(session);
  const std::string reason =
      session.files.failedPath + ": " + std::strerror(session.files.failedErrno);
  const int64_t endNs = RecordedWavNs(session.files);
  std::vector<FmRegisterWrite> heard;
  for (const FmRegisterWrite& write : session.all) {
    if (write.timeNs <= endNs) heard.push_back(write);
  }
  std::string error;
  if (FinishRecordingFiles(session.files, heard, endNs, error)) {
    Say("the recording stopped at " + RecordingDuration(endNs) + ": " + reason +
            "; what was recorded until then is kept",
        "recording stopped: " + std::string(std::strerror(session.files.failedErrno)));
  } else {
    Say("the recording stopped: " + reason + "; nothing of it is kept (" + error + ")",
        "recording lost: " + std::string(std::strerror(session.files.failedErrno)));
  }
  LetGo();
}

// The stream starts the emulator's latency before frame 0, and each write goes in that far
// before its own frame, so that it is heard there; the frames before 0 are not kept.
void RenderTo(Session& session, int64_t frame) {
  while (!session.wavFull && !session.failed && session.stream.renderedFrames < frame) {
    const int64_t rendered = session.stream.renderedFrames;
    const int64_t upTo = rendered < 0 ? std::min<int64_t>(frame, 0) : frame;
    const int count = static_cast<int>(std::min<int64_t>(upTo - rendered, renderChunkFrames));
    FmBuffer buffer = BeginFmBuffer(session.stream, session.frames.data(), count);
    FinishFmBuffer(session.stream, buffer);
    if (rendered < 0) continue;
    // A WAV's sizes are 32-bit: a very long recording keeps its VGM whole and its WAV cut.
    if (session.files.wavDataBytes + uint64_t{4} * count > wavMaxDataBytes) {
      session.wavFull = true;
    } else if (!AppendRecordedFrames(session.files, session.frames.data(), count)) {
      StopAfterWriteFailure(session);
    }
  }
}

int64_t WriteFrame(const Session& session, int64_t timeNs) {
  return FrameAt(timeNs) - FmEmulatorLatencyFrames(session.stream.emulator);
}

void Fail(Session& session, const std::string& error) {
  session.failed = true;
  Say("no recording: " + error, "no recording: " + error);
  LetGo();
}

void Open(Session& session) {
  session.opened = true;
  std::string note;
  const std::string folder = CaptureFolder(CaptureKind::Music, LookUpEnvironment, &note);
  if (folder.empty()) {
    Fail(session, note);
    return;
  }
  if (!note.empty()) std::fprintf(stderr, "bouncetron: %s\n", note.c_str());
  CaptureFiles files;
  std::string error;
  if (!CreateCaptureFiles(folder, LocalTimeNow(), {".wav", ".vgm"}, files, error)) {
    Fail(session, error);
    return;
  }
  if (!OpenRecordingFiles(session.files, files.paths[0], files.paths[1], error)) {
    for (const std::string& path : files.paths) std::remove(path.c_str());
    Fail(session, error);
    return;
  }
  session.stream.emulator = CreateFmEmulator(fmSampleRate);
  session.stream.renderedFrames = -FmEmulatorLatencyFrames(session.stream.emulator);
  AnnounceInTitle("recording to " + ShortPath(files.paths[0], LookUpEnvironment) + " and .vgm");
}

void Finish(Session& session, int64_t endNs) {
  RenderTo(session, FrameAt(endNs));
  if (session.failed) return;
  EndStream(session);
  std::string error;
  if (!FinishRecordingFiles(session.files, session.all, endNs, error)) {
    Say("the recording could not be finished: " + error + "; nothing of it is kept",
        "recording lost: " + error);
    return;
  }
  AnnounceInTitle("recorded " + RecordingDuration(endNs) + " in " +
                  ShortPath(session.files.wavPath, LookUpEnvironment) + " and .vgm");
}

void RunWriter() {
  std::unique_lock<std::mutex> lock(sessionMutex);
  while (!writerQuits) {
    sessionsChanged.wait_for(lock, writerPeriod);
    while (!sessions.empty()) {
      const std::shared_ptr<Session> current = sessions.front();
      Session& session = *current;
      std::vector<FmRegisterWrite> arrived;
      arrived.swap(session.arrived);
      const bool ended = session.ended;
      const int64_t endNs = session.endNs;
      writerIdle = false;
      lock.unlock();
      if (!session.opened) Open(session);
      if (!session.failed) {
        for (const FmRegisterWrite& write : arrived) {
          RenderTo(session, WriteFrame(session, write.timeNs));
          if (session.failed) break;
          FmEmulatorWrite(session.stream.emulator, write.reg, write.value);
          session.all.push_back(write);
        }
        if (!session.failed && !AppendRecordedWrites(session.files, arrived)) {
          StopAfterWriteFailure(session);
        }
        if (ended && !session.failed) Finish(session, endNs);
      }
      lock.lock();
      writerIdle = true;
      if (!ended) break;
      sessions.pop_front();
      sessionsChanged.notify_all();
    }
  }
}

// The writer sleeps between recordings, until FinishRecordings ends it.
void StartWriterOnce() {
  if (writer.joinable()) return;
  writer = std::thread(RunWriter);
  // From now on a stop signal lets the recording be finished before the program ends.
  FinishRecordingsOnStopSignals();
}

// Game thread.
void BeginRecording() {
  auto session = std::make_shared<Session>();
  session->arrived = ChipStateWrites(gameSide.values, gameSide.written);
  gameSide.session = session;
  gameSide.startNs = GameNowNs();
  gameSide.lastWriteNs.store(0);
  gameSide.active = true;
  {
    const std::lock_guard<std::mutex> lock(sessionMutex);
    sessions.push_back(session);
  }
  sessionsChanged.notify_all();
}

void EndRecording(int64_t endNs) {
  {
    const std::lock_guard<std::mutex> lock(sessionMutex);
    gameSide.session->ended = true;
    gameSide.session->endNs = endNs;
  }
  sessionsChanged.notify_all();
  gameSide.active = false;
  gameSide.session = nullptr;
}

}  // namespace

std::vector<FmRegisterWrite> ChipStateWrites(const uint8_t (&values)[256],
                                             const bool (&written)[256]) {
  // Sounding notes are keyed on (0xB0 to 0xB8) and the rhythm voices struck (0xBD) only
  // once everything they sound with is in place.
  const auto last = [](int reg) { return (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD; };
  std::vector<FmRegisterWrite> writes;
  for (int pass = 0; pass < 2; ++pass) {
    for (int reg = 1; reg < 256; ++reg) {
      if (written[reg] && last(reg) == (pass == 1)) {
        writes.push_back(FmRegisterWrite{0, static_cast<uint8_t>(reg), values[reg]});
      }
    }
  }
  return writes;
}

void ToggleRecording() {
  {
    // Once the recordings are finished for the program's end, no new one is begun.
    const std::lock_guard<std::mutex> lock(sessionMutex);
    if (writerEnded) return;
  }
  StartWriterOnce();
  recordingWanted.store(!recordingWanted.load());
  // A game waiting for a key, or paused, comes round to start or stop it at once.
  WakeKeyWaiter();
  WakePausedGame();
}

bool RecordingWanted() {
  return recordingWanted.load();
}

void ServeRecordingRequests() {
  const bool wanted = recordingWanted.load(std::memory_order_relaxed);
  if (wanted == gameSide.active) return;
  if (wanted) {
    BeginRecording();
  } else {
    EndRecording(GameNowNs() - gameSide.startNs);
  }
}

void RecordFmWrite(uint8_t reg, uint8_t value) {
  gameSide.values[reg] = value;
  gameSide.written[reg] = true;
  if (!gameSide.active) return;
  const int64_t timeNs = std::max(GameNowNs() - gameSide.startNs,
                                  gameSide.lastWriteNs.load(std::memory_order_relaxed));
  gameSide.lastWriteNs.store(timeNs, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(sessionMutex);
  // A recording the program's end has closed takes nothing more.
  if (!gameSide.session->ended) {
    gameSide.session->arrived.push_back(FmRegisterWrite{timeNs, reg, value});
  }
}

void FinishRecordings() {
  const std::lock_guard<std::mutex> finishing(finishingMutex);
  if (!writer.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(sessionMutex);
    // The game thread is done or about to be ended with the program: a recording still
    // going ends at its last write. Writes it might still make are not waited for.
    if (!sessions.empty() && !sessions.back()->ended) {
      sessions.back()->ended = true;
      sessions.back()->endNs = gameSide.lastWriteNs.load();
    }
    sessionsChanged.notify_all();
    sessionsChanged.wait(lock, [] { return sessions.empty() && writerIdle; });
    writerQuits = true;
    writerEnded = true;
  }
  sessionsChanged.notify_all();
  writer.join();
}

void FinishLeftoverRecordings() {
  std::string note;
  const std::string folder = CaptureFolder(CaptureKind::Music, LookUpEnvironment, &note);
  if (folder.empty()) return;
  const auto shortPath = [](const std::string& path) { return ShortPath(path, LookUpEnvironment); };
  for (const std::string& line : FinishLeftoverRecordings(folder, shortPath)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}
