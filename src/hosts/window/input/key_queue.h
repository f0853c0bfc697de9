// The keys typed but not yet polled, in order: filled by the display thread from SDL events
// (and by the game thread from the terminal), emptied by the game's key polls.
#pragma once

#include <string>

void QueueKey(const std::string& key);

// The oldest key; false when none. One atomic load when the queue is empty.
bool TakeQueuedKey(std::string& key);

// Sleeps until a key is queued, the waiter is woken or timeoutMs have passed.
void WaitForQueuedKey(int timeoutMs);

// Ends a WaitForQueuedKey early, so a waiting game hands over a frame the display asked for.
void WakeKeyWaiter();
