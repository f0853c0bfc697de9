// The window host's sound. The game thread stamps each register write with the steady clock
// and puts it in a lock-free single-producer, single-consumer ring; SDL2's audio thread
// renders the emulated chip up to each write's own sample and applies it there, a fixed
// lead after the write was made. The lead is about one device buffer: every write that
// belongs in a buffer has been made by the time the device asks for that buffer.
#include "hosts/window/audio/audio_out.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>

#include "fm/emulator.h"
#include "fm/sample_clock.h"
#include "fm/stream.h"
#include "hosts/window/audio/player_sound.h"
#include "hosts/window/quiet_stderr.h"

namespace {

constexpr int deviceBufferFrames = 512;  // 11.6 ms at 44.1 kHz
// Beyond one buffer, room for the callbacks coming early by this much.
constexpr int64_t leadMarginNs = 2'000'000;
constexpr uint32_t ringCapacity = 1u << 14;  // a power of two; far more than one lead's writes

// A register write, or a pause's hold of the chip or its end, each at its own time.
enum class QueuedKind : uint8_t { RegisterWrite, Hold, Release };

struct QueuedWrite {
  int64_t steadyNs = 0;
  uint8_t reg = 0;
  uint8_t value = 0;
  QueuedKind kind = QueuedKind::RegisterWrite;
};

struct AudioOutput {
  SDL_AudioDeviceID device = 0;
  int framesPerCallback = deviceBufferFrames;
  int64_t leadFrames = 0;
  int rateHz = fmSampleRate;  // the device's own

  // Shared by the two threads. Register values as the game last wrote them, replayed whole
  // if the ring ever overflows.
  std::array<std::atomic<uint8_t>, 256> latestValues{};
  std::atomic<bool> latestHeld{false};
  std::atomic<bool> resyncNeeded{false};

  std::array<QueuedWrite, ringCapacity> ring{};
  std::atomic<uint32_t> ringHead{0};  // next slot the game thread fills
  std::atomic<uint32_t> ringTail{0};  // next slot the audio thread takes

  // Audio thread only.
  FmStream stream;
  FmSampleClock sampleClock;
};

AudioOutput* output = nullptr;

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ApplyLatestValues(AudioOutput& out) {
  for (int reg = 1; reg < 256; ++reg) {
    FmEmulatorWrite(out.stream.emulator, static_cast<uint8_t>(reg),
                    out.latestValues[reg].load(std::memory_order_relaxed));
  }
  out.stream.held = out.latestHeld.load(std::memory_order_relaxed);
}

// Game thread: into the ring, or, when the audio thread has stopped taking from it, left
// for the resync to catch up on.
void QueueEntry(AudioOutput& out, const QueuedWrite& entry) {
  const uint32_t head = out.ringHead.load(std::memory_order_relaxed);
  const uint32_t tail = out.ringTail.load(std::memory_order_acquire);
  if (head - tail >= ringCapacity) {
    out.resyncNeeded.store(true, std::memory_order_release);
    return;
  }
  out.ring[head & (ringCapacity - 1)] = entry;
  out.ringHead.store(head + 1, std::memory_order_release);
}

void FillAudio(void* userData, Uint8* stream, int byteCount) {
  AudioOutput& out = *static_cast<AudioOutput*>(userData);
  FmBuffer buffer = BeginFmBuffer(out.stream, reinterpret_cast<int16_t*>(stream), byteCount / 4);
  ObserveFmSampleClock(out.sampleClock, SteadyNowNs(), buffer.firstFrame);

  const uint32_t head = out.ringHead.load(std::memory_order_acquire);
  uint32_t tail = out.ringTail.load(std::memory_order_relaxed);
  while (tail != head) {
    const QueuedWrite& write = out.ring[tail & (ringCapacity - 1)];
    const double at = FmSampleClockFrameAt(out.sampleClock, write.steadyNs);
    const int64_t dueFrame = static_cast<int64_t>(std::llround(at)) + out.leadFrames;
    // A write that came too late for its frame goes in as soon as it can, still in order.
    const bool applied =
        write.kind == QueuedKind::RegisterWrite
            ? ApplyFmWriteInBuffer(out.stream, buffer, dueFrame, write.reg, write.value)
            : ApplyPlayerHoldInBuffer(out.stream, buffer, dueFrame, write.kind == QueuedKind::Hold);
    if (!applied) break;
    ++tail;
  }
  out.ringTail.store(tail, std::memory_order_release);
  if (tail == head && out.resyncNeeded.exchange(false, std::memory_order_acquire)) {
    ApplyLatestValues(out);
  }
  FinishFmBuffer(out.stream, buffer);
  ShapePlayerSound(buffer.stereoFrames, buffer.frameCount, out.rateHz);
}

}  // namespace

