// The soundtrack selection screen of main-menu item 3.
#pragma once

// The songs of the list, top to bottom, as data files in the current directory.
inline constexpr const char* soundtrackSongFiles[3] = {"mking.zvr", "sonata.zvr", "groovy.zvr"};

void SoundtrackScreen();
