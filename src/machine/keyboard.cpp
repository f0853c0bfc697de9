// Keys as the game reads them: a non-blocking poll of the host's key queue.
#include "machine/keyboard.h"

#include "machine/host.h"

std::string PollKey() {
  HostNowNanoseconds(HostClockUse::KeyPoll);
  HostOfferFrame();
  std::string key;
  if (HostTakeKey(key)) return key;
  return "";
}

std::string WaitForKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
    HostIdle();
  }
}

char WaitKeyChar() {
  return WaitForKey()[0];
}

std::string UpperCaseKey(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}
