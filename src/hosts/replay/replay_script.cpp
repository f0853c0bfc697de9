// The replay script: one step a line (wait, key, type, snap), and the names of its keys.
#include <cmath>
#include <cstdlib>
#include <map>

#include "hosts/replay/replay_host.h"
#include "machine/keyboard.h"

namespace {

// Built on the first call and shared from then on. Names match exactly, case included. The
// characters given to ExtendedKey are PC scan codes read as ASCII: Up is 0x48, 'H', and F1 to F10
// run from 0x3B, ';', to 0x44, 'D'.
const std::map<std::string, std::string>& NamedKeys() {
  static const std::map<std::string, std::string> keys = {
      {"Enter", "\r"},
      {"Escape", "\x1b"},
      {"Backspace", "\b"},
      {"Tab", "\t"},
      {"Space", " "},
      {"Up", ExtendedKey('H')},
      {"Down", ExtendedKey('P')},
      {"Left", ExtendedKey('K')},
      {"Right", ExtendedKey('M')},
      {"Home", ExtendedKey('G')},
      {"End", ExtendedKey('O')},
      {"PageUp", ExtendedKey('I')},
      {"PageDown", ExtendedKey('Q')},
      {"Insert", ExtendedKey('R')},
      {"Delete", ExtendedKey('S')},
      {"F1", ExtendedKey(';')},
      {"F2", ExtendedKey('<')},
      {"F3", ExtendedKey('=')},
      {"F4", ExtendedKey('>')},
      {"F5", ExtendedKey('?')},
      {"F6", ExtendedKey('@')},
      {"F7", ExtendedKey('A')},
      {"F8", ExtendedKey('B')},
      {"F9", ExtendedKey('C')},
      {"F10", ExtendedKey('D')},
  };
  return keys;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  // Blank text has to leave here, since substr throws when its start is npos.
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool ReplayKeyFromName(const std::string& name, std::string& key) {
  const auto named = NamedKeys().find(name);
  if (named != NamedKeys().end()) {
    key = named->second;
    return true;
  }
  // Space (0x20) is left out because the script's arguments arrive trimmed, so it needs its name.
  // On failure key keeps its old value.
  if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E) {
    key = name;
    return true;
  }
  return false;
}

// On failure steps still holds what came before the bad line; on success error is left as it was.
bool ParseReplayScript(const std::string& text, std::vector<ReplayStep>& steps,
                       std::string& error) {
  steps.clear();
  size_t start = 0;
  int lineNumber = 0;
  // The <= gives empty text, or text ending in a newline, one last blank pass: "wait 1\n" has size
  // 7, so start goes 0, 7, 8 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Matters to type, which reads raw: a CRLF script would otherwise type an Enter after each
    // text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find_first_of(" \t");
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
    ReplayStep step;
    step.line = lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (verb == "wait") {
      char* parsedEnd = nullptr;
      const double seconds = std::strtod(rest.c_str(), &parsedEnd);
      // An empty argument would parse as 0, so it is tested apart. The negated comparison also
      // refuses NaN, and the upper limit keeps the nanoseconds at 1e16 or less, well inside
      // int64_t.
      if (rest.empty() || *parsedEnd != '\0' || !(seconds >= 0.0) || seconds > 1e7) {
        error = where + "wait needs a number of seconds, got \"" + rest + "\"";
        return false;
      }
      step.kind = ReplayStepKind::Wait;
      step.waitNs = std::llround(seconds * 1e9);
      steps.push_back(step);
    } else if (verb == "key") {
      step.kind = ReplayStepKind::Key;
      if (!ReplayKeyFromName(rest, step.key)) {
        error = where + "unknown key \"" + rest + "\"";
        return false;
      }
      steps.push_back(step);
    } else if (verb == "type") {
      // Everything after the one separating space, inner and trailing spaces included.
      const std::string typed = space == std::string::npos ? "" : raw.substr(raw.find(verb) + 5);
      // Spaces alone end up here too, because line was trimmed and shows no separator. "type  hi"
      // with two spaces types " hi".
      if (typed.empty()) {
        error = where + "type needs some text";
        return false;
      }
      // One step a byte, with no name lookup: "type Up" presses U, then p.
      for (char c : typed) {
        step.kind = ReplayStepKind::Key;
        step.key = std::string(1, c);
        steps.push_back(step);
      }
    } else if (verb == "snap") {
      if (rest.empty()) {
        error = where + "snap needs a file name";
        return false;
      }
      step.kind = ReplayStepKind::Snap;
      step.path = rest;
      steps.push_back(step);
    } else {
      error = where + "unknown step \"" + verb + "\" (wait, key, type or snap)";
      return false;
    }
  }
  return true;
}
