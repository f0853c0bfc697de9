// The one line the player reads when no display could be had, made from what the
// environment names, so that it says what to set or start instead of SDL's own words.
#pragma once

#include <string>

// lookup reads the environment (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER); sdlError is
// SDL's complaint, shown only beside a driver the player named, or nullptr.
std::string NoDisplayReason(const char* (*lookup)(const char*), const char* sdlError);
