// Capture folders from the XDG user dirs and new files created exclusively, so a capture can
// never take the place of anything already there.
#include "hosts/window/player/capture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr int mostTriesPerSecond = 1000;

std::string Value(const char* (*lookup)(const char*), const char* name) {
  const char* text = lookup(name);
  return text != nullptr ? text : "";
}

// The value of one XDG_..._DIR line of user-dirs.dirs: a quoted path, absolute or starting
// with $HOME. "" when the file does not name it.
std::string UserDirFromFile(const std::string& file, const std::string& name,
                            const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, name.size() + 1, name + "=") != 0) continue;
    std::string value = line.substr(start + name.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;  // the last line naming it wins, as when the file is read by a shell
  }
  // A folder set to the home folder itself is one the player has switched off.
  if (found == home || found == home + "/") return "";
  return found;
}

bool MakeFolders(const std::string& folder, std::string& error) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  return true;
}

std::string StemFor(const std::tm& when, int attempt) {
  char stem[64];
  std::strftime(stem, sizeof stem, "bouncetron-%Y-%m-%d-%H%M%S", &when);
  std::string result = stem;
  if (attempt > 1) result += "-" + std::to_string(attempt);
  return result;
}

}  // namespace

std::string CaptureFolder(CaptureKind kind, const char* (*lookup)(const char*)) {
  const std::string home = Value(lookup, "HOME");
  const std::string name = kind == CaptureKind::Pictures ? "XDG_PICTURES_DIR"
                           : kind == CaptureKind::Music  ? "XDG_MUSIC_DIR"
                                                         : "XDG_VIDEOS_DIR";
  std::string configHome = Value(lookup, "XDG_CONFIG_HOME");
  if (configHome.empty() || configHome[0] != '/') configHome = home + "/.config";
  std::string folder = UserDirFromFile(configHome + "/user-dirs.dirs", name, home);
  if (folder.empty()) folder = Value(lookup, name.c_str());
  if (folder.empty() || folder[0] != '/') {
    folder = (home.empty() ? std::string(".") : home) + (kind == CaptureKind::Pictures ? "/Pictures"
                                                         : kind == CaptureKind::Music  ? "/Music"
                                                                                       : "/Videos");
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/Bouncetron";
}

bool CreateCaptureFiles(const std::string& folder, const std::tm& when,
                        const std::vector<std::string>& suffixes, CaptureFiles& files,
                        std::string& error) {
  files = CaptureFiles{};
  if (!MakeFolders(folder, error)) return false;
  for (int attempt = 1; attempt <= mostTriesPerSecond; ++attempt) {
    const std::string stem = folder + "/" + StemFor(when, attempt);
    std::vector<std::string> made;
    bool taken = false;
    for (const std::string& suffix : suffixes) {
      const std::string path = stem + suffix;
      const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (file < 0) {
        const int reason = errno;
        for (const std::string& done : made) unlink(done.c_str());
        if (reason == EEXIST) {
          taken = true;
          break;
        }
        error = "cannot write in " + folder + ": " + std::strerror(reason);
        return false;
      }
      close(file);
      made.push_back(path);
    }
    if (!taken) {
      files.paths = made;
      return true;
    }
  }
  error = "no free name left in " + folder;
  return false;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string ShortPath(const std::string& path, const char* (*lookup)(const char*)) {
  const std::string home = Value(lookup, "HOME");
  if (home.size() > 1 && path.rfind(home + "/", 0) == 0) return "~" + path.substr(home.size());
  return path;
}
