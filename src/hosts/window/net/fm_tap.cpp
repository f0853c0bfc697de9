// The host's FM register writes handed to the network thread through a lock-free ring.
#include "hosts/window/net/fm_tap.h"

#include <atomic>
#include <chrono>

namespace {

constexpr uint32_t ringCapacity = 1u << 13;  // a power of two; seconds of the busiest song

struct FmTap {
  std::atomic<bool> on{false};
  std::array<std::atomic<uint8_t>, 256> latestValues{};
  std::array<FmRegisterWrite, ringCapacity> ring{};
  std::atomic<uint32_t> head{0};  // next slot the game thread fills
  std::atomic<uint32_t> tail{0};  // next slot the network thread takes
  std::atomic<bool> overflowed{false};
};

// Never destroyed: the game thread may tap while the process ends.
FmTap& tap = *new FmTap;

}  // namespace

int64_t FmTapNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void StartFmTap() {
  tap.on.store(true, std::memory_order_release);
}

void TapFmWrite(uint8_t reg, uint8_t value) {
  // Kept even with no stream going, for a match recording started later by its key.
  tap.latestValues[reg].store(value, std::memory_order_relaxed);
  if (!tap.on.load(std::memory_order_relaxed)) return;
  const uint32_t head = tap.head.load(std::memory_order_relaxed);
  if (head - tap.tail.load(std::memory_order_acquire) >= ringCapacity) {
    tap.overflowed.store(true, std::memory_order_release);
    return;
  }
  tap.ring[head & (ringCapacity - 1)] = FmRegisterWrite{FmTapNowNs(), reg, value};
  tap.head.store(head + 1, std::memory_order_release);
}

void TakeTappedFmWrites(std::vector<FmRegisterWrite>& writes, bool& overflowed) {
  writes.clear();
  const uint32_t head = tap.head.load(std::memory_order_acquire);
  uint32_t tail = tap.tail.load(std::memory_order_relaxed);
  for (; tail != head; ++tail) writes.push_back(tap.ring[tail & (ringCapacity - 1)]);
  tap.tail.store(tail, std::memory_order_release);
  overflowed = tap.overflowed.exchange(false, std::memory_order_acq_rel);
}

std::array<uint8_t, 256> LatestFmValues() {
  std::array<uint8_t, 256> values{};
  for (size_t reg = 0; reg < values.size(); ++reg) {
    values[reg] = tap.latestValues[reg].load(std::memory_order_relaxed);
  }
  return values;
}
