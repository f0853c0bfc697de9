// What the player changes with the window's keys, kept for the next run: the volume, mute,
// full screen, the filter and a resized window's size, written into the settings file
// between recordings.
#pragma once

#include <string>

#include "hosts/window/player/player_options.h"
#include "hosts/window/player/settings_file.h"

// At the start: the file as it was read and the options this run starts with. faulty: the
// file had a line it could not take, so it is left as the player wrote it.
void StartSettingsKeeping(const SettingsFile& file, const PlayerOptions& started, bool faulty);

// Removes the settings file for --reset-settings; false, with a one-line reason, when it
// cannot. A file that is not there is already reset.
bool ForgetSettingsFile(const std::string& path, std::string& error);

// Main thread: the window has opened, or the player (or the window manager) resized it.
void NoteWindowOpened();
void NoteWindowResized(int width, int height, bool fullscreen);

// Main thread, every pass of its loop: a change that has stood for a moment is written,
// unless a recording is being written. atExit, with the recordings finished: at once.
void ServeSettingsKeeping(bool atExit);

// How long the main thread may sleep before a change is due to be written, in ms; -1 when
// none is waiting.
int SettingsDueMs();
