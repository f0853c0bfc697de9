// The screenshot key: the game's 320 x 200 screen as an indexed PNG with its palette (the
// picture the replay's snap makes of the same screen), and the window as it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/frame_handover.h"

// Main thread. frame: the screen last shown; shown: the window's picture as 8-bit RGB rows,
// empty when it could not be read back. Announces what it wrote, or why it could not.
void TakeScreenshot(const HandedFrame& frame, const std::vector<uint8_t>& shown, int shownWidth,
                    int shownHeight);

// The screen as an 8-bit indexed PNG, its palette widened as the window shows it. False with
// error "cannot write PATH: why" when the file could not be written whole.
bool WriteIndexedScreenPng(const std::string& path, const HandedFrame& frame, std::string& error);
