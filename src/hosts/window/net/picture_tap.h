// The host's screen handed from the game thread to the network thread, as the display's frame
// hand-over does it: the network asks, the game copies at its next offer, neither waits.
#pragma once

#include "machine/screen.h"
#include "net/picture_delta.h"

// Network thread: a picture is wanted at the game's next offer, if the screen changed since
// the last one taken (or whatever it is, when forced: a guest has just joined).
void WantNetPicture(bool forceEvenIfUnchanged);

// Game thread: copies the screen when a picture is wanted. One atomic load when none is.
void OfferNetPicture(const ScreenModel& model);

// Network thread: the picture copied since the last take, and the host's steady time of the
// copy when asked for (the guest's picture age is told from it); false when none.
bool TakeNetPicture(NetPicture& picture, int64_t* copiedNs = nullptr);
