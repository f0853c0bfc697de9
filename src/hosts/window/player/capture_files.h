// Where the window's captures go and what they are called: a Bouncetron folder in the
// player's pictures or music folder (XDG user dirs), files named by the date and time, and
// never one written over.
#pragma once

#include <ctime>
#include <string>
#include <vector>

enum class CaptureKind { Pictures, Music, Videos };

// The player's config home: XDG_CONFIG_HOME when it is absolute, else ~/.config.
std::string ConfigHome(const char* (*lookup)(const char*));

// Makes a folder and any folders above it that are missing; false, with a one-line reason.
bool MakeFolders(const std::string& folder, std::string& error);

// The folder for a kind: XDG_PICTURES_DIR, XDG_MUSIC_DIR or XDG_VIDEOS_DIR from
// user-dirs.dirs in the config home, else from the environment, else ~/Pictures, ~/Music or
// ~/Videos; then "/Bouncetron".
// lookup stands for getenv. "" when HOME is unset, empty or relative: captures are refused
// then, and note (when given) says why. A user-dirs.dirs that is no regular file of a sane
// size is not read, and note says so while the fallback is used.
std::string CaptureFolder(CaptureKind kind, const char* (*lookup)(const char*),
                          std::string* note = nullptr);

struct CaptureFiles {
  std::vector<std::string> paths;  // one per suffix, created empty, in the suffixes' order
};

// Makes the folder if it is missing, then creates one new file for each suffix, all with the
// same stem: "bouncetron-YYYY-MM-DD-HHMMSS" from when, with "-2", "-3", ... added while any of
// them exists already. False, with a one-line reason and nothing left behind, on failure.
bool CreateCaptureFiles(const std::string& folder, const std::tm& when,
                        const std::vector<std::string>& suffixes, CaptureFiles& files,
                        std::string& error);

// The local time now, for naming.
std::tm LocalTimeNow();

// A path for a message: the home folder shown as "~".
std::string ShortPath(const std::string& path, const char* (*lookup)(const char*));
