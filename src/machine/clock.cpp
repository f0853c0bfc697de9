// The clocks of the machine and the one random sequence of the run.
#include "machine/clock.h"

#include <cmath>
#include <cstring>

#include "machine/host.h"

namespace {
uint64_t randomState = 0x853c49e6748fea9bULL;
}

float ClockSeconds() {
  const int64_t elapsedNs = HostNowNanoseconds(HostClockUse::ClockRead);
  // Whole hundredths from the start of the day: the start offset and the elapsed time are
  // added before rounding down, so the clock ticks in even hundredths and never runs back.
  const double hundredths =
      std::floor(HostStartSecondsSinceMidnight() * 100.0 + static_cast<double>(elapsedNs) / 1e7);
  return static_cast<float>(hundredths / 100.0);
}

int ReadTickByte() {
  const int64_t elapsedNs = HostNowNanoseconds(HostClockUse::TickRead);
  // ticks = elapsed * 1193182 / 65536 / 1e9, kept exact in integers for days of play.
  const __int128 ticks =
      static_cast<__int128>(elapsedNs) * 1193182 / (static_cast<__int128>(65536) * 1000000000);
  return static_cast<int>(ticks & 0xFF);
}

void SeedRandom(float seed) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof seed);
  std::memcpy(&bits, &seed, sizeof bits);
  randomState = 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(bits) << 17) ^ bits;
}

float RandomUnit() {
  // splitmix64: small, fast and well mixed; 24 bits make a float in [0, 1) exactly.
  uint64_t z = (randomState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}
