// The player's own keys and buttons: the tables of the game's and the window's keys give the
// names and the defaults, and the settings file's [keys] and [buttons] move them.
#include "hosts/window/input/key_bindings.h"

#include <SDL2/SDL_keyboard.h>
#include <strings.h>

#include <sstream>

#include "machine/keyboard.h"

namespace {

struct Press {
  SDL_Keycode keycode = SDLK_UNKNOWN;
  SDL_Keymod modifier = KMOD_NONE;
};

// One name of [keys] and [buttons], with what it sends and where it sits now.
struct Binding {
  std::string setting;
  KeyDownResult result;
  std::vector<Press> defaultPresses;
  std::vector<Press> presses;  // the player's, when keysLine is not 0
  // The line of the settings file that moved the keys. 0 means the defaults hold; any other number
  // also ranks the names in a clash, where the higher line gives way.
  int keysLine = 0;
  int slot = -1;  // the controller whose buttons send it; -1 any
  std::vector<SDL_GameControllerButton> defaultButtons;
  std::vector<SDL_GameControllerButton> buttons;  // the player's, when buttonsLine is not 0
  int buttonsLine = 0;
};

// The window's keys a controller has without the player asking: Pause on the Guide button.
struct WindowButton {
  KeyDownMeaning meaning;
  SDL_GameControllerButton button;
};
constexpr WindowButton windowButtons[] = {
    {KeyDownMeaning::TogglePause, SDL_CONTROLLER_BUTTON_GUIDE},
};

// Game keys come first, a binding each with its controller slot. Window keys follow, with all
// presses of one meaning gathered in one binding that any controller may send. The order matters
// to BoundButton, which takes the first match.
std::vector<Binding> DefaultBindings() {
  std::vector<Binding> bindings;
  for (const GameKey& key : gameKeys) {
    Binding binding;
    binding.setting = key.setting;
    binding.result = {KeyDownMeaning::Key, GameKeyString(key)};
    for (const SDL_Keycode keycode : key.keys) {
      if (keycode != SDLK_UNKNOWN) binding.defaultPresses.push_back({keycode, KMOD_NONE});
    }
    binding.slot = key.slot;
    for (const SDL_GameControllerButton button : key.buttons) {
      if (button != noButton) binding.defaultButtons.push_back(button);
    }
    bindings.push_back(binding);
  }
  for (const WindowKey& windowKey : windowKeys) {
    for (const WindowKeyPress& press : windowKey.presses) {
      if (press.keycode == SDLK_UNKNOWN) continue;
      Binding* found = nullptr;
      for (Binding& binding : bindings) {
        if (binding.result.meaning == press.meaning) found = &binding;
      }
      if (found == nullptr) {
        const char* setting = WindowKeySetting(press.meaning);
        // A meaning without a name for the settings file gets no binding here, so it cannot be
        // moved.
        if (setting == nullptr) continue;
        bindings.push_back(Binding{});
        // Points into the vector, so it holds only until the next push_back; it is looked up
        // afresh for each press.
        found = &bindings.back();
        found->setting = setting;
        found->result = {press.meaning, ""};
        for (const WindowButton& button : windowButtons) {
          if (button.meaning == press.meaning) found->defaultButtons.push_back(button.button);
        }
      }
      found->defaultPresses.push_back({press.keycode, press.modifier});
    }
  }
  return bindings;
}

std::vector<Binding> bindings = DefaultBindings();
// While this is false, BoundKeyDown leaves every press to its caller.
bool anyKeyMoved = false;

// The line number decides, not whether the list is empty: a name set to nothing has an empty list
// of its own and sends no key, where falling back on emptiness would bring its defaults back.
const std::vector<Press>& PressesOf(const Binding& binding) {
  return binding.keysLine != 0 ? binding.presses : binding.defaultPresses;
}

const std::vector<SDL_GameControllerButton>& ButtonsOf(const Binding& binding) {
  return binding.buttonsLine != 0 ? binding.buttons : binding.defaultButtons;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    item.erase(0, item.find_first_not_of(" \t"));
    // An item of blanks ends up empty: no match gives npos, and npos + 1 wraps to 0, so the erase
    // starts at the front. TakeSection passes over empty items.
    item.erase(item.find_last_not_of(" \t") + 1);
    items.push_back(item);
  }
  return items;
}

