// The window host's sound: an emulated YM3812 rendered on SDL2's audio thread, each
// register write applied at its own sample a fixed lead after the game thread made it.
#pragma once

#include <cstdint>

// Opens the sound device on its own (a failure never stops the video). False: run silent.
bool StartAudioOutput();

// Called on the game thread for every register write, as it is made.
void QueueAudioRegisterWrite(uint8_t reg, uint8_t value);

// The same for a network guest's thread, for a write whose place its jitter buffer chose:
// steadyNs is on the steady clock since its epoch, and may lie ahead.
void QueueAudioRegisterWriteAt(uint8_t reg, uint8_t value, int64_t steadyNs);

// Called on the game thread when a pause holds the chip (held) and when it lets it go;
// steadyNs is the steady clock's time since its epoch at that moment. The chip stands still
// and sounds nothing from that time's frame until the release's, then goes on where it was.
void QueueAudioHold(bool held, int64_t steadyNs);

void StopAudioOutput();

// Main thread: the sound's latency, from a register write to its place in the device's
// stream (the lead, one device buffer and a margin), in milliseconds; -1 with no sound.
double AudioLeadMs();
