/*
 * Drives the motors of one game pad through SDL. Each rumble request first makes sure a pad is
 * attached, reopening one if the last was unplugged, and answers false when there is none or SDL
 * refuses.
 */
#include "engine/backend/sdl/SdlRumble.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

SdlRumble::SdlRumble() {
  _ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!_ready) spdlog::info("[rumble] no game pads here: {}", SDL_GetError());
}

SdlRumble::~SdlRumble() {
  if (_pad) SDL_GameControllerClose(_pad);
  if (_ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlRumble::FindPad() {
  if (_pad && SDL_GameControllerGetAttached(_pad)) return true;
  if (_pad) {
    SDL_GameControllerClose(_pad);
    _pad = nullptr;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if ((_pad = SDL_GameControllerOpen(i)) != nullptr) {
      spdlog::info("[rumble] haptics play on {}", SDL_GameControllerName(_pad) ? SDL_GameControllerName(_pad) : "a game pad");
      _toldNoPad = false;
      return true;
    }
  }
  // Logged once per spell without a pad; opening one resets the flag, so a later loss is reported
  // again.
  if (!_toldNoPad) {
    spdlog::info("[rumble] no game pad connected: haptics are only recorded");
    _toldNoPad = true;
  }
  return false;
}

bool SdlRumble::Rumble(float low, float high, int milliseconds) {
  if (!_ready || !FindPad()) return false;
  // Strengths are clamped before scaling, so 1.5 gives 65535, while 0.5 gives 32767 by truncation.
  const auto strength = [](float s) { return static_cast<Uint16>(std::clamp(s, 0.0f, 1.0f) * 65535.0f); };
  return SDL_GameControllerRumble(_pad, strength(low), strength(high),
                                  static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

}  // namespace engine
