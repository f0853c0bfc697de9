// The seam functions of the window host, all called on the game thread: real clocks that
// stand still while the game is paused, the key queue fed by the window or the terminal,
// yielding key waits, the frame hand-over, and the register writes to the sound and any
// recording.
#include "hosts/window/host_seam.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/input/key_map.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/picture_tap.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/spare_cpu.h"
#include "hosts/window/terminal.h"
#include "machine/host.h"
#include "machine/screen.h"

namespace {

// A waiting game is woken at once by a key, the display asking for a frame, a pause or a
// recording, so this is only a net under a wake that went astray; each wake-up costs a
// waiting menu its share of a core.
constexpr int idleSleepMs = 250;

double SecondsSinceMidnightNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
const double startSecondsSinceMidnight = SecondsSinceMidnightNow();

struct TextScreen {
  bool graphicsOn = false;
  bool textBoxAsked = false;
  std::string writtenText;  // since the text screen was last left, for the message box
};

TextScreen textScreen;

bool TerminalKeysAvailable() {
  static const bool interactive = TerminalIsInteractive();
  return !textScreen.graphicsOn && interactive;
}

int64_t GameNowNanoseconds() {
  // The tick byte, ClockSeconds and the pacer all count from here, so none of them sees a pause.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              programStart)
             .count() -
         PausedNanoseconds();
}

}  // namespace

void PrepareGameSeam() {
  textScreen = TextScreen{};
  SetFrameReadyHandler(WakeMainThread);
}

int64_t HostNowNanoseconds(HostClockUse use) {
  // Only the pacer reads the tick, in calibration and wait alike, so a rest here lengthens
  // both by the same and the waits keep their length.
  if (use == HostClockUse::TickRead && CountTickRead()) RestUntilNextBeat(GameNowNanoseconds());
  return GameNowNanoseconds();
}

double HostStartSecondsSinceMidnight() {
  return startSecondsSinceMidnight;
}

bool HostTakeKey(std::string& key) {
  // Every loop of the game polls keys, so the game stops here for a pause, and here it
  // starts and stops recording, between two of its register writes.
  HoldGameWhilePaused(ServeRecordingRequests);
  ServeRecordingRequests();
  if (TakeQueuedKey(key)) return true;
  if (!TerminalKeysAvailable()) return false;
  EnterTerminalRawMode();
  for (const std::string& typed : KeysFromTerminalBytes(ReadTerminalBytes())) QueueKey(typed);
  return TakeQueuedKey(key);
}

void HostIdle() {
  if (TerminalKeysAvailable()) {
    WaitForTerminalInput(idleSleepMs);
    return;
  }
  if (!textScreen.graphicsOn && !textScreen.textBoxAsked) {
    textScreen.textBoxAsked = true;
    PostHostRequest(HostRequest::ShowTextBox, textScreen.writtenText);
  }
  WaitForQueuedKey(idleSleepMs);
}

void HostOfferFrame() {
  OfferFrame(screen);
  OfferNetPicture(screen);
}

void HostSetGraphicsMode(bool graphics) {
  if (graphics == textScreen.graphicsOn) return;
  textScreen.graphicsOn = graphics;
  if (graphics) {
    // The terminal is left as it was found while the window has the keys.
    RestoreTerminal();
    textScreen.textBoxAsked = false;
    textScreen.writtenText.clear();
    PostHostRequest(HostRequest::OpenWindow);
  } else {
    PostHostRequest(HostRequest::CloseWindow);
  }
}

void HostWriteText(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  textScreen.writtenText += text;
}

void HostWriteFmRegister(uint8_t reg, uint8_t value) {
  RecordFmWrite(reg, value);
  QueueAudioRegisterWrite(reg, value);
  TapFmWrite(reg, value);
}
