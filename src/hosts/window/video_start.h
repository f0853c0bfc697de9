// SDL's video started on a driver that shows the player something, or the reason why not in
// the one line the player reads.
#pragma once

#include <string>

// True when video runs on a real display; else false, with no video running and error set.
bool StartVideo(std::string& error);
