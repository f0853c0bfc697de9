// What a network guest's keys become in the host's key queue.
#include "hosts/window/net/guest_keys.h"

#include "machine/keyboard.h"

bool IsKeyString(const std::string& key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0';
}

bool GuestKeyForHost(const std::string& typed, std::string& forHost) {
  if (!IsKeyString(typed) || typed == escapeKey) return false;
  if (typed == upArrowKey) {
    forHost = "w";
  } else if (typed == downArrowKey) {
    forHost = "x";
  } else {
    forHost = typed;
  }
  return true;
}
