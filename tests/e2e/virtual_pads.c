/* Preloaded into the real game by the controller test (LD_PRELOAD): when the game starts
 * SDL's game controllers, two of SDL's own virtual controllers are plugged in, the first
 * before the second, and a thread of this library works their buttons and sticks as the
 * lines appended to the file VIRTUAL_PADS_FILE say:
 *   PAD b BUTTON STATE   a button (SDL_GameControllerButton number) down (1) or up (0)
 *   PAD a AXIS VALUE     an axis (SDL_GameControllerAxis number) to -32768..32767
 * PAD is 0 or 1. The game itself is not changed in any way. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { padCount = 2 };
static SDL_Joystick* pads[padCount];

static void* WorkPads(void* unused) {
  (void)unused;
  const char* path = getenv("VIRTUAL_PADS_FILE");
  long done = 0;
  for (;;) {
    usleep(10000);
    FILE* file = path != NULL ? fopen(path, "r") : NULL;
    if (file == NULL) continue;
    if (fseek(file, done, SEEK_SET) == 0) {
      char line[128];
      while (fgets(line, sizeof line, file) != NULL && strchr(line, '\n') != NULL) {
        done += (long)strlen(line);
        int pad = 0, number = 0, value = 0;
        char kind = 0;
        if (sscanf(line, "%d %c %d %d", &pad, &kind, &number, &value) != 4) continue;
        if (pad < 0 || pad >= padCount || pads[pad] == NULL) continue;
        if (kind == 'b') SDL_JoystickSetVirtualButton(pads[pad], number, (Uint8)value);
        if (kind == 'a') SDL_JoystickSetVirtualAxis(pads[pad], number, (Sint16)value);
      }
    }
    fclose(file);
  }
  return NULL;
}

int SDL_InitSubSystem(Uint32 flags) {
  static int (*real)(Uint32) = NULL;
  static int plugged = 0;
  if (real == NULL) real = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
  const int result = real(flags);
  if (result != 0 || (flags & SDL_INIT_GAMECONTROLLER) == 0 || plugged) return result;
  plugged = 1;
  for (int pad = 0; pad < padCount; ++pad) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = pad == 0 ? "virtual pad one" : "virtual pad two";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) pads[pad] = SDL_JoystickOpen(index);
  }
  pthread_t thread;
  pthread_create(&thread, NULL, WorkPads, NULL);
  pthread_detach(thread);
  return result;
}
