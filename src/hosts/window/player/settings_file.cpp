// The settings file: read with inih, one fault line for each line it cannot take, and written
// back by replacing whole lines, so that the player's comments and order stay as typed.
#include "hosts/window/player/settings_file.h"

#include <fcntl.h>
#include <ini.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hosts/window/player/capture_files.h"

namespace {

// Hands inih the text a line at a time, counting the lines, so the handler knows which line
// each setting came from and which lines never reached it.
struct TextReader {
  const std::string* text = nullptr;
  size_t at = 0;
  int line = 0;  // of the piece just handed over
  bool lineEnded = true;
  std::vector<bool> handled;  // by line number, whether the handler took the line
  SettingsFile* file = nullptr;
};

char* ReadPiece(char* into, int room, void* stream) {
  auto& reader = *static_cast<TextReader*>(stream);
  if (reader.at >= reader.text->size() || room < 2) return nullptr;
  // A line longer than inih's buffer comes in pieces, all counted as the one line.
  if (reader.lineEnded) ++reader.line;
  size_t length = 0;
  while (reader.at + length < reader.text->size() && length + 1 < static_cast<size_t>(room)) {
    if ((*reader.text)[reader.at + length++] == '\n') break;
  }
  std::memcpy(into, reader.text->data() + reader.at, length);
  into[length] = '\0';
  reader.at += length;
  reader.lineEnded = into[length - 1] == '\n';
  return into;
}

int TakeLine(void* user, const char* section, const char* name, const char* value) {
  auto& reader = *static_cast<TextReader*>(user);
  SettingsFile& file = *reader.file;
  if (reader.handled.size() <= static_cast<size_t>(reader.line)) {
    reader.handled.resize(static_cast<size_t>(reader.line) + 1, false);
  }
  reader.handled[static_cast<size_t>(reader.line)] = true;
  const FileSetting setting{name, value, reader.line};
  const std::string where = section;
  if (where.empty()) {
    file.settings.push_back(setting);
  } else if (where == "keys") {
    file.keys.push_back(setting);
  } else if (where == "buttons") {
    file.buttons.push_back(setting);
  } else {
    file.faults.push_back(FileFault(file.path, reader.line, "no section [" + where + "]"));
  }
  return 1;
}

std::string Trimmed(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_last_not_of(" \t\r\n") - start + 1);
}

// The lines inih passed over without a word: neither blank, a comment nor a section.
void FindLinesNotTaken(const std::string& text, const TextReader& reader, SettingsFile& file) {
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#' || content[0] == ';') continue;
    if (content[0] == '[' && content.back() == ']') continue;
    const bool taken = static_cast<size_t>(number) < reader.handled.size() &&
                       reader.handled[static_cast<size_t>(number)];
    if (!taken) file.faults.push_back(FileFault(file.path, number, "not a 'name = value' line"));
  }
}

bool StartsSection(const std::string& line) {
  const std::string content = Trimmed(line);
  return !content.empty() && content[0] == '[';
}

// The name of a "name = value" line, "" for any other line.
std::string NameOf(const std::string& line) {
  const std::string content = Trimmed(line);
  if (content.empty() || content[0] == '#' || content[0] == ';') return "";
  const size_t equals = content.find_first_of("=:");
  return equals == std::string::npos ? "" : Trimmed(content.substr(0, equals));
}

}  // namespace

std::string SettingsFilePath(const char* (*lookup)(const char*)) {
  const char* home = lookup("HOME");
  const char* configHome = lookup("XDG_CONFIG_HOME");
  const bool absoluteConfigHome = configHome != nullptr && configHome[0] == '/';
  if (!absoluteConfigHome && (home == nullptr || home[0] != '/')) return "";
  return ConfigHome(lookup) + "/bouncetron/bouncetron.conf";
}

std::string FileFault(const std::string& path, int line, const std::string& why) {
  return path + ":" + std::to_string(line) + ": " + why;
}

void SortFaultsByLine(std::vector<std::string>& faults, const std::string& path) {
  const auto lineOf = [&path](const std::string& fault) {
    if (fault.compare(0, path.size() + 1, path + ":") != 0) return 0;
    return std::atoi(fault.c_str() + path.size() + 1);
  };
  std::stable_sort(
      faults.begin(), faults.end(),
      [&lineOf](const std::string& a, const std::string& b) { return lineOf(a) < lineOf(b); });
}

void ParseSettingsText(const std::string& text, SettingsFile& file) {
  TextReader reader;
  reader.text = &text;
  reader.file = &file;
  ini_parse_stream(ReadPiece, &reader, TakeLine, &reader);
  FindLinesNotTaken(text, reader, file);
}

SettingsFile ReadSettingsFile(const std::string& path) {
  SettingsFile file;
  file.path = path;
  if (path.empty()) return file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno != ENOENT && errno != ENOTDIR) {
      file.faults.push_back(path + ": cannot be read: " + std::strerror(errno));
      file.exists = true;  // there, but not for us: never written over
    }
    return file;
  }
  std::ostringstream text;
  text << in.rdbuf();
  file.text = text.str();
  file.exists = true;
  ParseSettingsText(file.text, file);
  return file;
}

std::string TextWithChanges(const std::string& text, std::span<const SettingChange> changes) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t settingsEnd = 0;  // the lines before the first section
  while (settingsEnd < lines.size() && !StartsSection(lines[settingsEnd])) ++settingsEnd;
  for (const SettingChange& change : changes) {
    const std::string newLine = change.name + " = " + change.value;
    size_t found = settingsEnd;
    for (size_t i = 0; i < settingsEnd; ++i) {
      const std::string name = NameOf(lines[i]);
      if (name == change.name) found = i;
      for (const std::string& other : change.sameAs) {
        if (name == other) found = i;
      }
    }
    if (found < settingsEnd) {
      lines[found] = newLine;
      continue;
    }
    // After the last line that says something, so that a blank line before a section stays.
    size_t place = settingsEnd;
    while (place > 0 && Trimmed(lines[place - 1]).empty()) --place;
    lines.insert(lines.begin() + static_cast<long>(place), newLine);
    ++settingsEnd;
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

bool WriteSettingsFile(const std::string& path, const std::string& text, std::string& error) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
    return false;
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = true;
  for (size_t at = 0; written && at < text.size();) {
    const ssize_t wrote = write(fd, text.data() + at, text.size() - at);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) at += static_cast<size_t>(wrote);
  }
  const int writeErrno = errno;
  // mkstemp makes the file for the owner alone, as a settings file should be anyway.
  if (close(fd) != 0 && written) written = false;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
