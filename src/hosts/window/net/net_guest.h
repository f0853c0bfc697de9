// The guest's side of network play: a window that runs no game, showing the host's pictures
// and playing the host's register writes through its own chip, and sending the player's keys.
#pragma once

#include <cstdint>
#include <string>

#include "net/session.h"

struct NetGuestStart {
  std::string host;
  uint16_t port = 0;
  std::string code;  // normalized
  NetRole role = NetRole::Player;
};

void SetNetGuestStart(const NetGuestStart& start);

// Runs in the window host where the game would: connects, shakes hands, then streams until
// the host goes (status 1, with one line) or the window closes.
int RunNetGuest();

// Any thread: the host is told the guest is leaving.
void StopNetGuest();