bool StartAudioOutput() {
  if (output != nullptr) return true;
  // Without a device the sound library and its drivers say so at length; the caller says
  // it in one line.
  const int savedStderr = SilenceStderr();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    RestoreStderr(savedStderr);
    return false;
  }
  auto* out = new AudioOutput;
  SDL_AudioSpec wanted{};
  wanted.freq = fmSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = deviceBufferFrames;
  wanted.callback = FillAudio;
  wanted.userdata = out;
  SDL_AudioSpec obtained{};
  // The format and channels are the emulator's, and SDL converts them if the device differs;
  // the rate is the device's own, which the emulator's converter reaches far more cleanly.
  out->device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                          SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  RestoreStderr(savedStderr);
  if (out->device == 0) {
    delete out;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const int rate = obtained.freq > 0 ? obtained.freq : fmSampleRate;
  out->rateHz = rate;
  out->stream.emulator = CreateFmEmulator(rate);
  out->framesPerCallback = obtained.samples > 0 ? obtained.samples : deviceBufferFrames;
  // A write goes in the emulator's latency before it is due, and still in the future then.
  out->leadFrames = out->framesPerCallback + leadMarginNs * rate / 1'000'000'000 +
                    FmEmulatorLatencyFrames(out->stream.emulator);
  StartFmSampleClock(out->sampleClock, rate, out->framesPerCallback);
  output = out;
  SDL_PauseAudioDevice(out->device, 0);
  return true;
}

void QueueAudioRegisterWrite(uint8_t reg, uint8_t value) {
  if (output == nullptr) return;
  AudioOutput& out = *output;
  out.latestValues[reg].store(value, std::memory_order_relaxed);
  // Should the audio thread have stopped taking writes, it catches up on the registers'
  // latest values once it runs again, rather than the game waiting for it.
  QueueEntry(out, QueuedWrite{SteadyNowNs(), reg, value, QueuedKind::RegisterWrite});
}

void QueueAudioRegisterWriteAt(uint8_t reg, uint8_t value, int64_t steadyNs) {
  if (output == nullptr) return;
  AudioOutput& out = *output;
  out.latestValues[reg].store(value, std::memory_order_relaxed);
  QueueEntry(out, QueuedWrite{steadyNs, reg, value, QueuedKind::RegisterWrite});
}

void QueueAudioHold(bool held, int64_t steadyNs) {
  if (output == nullptr) return;
  AudioOutput& out = *output;
  out.latestHeld.store(held, std::memory_order_relaxed);
  QueueEntry(out, QueuedWrite{steadyNs, 0, 0, held ? QueuedKind::Hold : QueuedKind::Release});
}

void StopAudioOutput() {
  if (output == nullptr) return;
  SDL_CloseAudioDevice(output->device);
  DestroyFmEmulator(output->stream.emulator);
  delete output;
  output = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double AudioLeadMs() {
  if (output == nullptr) return -1;
  return static_cast<double>(output->leadFrames) * 1000.0 / fmSampleRate;
}