// "Q", "Shift+F12", "Ctrl+Keypad 8": SDL's key names, after a modifier or none.
bool ParsePress(std::string text, Press& press) {
  constexpr struct {
    const char* prefix;
    SDL_Keymod modifier;
  } modifiers[] = {{"shift+", KMOD_SHIFT}, {"ctrl+", KMOD_CTRL}, {"alt+", KMOD_ALT}};
  press = Press{};
  // At most one modifier is taken off, in capitals or not. "Shift+Ctrl+A" leaves "Ctrl+A", which
  // is no key name to SDL, so the press is refused. A bare "Shift+" is not cut, since the text
  // must be longer than the prefix.
  for (const auto& modifier : modifiers) {
    const size_t length = std::string(modifier.prefix).size();
    if (text.size() > length && strncasecmp(text.c_str(), modifier.prefix, length) == 0) {
      press.modifier = modifier.modifier;
      text = text.substr(length);
      break;
    }
  }
  press.keycode = SDL_GetKeyFromName(text.c_str());
  return press.keycode != SDLK_UNKNOWN;
}

// The pointer stays good throughout TakeSection, which changes bindings in place and adds none.
Binding* Named(const std::string& setting) {
  for (Binding& binding : bindings) {
    if (strcasecmp(binding.setting.c_str(), setting.c_str()) == 0) return &binding;
  }
  return nullptr;
}

// The modifier must be the same too, so F12 and Shift+F12 can belong to different names.
bool SamePress(const Press& one, const Press& other) {
  return one.keycode == other.keycode && one.modifier == other.modifier;
}

// The same button may serve two names if they belong to different controllers; a name with slot -1
// meets every slot.
bool SlotsMeet(const Binding& one, const Binding& other) {
  return one.slot < 0 || other.slot < 0 || one.slot == other.slot;
}

// Whether two names share a key or a button; which of them the player moved last.
Binding* LaterOfAClash(bool buttons) {
  for (Binding& one : bindings) {
    for (Binding& other : bindings) {
      if (&one == &other) continue;
      bool clash = false;
      if (buttons) {
        for (const SDL_GameControllerButton button : ButtonsOf(one)) {
          for (const SDL_GameControllerButton otherButton : ButtonsOf(other)) {
            clash = clash || (button == otherButton && SlotsMeet(one, other));
          }
        }
      } else {
        for (const Press& press : PressesOf(one)) {
          for (const Press& otherPress : PressesOf(other))
            clash = clash || SamePress(press, otherPress);
        }
      }
      if (!clash) continue;
      const int line = buttons ? one.buttonsLine : one.keysLine;
      const int otherLine = buttons ? other.buttonsLine : other.keysLine;
      return line >= otherLine ? &one : &other;
    }
  }
  return nullptr;
}

void TakeSection(const std::vector<FileSetting>& lines, const std::string& path, bool buttons,
                 std::vector<std::string>& faults) {
  const std::string section = buttons ? "[buttons]" : "[keys]";
  for (const FileSetting& line : lines) {
    Binding* binding = Named(line.name);
    if (binding == nullptr) {
      faults.push_back(FileFault(path, line.line, "no key '" + line.name + "' in " + section));
      continue;
    }
    const std::string keeps =
        ", so " + binding->setting + " keeps its default " + (buttons ? "buttons" : "keys");
    // The list is gathered here first and stored only when every name in it is known, so one bad
    // name drops the whole line. Only the first bad name is reported.
    std::vector<Press> presses;
    std::vector<SDL_GameControllerButton> buttonList;
    std::string unknown;
    for (const std::string& name : SplitList(line.value)) {
      Press press;
      const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
      if (buttons && button != noButton) {
        buttonList.push_back(button);
      } else if (!buttons && !name.empty() && ParsePress(name, press)) {
        presses.push_back(press);
      } else if (unknown.empty()) {
        unknown = name;
      }
    }
    if (!unknown.empty()) {
      faults.push_back(FileFault(path, line.line,
                                 std::string(buttons ? "no controller button" : "no key") +
                                     " named '" + unknown + "'" + keeps));
      continue;
    }
    if (buttons) {
      binding->buttons = buttonList;
      binding->buttonsLine = line.line;
    } else {
      binding->presses = presses;
      binding->keysLine = line.line;
    }
  }
  // A clash gives the later line up; each round frees one name, so this ends.
  for (size_t round = 0; round < bindings.size(); ++round) {
    // Clashes are looked for only after the whole section is read, so two names can swap keys.
    // Giving way can cause a new clash: if one name returns to a default that another was moved
    // to, the next round finds the pair, and the other gives way in turn.
    Binding* later = LaterOfAClash(buttons);
    if (later == nullptr) break;
    int& lineOf = buttons ? later->buttonsLine : later->keysLine;
    faults.push_back(FileFault(path, lineOf,
                               "a " + std::string(buttons ? "button" : "key") + " of " +
                                   later->setting + " is bound twice, so " + later->setting +
                                   " keeps its default " + (buttons ? "buttons" : "keys")));
    // Cleared last, because lineOf refers to the binding's own line number and the fault above
    // quotes it. With 0 the defaults hold again.
    lineOf = 0;
  }
}

}  // namespace

std::string GameKeyString(const GameKey& key) {
  return key.scanCode != 0 ? ExtendedKey(key.scanCode) : std::string(1, key.character);
}

