// The headless host: the same game on a deterministic virtual clock, driven by a script
// of waits, keys and snaps; used by bouncetron-replay, the tools and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fm/register_write.h"

// Virtual time taken by each kind of host call, in nanoseconds. The defaults make the
// pacer calibrate to about 54,925 iterations a tick, so a rally frame at gameSpeed 2.0
// lasts about 2.03 ms, as on a real machine.
struct ReplayCosts {
  int64_t tickReadNs = 1000;
  int64_t clockReadNs = 1000;
  int64_t keyPollNs = 1000;
  int64_t idleNs = 1000000;
};

enum class ReplayStepKind : uint8_t { Wait, Key, Snap };

struct ReplayStep {
  ReplayStepKind kind = ReplayStepKind::Wait;
  int64_t waitNs = 0;  // Wait
  std::string key;     // Key: in PollKey form
  std::string path;    // Snap
  int line = 0;
};

using ReplayEndHandler = void (*)();

struct ReplayOptions {
  double startSecondsSinceMidnight = 43200.0;
  ReplayCosts costs;
  bool echoTextToStdout = true;
  // Called when the script has run out (every step done), or when a key wait finds no key
  // and no step left, or when maxVirtualNs has passed. The default prints "script ended",
  // finishes the outputs and exits with status 0, or 1 when an output could not be written.
  ReplayEndHandler onScriptEnd = nullptr;
  int64_t maxVirtualNs = INT64_MAX;
  std::string registersPath;  // --registers
  std::string wavPath;        // --wav
};

// Key names of the script: Enter, Escape, Backspace, Tab, Space, Up, Down, Left, Right, Home,
// End, PageUp, PageDown, Insert, Delete, F1..F10, or one printable character.
bool ReplayKeyFromName(const std::string& name, std::string& key);

// Parses a script; on failure error names the line and what is wrong.
bool ParseReplayScript(const std::string& text, std::vector<ReplayStep>& steps, std::string& error);

// Starts a replay: resets the virtual clock to 0, the key queue, the logs and the screen model.
void ReplayBegin(const ReplayOptions& options, const std::vector<ReplayStep>& steps);

// Starts the program afresh in a process that ran it before (the tests and the benchmark):
// every program-wide record back to its start, then ReplayBegin with the game's text kept
// off stdout and onEnd called where the script would end the run.
void ReplayBeginProgram(ReplayEndHandler onEnd, ReplayOptions options = {},
                        const std::vector<ReplayStep>& steps = {});

// Writes the register log and the WAV if asked for. Called at every way out. False when any
// output of the run (a snap too) could not be written; each failure has been reported on
// stderr as "bouncetron-replay: PATH: why".
bool ReplayFinish();

// For tests and tools.
void ReplayQueueKey(const std::string& key);
size_t ReplayPendingKeys();
int64_t ReplayNowNanoseconds();
void ReplayAdvanceNanoseconds(int64_t ns);
const std::vector<FmRegisterWrite>& ReplayFmWrites();
void ReplayClearFmWrites();
const std::string& ReplayTextOutput();
int ReplayFramesOffered();
// Bytes between the deepest and the shallowest stack frame seen at a key poll so far.
size_t ReplayStackSpreadBytes();
