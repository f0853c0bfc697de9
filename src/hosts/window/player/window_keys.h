// What the window's own keys do, and the pause that losing the focus brings: all on the main
// thread, none of it ever seen by the game.
#pragma once

#include "hosts/window/display/frame_handover.h"
#include "hosts/window/input/key_map.h"

// One press of a window key (any meaning but Key and Nothing). lastFrame: the screen the
// window shows, nullptr before the first frame.
void RunWindowKey(KeyDownMeaning meaning, const HandedFrame* lastFrame);

// The F1 help shows over the picture (and holds the game paused).
bool HelpShowing();

// Hides the help if it shows (Escape does, and the game never sees that Escape).
void HideHelp();

// The window gained (true) or lost the keyboard focus.
void WindowFocusChanged(bool gained);

// Keys and buttons go to the game only while it is not paused: what is pressed during a
// pause is dropped, not kept for afterwards.
bool GameTakesKeys();