const char* WindowKeySetting(KeyDownMeaning meaning) {
  switch (meaning) {
    case KeyDownMeaning::TogglePause:
      return "pause";
    case KeyDownMeaning::ToggleMute:
      return "mute";
    case KeyDownMeaning::VolumeDown:
      return "volume_down";
    case KeyDownMeaning::VolumeUp:
      return "volume_up";
    case KeyDownMeaning::ToggleFullscreen:
      return "fullscreen";
    case KeyDownMeaning::Screenshot:
      return "screenshot";
    case KeyDownMeaning::ToggleRecording:
      return "recording";
    case KeyDownMeaning::ToggleHelp:
      return "help";
    case KeyDownMeaning::ToggleFigures:
      return "figures";
    case KeyDownMeaning::CycleFilter:
      return "filter";
    case KeyDownMeaning::ToggleMatchRecording:
      return "match_recording";
    case KeyDownMeaning::Nothing:
    case KeyDownMeaning::Key:
      break;
  }
  return nullptr;
}

// An empty string means the keys were not moved, "(none)" that the player left the name without
// any. Game keys all share the meaning Key, so the test for an empty key string passes over them.
std::string MovedKeysShownAs(KeyDownMeaning meaning) {
  for (const Binding& binding : bindings) {
    if (binding.result.meaning != meaning || binding.result.key != "") continue;
    if (binding.keysLine == 0) return "";
    std::string shown;
    for (const Press& press : binding.presses) {
      if (!shown.empty()) shown += ", ";
      if (press.modifier & KMOD_SHIFT) shown += "Shift+";
      if (press.modifier & KMOD_CTRL) shown += "Ctrl+";
      if (press.modifier & KMOD_ALT) shown += "Alt+";
      shown += SDL_GetKeyName(press.keycode);
    }
    return shown.empty() ? "(none)" : shown;
  }
  return "";
}

std::vector<std::string> BindingSettings() {
  std::vector<std::string> names;
  for (const Binding& binding : DefaultBindings()) names.push_back(binding.setting);
  return names;
}

// Starts again from the defaults, so nothing of an earlier file stays. A fault costs only the line
// it names; the other lines still count.
std::vector<std::string> BindKeys(const SettingsFile& file) {
  bindings = DefaultBindings();
  std::vector<std::string> faults;
  TakeSection(file.keys, file.path, false, faults);
  TakeSection(file.buttons, file.path, true, faults);
  anyKeyMoved = false;
  // Worked out after TakeSection, since a clash can set keysLine back to 0. Moved buttons do not
  // count, as BoundButton reads the table in any case.
  for (const Binding& binding : bindings) anyKeyMoved = anyKeyMoved || binding.keysLine != 0;
  return faults;
}

// True means result is decided here, false that the press is not a moved key and result is
// untouched. A match with its modifier returns at once, but a plain one is only remembered, as a
// later binding may hold the modified press. With Q and Shift+Q on two names, holding Shift picks
// the second wherever it stands, while Ctrl+Q still counts as Q.
bool BoundKeyDown(SDL_Keycode keycode, uint16_t modifiers, KeyDownResult& result) {
  if (!anyKeyMoved) return false;
  // As with the window's keys: a press with its modifier held wins over a plain one.
  const Binding* plain = nullptr;
  for (const Binding& binding : bindings) {
    for (const Press& press : PressesOf(binding)) {
      if (press.keycode != keycode) continue;
      if (press.modifier == KMOD_NONE) {
        plain = &binding;
      } else if ((modifiers & press.modifier) != 0) {
        if (binding.keysLine == 0) return false;
        result = binding.result;
        return true;
      }
    }
  }
  if (plain != nullptr) {
    if (plain->keysLine == 0) return false;
    result = plain->result;
    return true;
  }
  // No name holds the key now, but it may be the old default of one that was moved. True with an
  // empty result settles the press here; false would hand it back to the caller as if it had never
  // been moved. Only the keycode is compared, whatever the modifier.
  for (const Binding& binding : bindings) {
    if (binding.keysLine == 0) continue;
    for (const Press& press : binding.defaultPresses) {
      if (press.keycode == keycode) {
        result = {};
        return true;
      }
    }
  }
  return false;
}

// Defaults are in the table too, so this answers for unmoved buttons as well. For slot 1, bindings
// of slot 0 are passed over and those of slot -1 are not. A button bound to nothing gives an empty
// result.
KeyDownResult BoundButton(int slot, SDL_GameControllerButton button) {
  for (const Binding& binding : bindings) {
    if (binding.slot >= 0 && binding.slot != slot) continue;
    for (const SDL_GameControllerButton bound : ButtonsOf(binding)) {
      if (bound == button) return binding.result;
    }
  }
  return {};
}
