// Ending whichever side of network play runs here.
#include "hosts/window/net/net_play.h"

#include "hosts/window/net/net_guest.h"
#include "hosts/window/net/net_host.h"

void StopNetPlay() {
  StopNetHost();
  StopNetGuest();
}
