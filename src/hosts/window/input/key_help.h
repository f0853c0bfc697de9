// The lines the window's F1 help shows over the picture: every window key as it is bound and
// what it does, made from the one table of window keys.
#pragma once

#include <string>
#include <vector>

#include "hosts/window/input/key_map.h"

// How a window key's presses are named to the player, as they are bound now.
std::string WindowKeyShownAs(const WindowKey& windowKey);

// A title line, then a line a key, what it does beside the key's name; a line longer than
// maxCharacters goes on in the next, under the text it continues.
std::vector<std::string> WindowKeyHelpLines(int maxCharacters);
