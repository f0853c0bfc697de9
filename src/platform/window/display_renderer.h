// The window presented through an SDL renderer, a GPU's: the frame uploaded as a 320 x 200
// texture, blown up by a whole number into an intermediate texture, smoothed to the picture.
#pragma once

#include <string>

#include "platform/window/frame_handover.h"

struct SDL_Renderer;

// Takes the renderer over (it is destroyed with the presenter); false (error says why) when
// it cannot draw.
bool StartRendererPresenter(SDL_Renderer* renderer, std::string& error);
void StopRendererPresenter();

// Draws the frame letterboxed and presents it.
void PresentWithRenderer(const HandedFrame& frame);
