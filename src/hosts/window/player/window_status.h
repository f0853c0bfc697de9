// What the window tells the player in its title: "paused" while the game is paused, and for a
// few seconds what a key of the window just did (the volume, a screenshot's name).
#pragma once

#include <string>

// Any thread: shown after the game's name for a few seconds, in place of the one before.
void AnnounceInTitle(const std::string& message);

// Any thread: shown after the game's name whenever no announcement is, until it is changed
// ("" for nothing): how network play stands.
void SetStandingStatus(const std::string& message);

// Main thread, after SDL's video is up and at every turn of the event loop: the title brought
// up to date with the pause and the announcement, whose time may have run out.
void ServeWindowStatus();

// Main thread: what the title tells after the game's name, "" when nothing: "paused", the
// announcement, or both, for the display to draw where the title cannot be seen.
std::string WindowStatusLine();

// The title for a state: "Bouncetron", then " (paused)", then " - " and the announcement.
std::string WindowTitleFor(bool paused, const std::string& announcement);
