// The host's side of network play: the game runs here as always, and a thread of its own
// streams its pictures and register writes to one player guest and up to eight watchers and
// gives the player's keys to the key queue. The game thread never waits on it.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int largestWatcherCount = 8;

// Main thread, before the game starts: listens on port, makes the two codes and says how to
// join on the terminal. False (error says why) when it cannot listen.
bool StartNetHost(uint16_t port, std::string& error);

// Main thread: the stream's thread without listening, for a match recording; nothing if
// the stream runs already.
void StartNetStream();

// Main thread, the match recording key: the stream started if need be, and the recording
// started or stopped. A window that runs no game of its own only says it cannot.
void StartMatchRecordingKey();
void SetGameRunsHere(bool runs);

// Any thread: the guests are told the host is leaving, and the thread ends.
void StopNetHost();
