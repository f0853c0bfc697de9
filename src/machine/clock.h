// The clocks of the machine: seconds since midnight, the 18.2 Hz timer tick byte, and
// the one random sequence of the run.
#pragma once

#include <cstdint>

inline constexpr double tickHz = 1193182.0 / 65536.0;

// Seconds since midnight with hundredths; taken at start, then carried on by a monotonic
// clock, so it never jumps back at midnight.
float ClockSeconds();

// Low byte of the timer tick count, advancing tickHz times a second.
int ReadTickByte();

// Seeds the one random sequence; the start-up does this once from ClockSeconds.
void SeedRandom(float seed);

// Uniform in [0, 1).
float RandomUnit();
