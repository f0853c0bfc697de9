// What a network guest's keys become in the host's key queue: as typed at a shared keyboard,
// but with the guest's arrows on the left paddle, and never its Escape.
#pragma once

#include <string>

// False when the key is not passed on. The arrows become W and X, the left paddle's keys, so
// that a guest's arrows move its own paddle; Escape would abandon the match for both players.
bool GuestKeyForHost(const std::string& typed, std::string& forHost);

// A key a network peer may send at all: one character, or a NUL and a scan code, as the
// machine's key strings are.
bool IsKeyString(const std::string& key);
