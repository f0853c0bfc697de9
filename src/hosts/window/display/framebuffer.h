// The window presented straight into its framebuffer (X shared memory under X11), the crisp
// picture drawn on the processor: far cheaper than GL where GL is itself a software rasteriser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/frame_handover.h"
#include "hosts/window/display/layout.h"

struct SDL_Window;

// False (error says why) when the window has no framebuffer to draw in.
bool StartFramebufferPresenter(SDL_Window* window, std::string& error);
void StopFramebufferPresenter();

// Draws the frame and shows it; wholeWindow: the bars too (after a resize or an exposure),
// else only the picture is sent.
void PresentToFramebuffer(const HandedFrame& frame, const PictureStyle& style, bool wholeWindow);

// The whole window as last presented, as 8-bit RGB rows; false when there is none.
bool ReadFramebufferPicture(std::vector<uint8_t>& rgb, int& width, int& height);
