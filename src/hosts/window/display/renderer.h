// The window presented through an SDL renderer, a GPU's: the frame uploaded as a 320 x 200
// texture, blown up by a whole number into an intermediate texture, smoothed to the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/frame_handover.h"
#include "hosts/window/display/layout.h"

struct SDL_Renderer;

// Takes the renderer over (it is destroyed with the presenter); false (error says why) when
// it cannot draw.
bool StartRendererPresenter(SDL_Renderer* renderer, std::string& error);
void StopRendererPresenter();

// Draws the frame letterboxed and presents it.
void PresentWithRenderer(const HandedFrame& frame, const PictureStyle& style);

// The whole window as last presented, as 8-bit RGB rows: drawn again, read back, and
// presented, since what a present leaves behind is undefined. False when it cannot be read.
bool ReadRendererPicture(const PictureStyle& style, std::vector<uint8_t>& rgb, int& width,
                         int& height);
