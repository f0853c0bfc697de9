// The game's window: the 320 x 200 screen kept crisp at any window size, letterboxed at
// 4:3, presented in step with the monitor, desktop fullscreen on request. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/frame_handover.h"
#include "hosts/window/display/picture_filter.h"

// How the window starts, from the player's options: 0 sizes mean the largest multiple of
// 320 x 240 that fits the desktop (on a screen too small for one, the largest 4:3 size).
struct DisplayStart {
  bool fullscreen = false;
  int windowScale = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  bool integerScaling = false;
  PictureFilter filter = PictureFilter::Crisp;
};
void SetDisplayStart(const DisplayStart& start);

// Opens the window as set above; false (with error set) when it cannot.
bool OpenDisplayWindow(std::string& error);
void CloseDisplayWindow();
bool DisplayWindowIsOpen();
uint32_t DisplayWindowId();

// Shows a new frame: palette applied, scaled, presented. windowChanged: the window was
// resized or uncovered since the last, so all of it is drawn again, not only the picture.
void ShowFrame(const HandedFrame& frame, bool windowChanged);

// How many pictures the window has presented since the program started.
uint64_t PresentedFrames();

// Shows the last frame again, after the window was resized or uncovered.
void RedrawDisplay();

void ToggleDisplayFullscreen();

// The next filter, drawn at once; its name, for the title to announce.
const char* CycleDisplayFilter();
PictureFilter DisplayFilter();
bool DisplayIsFullscreen();

// The window's whole picture as it is shown, borders included, as 8-bit RGB rows; false
// when there is no frame to show or the renderer cannot read back.
bool ReadShownPicture(std::vector<uint8_t>& rgb, int& width, int& height);
