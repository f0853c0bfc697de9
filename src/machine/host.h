// The seam between the game and the machine it runs on. The window host (SDL2) and the
// headless replay host each implement these functions; nothing else differs between them.
#pragma once

#include <cstdint>
#include <string>

// What a clock reading is for: the replay host advances its virtual clock by a fixed
// amount per kind of call, so that busy loops take virtual time as they would real time.
enum class HostClockUse : uint8_t { TickRead, ClockRead, KeyPoll };

// Nanoseconds since the program started, on a monotonic clock (virtual in the replay).
int64_t HostNowNanoseconds(HostClockUse use);

// Seconds since local midnight at the moment the program started.
double HostStartSecondsSinceMidnight();

// Takes the oldest queued key in PollKey form ("" never; see keyboard.h). False when none.
bool HostTakeKey(std::string& key);

// A key wait that has nothing else to do gives the processor away for a short while
// (the replay host advances virtual time instead).
void HostIdle();

// The screen model may have changed: the host hands it to the display if one is due.
void HostOfferFrame();

// The 320 x 200 screen is switched on (true) or back to the text screen (false).
void HostSetGraphicsMode(bool graphics);

// Text written on the text screen (the terminal in the window host, stdout in the replay).
void HostWriteText(const std::string& text);

// One register write to the FM chip, stamped by the host with its time now.
void HostWriteFmRegister(uint8_t reg, uint8_t value);
