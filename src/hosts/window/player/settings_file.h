// The player's settings file, bouncetron.conf in the config home: read with inih into its
// lines by section, and written back whole with a few lines changed, the player's kept as typed.
#pragma once

#include <span>
#include <string>
#include <vector>

// One "name = value" line of the file, with its line number for the messages.
struct FileSetting {
  std::string name;
  std::string value;
  int line = 0;
};

struct SettingsFile {
  std::string path;  // "" when there is no home to keep it in
  std::string text;  // the file as it was read, "" when there was none
  bool exists = false;
  std::vector<FileSetting> settings;  // the lines before any section: the options' settings
  std::vector<FileSetting> keys;      // [keys]: the keyboard's bindings
  std::vector<FileSetting> buttons;   // [buttons]: the controllers' bindings
  std::vector<std::string> faults;    // one line each, "PATH:LINE: why"
};

// $XDG_CONFIG_HOME/bouncetron/bouncetron.conf, or ~/.config/...; lookup stands for getenv.
std::string SettingsFilePath(const char* (*lookup)(const char*));

// Reads the file at path; a missing file is no fault, an unreadable one is one.
SettingsFile ReadSettingsFile(const std::string& path);

// Takes the file's text apart as ReadSettingsFile does, for the tests and for a file read.
void ParseSettingsText(const std::string& text, SettingsFile& file);

// "PATH:LINE: why", the form of every fault the file's lines give.
std::string FileFault(const std::string& path, int line, const std::string& why);

// The faults in the order of their lines, as the player reads the file; others first.
void SortFaultsByLine(std::vector<std::string>& faults, const std::string& path);

// A setting to write: its name, its value, and the other names that set the same (a window's
// size given as a scale); the last line of any of them is the one taken over.
struct SettingChange {
  std::string name;
  std::string value;
  std::vector<std::string> sameAs;
};

// The text with each change's last line before the first section replaced by "name = value",
// or the line added at the end of that part when there is none; every other line as it was.
std::string TextWithChanges(const std::string& text, std::span<const SettingChange> changes);

// Writes text whole to a temporary file beside path, then renames it over path, making the
// folder when it is missing; false, with a one-line reason, when it cannot.
bool WriteSettingsFile(const std::string& path, const std::string& text, std::string& error);
