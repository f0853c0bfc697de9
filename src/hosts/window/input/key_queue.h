// The keys typed but not yet polled, in order: filled by the display thread from SDL events
// (and by the game thread from the terminal), emptied by the game's key polls.
#pragma once

#include <cstddef>
#include <string>

// A fast typist presses some 10 to 15 keys a second and a held key repeats 25 to 30 times a
// second (X's default rate is 25), so about a second of either fits; a flood beyond that is
// nobody's typing, and Escape typed behind it must not wait for the game to read it all.
inline constexpr size_t keyQueueCapacity = 32;

// Adds a key; when the queue is full the oldest key is dropped to make room.
void QueueKey(const std::string& key);

// The oldest key; false when none. One atomic load when the queue is empty.
bool TakeQueuedKey(std::string& key);

// Sleeps until a key is queued, the waiter is woken or timeoutMs have passed.
void WaitForQueuedKey(int timeoutMs);

// Ends a WaitForQueuedKey early, so a waiting game hands over a frame the display asked for.
void WakeKeyWaiter();
