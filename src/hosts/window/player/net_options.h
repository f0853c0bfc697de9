// The options of network play and match recordings, read into the window's options: host,
// join, watch, record a match, play one back. None of them is kept from one run to the next.
#pragma once

#include <string>

#include "hosts/window/player/player_options.h"

// Each takes "" for the option itself, then each word after it; "" when it took the word,
// else what it must be, after the option's name.
std::string TakeHostWords(const std::string& word, PlayerOptions& options);
std::string TakeJoinWords(const std::string& word, PlayerOptions& options);
std::string TakeWatchWords(const std::string& word, PlayerOptions& options);

std::string TakeRecordMatch(const std::string& value, PlayerOptions& options);
std::string TakePlayMatch(const std::string& value, PlayerOptions& options);

// Once all are read: "" when they go together, else why not.
std::string CheckNetOptions(const PlayerOptions& options);
