// The F2 figures: counters the display and the game thread keep anyway, read once a second,
// and the process's own processor time from the kernel, every thread counted.
#include "hosts/window/player/figures.h"

#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/display/display.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/host_requests.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr Uint32 figuresEveryMs = 1000;

// Running totals at one moment; a figure comes only from the difference between two samples.
struct Sample {
  SteadyClock::time_point at{};
  uint64_t presents = 0;
  uint64_t gameFrames = 0;
  int64_t processorNs = 0;
};

bool shown = false;
SDL_TimerID timer = 0;
Sample last;
std::string line;

// User and system time together, so several busy threads can add up to more than the time that
// passed.
int64_t ProcessorNs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ns = [](const timeval& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<int64_t>(t.tv_usec) * 1000;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

Sample TakeSample() {
  return Sample{SteadyClock::now(), PresentedFrames(), GameFramesDrawn(), ProcessorNs()};
}

std::string LineBetween(const Sample& from, const Sample& to) {
  const double seconds = std::chrono::duration<double>(to.at - from.at).count();
  // No time between the samples would mean dividing by zero, so the old line stays.
  if (seconds <= 0) return line;
  char text[128];
  const double leadMs = AudioLeadMs();
  char sound[32];
  if (leadMs >= 0) {
    std::snprintf(sound, sizeof sound, "sound %.1f ms", leadMs);
  } else {
    std::snprintf(sound, sizeof sound, "no sound");
  }
  // Rates are divided by the time really passed, not by the nominal second: 250,000,000 ns of
  // processor time over 1.0 s reads as 25 % of a core, over 1.25 s as 20 %.
  std::snprintf(text, sizeof text, "%.0f presents/s  %.0f frames/s  %s  core %.0f %%",
                static_cast<double>(to.presents - from.presents) / seconds,
                static_cast<double>(to.gameFrames - from.gameFrames) / seconds, sound,
                static_cast<double>(to.processorNs - from.processorNs) / 1e9 / seconds * 100);
  return text;
}

// SDL runs timer callbacks off the main thread, so this one touches no figures and only wakes the
// event loop, where ServeFigures does the work. Returning the interval keeps the timer repeating.
Uint32 WakeForFigures(Uint32 interval, void*) {
  WakeMainThread();
  return interval;
}

}  // namespace

void ToggleFigures() {
  shown = !shown;
  if (timer != 0) SDL_RemoveTimer(timer);
  timer = 0;
  if (!shown) {
    line.clear();
    return;
  }
  // The starting point for the first real line; the placeholder stands until ServeFigures has a
  // full second to compare.
  last = TakeSample();
  line = "figures in a second";
  timer = SDL_AddTimer(figuresEveryMs, WakeForFigures, nullptr);
}

std::string FiguresLine() {
  return shown ? line : "";
}

void ServeFigures() {
  if (!shown) return;
  const Sample now = TakeSample();
  // The loop also turns for other reasons, so the time is checked here and not left to the timer.
  if (now.at - last.at < std::chrono::milliseconds(figuresEveryMs)) return;
  line = LineBetween(last, now);
  last = now;
  RedrawDisplay();
}
