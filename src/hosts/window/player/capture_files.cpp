// Capture folders from the XDG user dirs and new files created exclusively, so a capture can
// never take the place of anything already there.
#include "hosts/window/player/capture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

constexpr int mostTriesPerSecond = 1000;
// user-dirs.dirs is a dozen short lines; anything far larger is not one.
constexpr off_t userDirsMostBytes = 64 * 1024;

std::string Value(const char* (*lookup)(const char*), const char* name) {
  const char* text = lookup(name);
  return text != nullptr ? text : "";
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The text of user-dirs.dirs, read only when it is a regular file of a settings file's size:
// a pipe would hold the main thread until someone wrote to it, a device would never end.
// "" when it is missing; note says why a file that is there was not read.
std::string ReadUserDirs(const std::string& file, std::string& note) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return "";
  // Not even opened unless it looks like a file: opening some devices does something.
  if (!S_ISREG(info.st_mode)) {
    note = file + " is " + KindOf(info.st_mode) + ", not read";
    return "";
  }
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  if (fstat(fd, &info) != 0) {
    note = file + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    note = file + " is " + KindOf(info.st_mode) + ", not read";
  } else if (info.st_size > userDirsMostBytes) {
    note = file + " is larger than " + std::to_string(userDirsMostBytes / 1024) + " KiB, not read";
  } else {
    char buffer[4096];
    ssize_t got = 0;
    while (static_cast<off_t>(text.size()) <= userDirsMostBytes &&
           ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
      if (got > 0) text.append(buffer, static_cast<size_t>(got));
    }
    // A file that grew while it was read is held to the same bound.
    if (static_cast<off_t>(text.size()) > userDirsMostBytes) {
      note =
          file + " is larger than " + std::to_string(userDirsMostBytes / 1024) + " KiB, not read";
      text.clear();
    }
  }
  close(fd);
  return text;
}

// The value of one XDG_..._DIR line of user-dirs.dirs: a quoted path, absolute or starting
// with $HOME. "" when the file does not name it.
std::string UserDirFromText(const std::string& text, const std::string& name,
                            const std::string& home) {
  std::istringstream in(text);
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

}  // namespace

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

namespace {

std::string StemFor(const std::tm& when, int attempt) {
  char stem[64];
  std::strftime(stem, sizeof stem, "bouncetron-%Y-%m-%d-%H%M%S", &when);
  std::string result = stem;
  if (attempt > 1) result += "-" + std::to_string(attempt);
  return result;
}

}  // namespace

std::string ConfigHome(const char* (*lookup)(const char*)) {
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
  const std::string configHome = Value(lookup, "XDG_CONFIG_HOME");
  if (!configHome.empty() && configHome[0] == '/') return configHome;
  return Value(lookup, "HOME") + "/.config";
}

std::string CaptureFolder(CaptureKind kind, const char* (*lookup)(const char*), std::string* note) {
  std::string said;
  if (note == nullptr) note = &said;
  note->clear();
  const char* homeSet = lookup("HOME");
  const std::string home = homeSet != nullptr ? homeSet : "";
  // Every fallback hangs off the home folder: without one they would fall in the current
  // folder, which is the game's data folder.
  if (home.empty() || home[0] != '/') {
    *note = homeSet == nullptr ? "HOME is not set, so there is no folder for captures"
            : home.empty()
                ? "HOME is empty, so there is no folder for captures"
                : "HOME is " + home + ", not an absolute path, so there is no folder for captures";
    return "";
  }
  const std::string name = kind == CaptureKind::Pictures ? "XDG_PICTURES_DIR"
                           : kind == CaptureKind::Music  ? "XDG_MUSIC_DIR"
                                                         : "XDG_VIDEOS_DIR";
  std::string folder =
      UserDirFromText(ReadUserDirs(ConfigHome(lookup) + "/user-dirs.dirs", *note), name, home);
  if (folder.empty()) folder = Value(lookup, name.c_str());
  if (folder.empty() || folder[0] != '/') {
    folder = home + (kind == CaptureKind::Pictures ? "/Pictures"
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
  if (folder.empty() || folder[0] != '/') {
    error = "no folder for captures";
    return false;
  }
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
