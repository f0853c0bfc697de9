// The game's window: the 320 x 200 screen kept crisp at any window size, letterboxed at
// 4:3, presented in step with the monitor, desktop fullscreen on request. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/frame_handover.h"

// Opens the window sized to fit the desktop; false (with error set) when it cannot.
bool OpenDisplayWindow(std::string& error);
void CloseDisplayWindow();
bool DisplayWindowIsOpen();
uint32_t DisplayWindowId();

// Shows a new frame: palette applied, scaled, presented. windowChanged: the window was
// resized or uncovered since the last, so all of it is drawn again, not only the picture.
void ShowFrame(const HandedFrame& frame, bool windowChanged);

// Shows the last frame again, after the window was resized or uncovered.
void RedrawDisplay();

void ToggleDisplayFullscreen();
bool DisplayIsFullscreen();
