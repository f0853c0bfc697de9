// The soundtrack selection screen of main-menu item 3.
#pragma once

void SoundtrackScreen();
