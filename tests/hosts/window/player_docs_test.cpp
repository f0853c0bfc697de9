// The manual page against the one list of the window's options and keys: it names every
// option with its value, every variable with its setting and every window key, and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/window/input/key_bindings.h"
#include "hosts/window/input/key_map.h"
#include "hosts/window/player/player_options.h"

namespace {

using Names = std::set<std::string>;

std::vector<std::string> SourceLines(const std::string& relativePath) {
  std::ifstream in(std::string(BOUNCETRON_SOURCE_DIR) + "/" + relativePath);
  EXPECT_TRUE(in) << relativePath;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Names OptionsShown() {
  Names shown;
  for (const PlayerOption& entry : PlayerOptionTable()) {
    shown.insert(std::string("--") + entry.name +
                 (entry.argument != nullptr ? std::string(" ") + entry.argument : ""));
  }
  return shown;
}

Names VariablesShown() {
  Names shown;
  for (const PlayerOption& entry : PlayerOptionTable()) {
    if (entry.variable != nullptr) shown.insert(entry.variable + ("=" + VariableSetting(entry)));
  }
  return shown;
}

Names VariableNames() {
  Names names;
  for (const PlayerOption& entry : PlayerOptionTable()) {
    if (entry.variable != nullptr) names.insert(entry.variable);
  }
  return names;
}

Names WindowKeyNames() {
  Names names;
  for (const WindowKey& windowKey : windowKeys) {
    for (const WindowKeyPress& press : windowKey.presses) {
      if (press.name != nullptr) names.insert(press.name);
    }
  }
  return names;
}

Names SplitList(const std::string& text) {
  Names items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty()) items.insert(item);
  }
  return items;
}

// A font macro's line as it reads on the page: ".B" joins its words with spaces, the
// alternating ones (".BI", ".BR", ...) run them together; escapes for dashes, spaces and font
// changes become what they show.
std::string RoffText(const std::string& line) {
  const size_t space = line.find(' ');
  const std::string macro = line.substr(0, space);
  std::vector<std::string> words;
  for (size_t at = space; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const size_t end = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? line.size() : end + 1;
    } else {
      size_t end = at;
      while (end < line.size() && (line[end] != ' ' || line[end - 1] == '\\')) ++end;
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty() && (macro == ".B" || macro == ".I")) text += ' ';
    text += word;
  }
  std::string shown;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      shown += text[at];
    } else if (text[++at] == 'f') {
      ++at;  // a font change shows nothing
    } else if (text[at] != '&') {
      shown += text[at];  // an escaped dash or space shows as itself
    }
  }
  return shown;
}

// The tags of the manual's tagged paragraphs (the line after each .TP) in one section, or in
// one subsection of it.
std::vector<std::string> ManualTags(const std::string& section, const std::string& subsection) {
  std::vector<std::string> tags;
  std::string inSection;
  std::string inSubsection;
  bool tagNext = false;
  for (const std::string& line : SourceLines("docs/man/bouncetron.6")) {
    if (line.rfind(".SH ", 0) == 0) {
      inSection = line.substr(4);
      inSubsection.clear();
    } else if (line.rfind(".SS ", 0) == 0) {
      inSubsection = line.substr(4);
    } else if (line == ".TP") {
      tagNext = true;
      continue;
    } else if (tagNext && inSection == section &&
               (subsection.empty() || inSubsection == subsection)) {
      tags.push_back(RoffText(line));
    }
    tagNext = false;
  }
  return tags;
}

TEST(PlayerDocsTest, TheManualListsExactlyTheOptions) {
  Names listed;
  for (const std::string& tag : ManualTags("OPTIONS", "")) listed.insert(tag);
  EXPECT_EQ(listed, OptionsShown());
}

TEST(PlayerDocsTest, TheManualListsExactlyTheVariablesWithTheirSettings) {
  Names names;
  for (const std::string& tag : ManualTags("ENVIRONMENT", "")) {
    // Each variable as the page sets it, "NAME" or "NAME=VALUE", up to a space or a comma.
    for (size_t at = tag.find("BOUNCETRON_"); at != std::string::npos;
         at = tag.find("BOUNCETRON_", at + 1)) {
      const std::string setting = tag.substr(at, tag.find_first_of(" ,", at) - at);
      const size_t equals = setting.find('=');
      names.insert(setting.substr(0, equals));
      if (equals != std::string::npos) {
        EXPECT_TRUE(VariablesShown().contains(setting)) << setting;
      }
    }
  }
  EXPECT_EQ(names, VariableNames());
}

TEST(PlayerDocsTest, TheManualListsExactlyTheWindowKeys) {
  Names listed;
  for (const std::string& tag : ManualTags("KEYS", "Window")) listed.merge(SplitList(tag));
  EXPECT_EQ(listed, WindowKeyNames());
}

TEST(PlayerDocsTest, TheManualListsExactlyTheSettingsOfTheFile) {
  Names listed;
  for (const std::string& tag : ManualTags("FILES", "Settings file")) listed.insert(tag);
  Names settings;
  for (const PlayerOption& entry : PlayerOptionTable()) {
    if (!InSettingsFile(entry)) continue;
    settings.insert(std::string(entry.name) + " = " +
                    (entry.argument != nullptr ? entry.argument : "yes"));
  }
  EXPECT_EQ(listed, settings);
}

TEST(PlayerDocsTest, TheManualListsExactlyTheKeysThatCanBeMoved) {
  Names listed;
  for (const std::string& tag : ManualTags("FILES", "Keys of one's own")) {
    listed.merge(SplitList(tag));
  }
  const std::vector<std::string> names = BindingSettings();
  EXPECT_EQ(listed, Names(names.begin(), names.end()));
}

}  // namespace
