// Game controllers through SDL's GameController interface, in the order they were plugged in:
// the first two play, any more are ignored until one of those goes.
#include "hosts/window/input/controllers.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "hosts/window/input/controller_keys.h"
#include "hosts/window/input/key_bindings.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/window_keys.h"
#include "hosts/window/quiet_stderr.h"

namespace {

constexpr size_t playingSlots = 2;

// Holds its SDL handle from Add until Remove closes it. stickZone is the zone the last axis event
// left, which StickZone needs to keep a stick near an edge steady.
struct OpenController {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
  int stickZone = 0;
};

std::vector<OpenController> controllers;  // in the order they came

size_t firstSlot = 0;

// A slot is worked out from the place in the list and not stored, so a removal moves the later
// controllers up: of three with firstSlot 0, the third gets -1 until one before it goes. With
// firstSlot 1 only the first plays, as the next would be slot 2.
int SlotOf(SDL_JoystickID id) {
  for (size_t order = 0; order < controllers.size(); ++order) {
    const size_t slot = firstSlot + order;
    if (controllers[order].id == id) return slot < playingSlots ? static_cast<int>(slot) : -1;
  }
  return -1;
}

OpenController* Find(SDL_JoystickID id) {
  for (OpenController& open : controllers) {
    if (open.id == id) return &open;
  }
  return nullptr;
}

void Queue(const std::string& key) {
  if (!key.empty() && GameTakesKeys()) QueueKey(key);
}

// The added event carries a device index and the other events an instance id, so the id is read
// from the opened controller for the later look-ups.
void Add(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id) != nullptr) {
    SDL_GameControllerClose(controller);  // already open: SDL counts the second open
    return;
  }
  controllers.push_back(OpenController{id, controller, 0});
}

void Remove(SDL_JoystickID id) {
  const auto found = std::find_if(controllers.begin(), controllers.end(),
                                  [id](const OpenController& open) { return open.id == id; });
  if (found == controllers.end()) return;
  SDL_GameControllerClose(found->controller);
  controllers.erase(found);
}

}  // namespace

void SetFirstControllerSlot(int slot) {
  firstSlot = static_cast<size_t>(slot);
}

void StartControllers() {
  const int savedStderr = SilenceStderr();
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  RestoreStderr(savedStderr);
}

void HandleControllerEvent(const SDL_Event& event, const HandedFrame* shown) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Add(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN: {
      const int slot = SlotOf(event.cbutton.which);
      if (slot < 0) break;
      const KeyDownResult bound =
          BoundButton(slot, static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (bound.meaning == KeyDownMeaning::Key) {
        Queue(bound.key);
      } else if (bound.meaning != KeyDownMeaning::Nothing) {
        // Window keys go round Queue and its GameTakesKeys check, so that the button that pauses
        // the game can also end the pause.
        RunWindowKey(bound.meaning, shown);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
      const int slot = SlotOf(event.caxis.which);
      OpenController* open = Find(event.caxis.which);
      if (slot < 0 || open == nullptr) break;
      const int zone = StickZone(open->stickZone, event.caxis.value);
      // The key comes from the change of zone, so the old zone is replaced only afterwards. From
      // the centre, 20000 is zone 1 and sends the down key once; 10000 then stays 1 and 5000 is 0,
      // and neither sends a key. The zone moves on even when Queue drops the key.
      Queue(StickKey(slot, open->stickZone, zone));
      open->stickZone = zone;
      break;
    }
    default:
      break;
  }
}
