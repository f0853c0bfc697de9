// What the game's loader makes of a song file, in words: its result and, for a file it turns
// down or reads only in part, which limit of the format the file breaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SongVerdict {
  int16_t result = 0;              // LoadSong's
  std::string reason;              // why a file is not loaded; "" for a loaded one
  std::vector<std::string> notes;  // what the loader leaves out of a file it loads
};

// Loads the file with LoadSong on the headless host, then reads its bytes to say why.
SongVerdict JudgeSongFile(const std::string& path);

// "SongLoaded 1", "SongMalformed -4: ..." as the tools print it.
std::string VerdictLine(const SongVerdict& verdict);
