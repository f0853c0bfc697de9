// What a game controller's buttons and stick stand for as keys, by the controller's place in
// the order they were plugged in. Pure, so the tables can be checked without a controller.
#pragma once

#include <SDL2/SDL_gamecontroller.h>

#include <string>

// The key a button on the controller in a slot (0 the first, 1 the second) sends unless the
// player moved it; "" for none.
std::string ControllerButtonKey(int slot, SDL_GameControllerButton button);

// The stick's vertical position as one of three zones (-1 up, 0 centre, 1 down), with some
// room between them so that a stick held near an edge does not flicker.
int StickZone(int previousZone, int value);

// The key for moving the stick from one zone to another in a slot; "" for none (back to the
// centre is no key: a paddle keeps moving until it is stopped, as with the keyboard).
std::string StickKey(int slot, int fromZone, int toZone);
