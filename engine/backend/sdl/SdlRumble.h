#pragma once
// The rumble of the first game pad SDL finds. The pad is looked for when a
// rumble is asked for, so one plugged in during play is used at once and one
// pulled out is let go.

#include "engine/input/Rumble.h"

struct _SDL_GameController;

namespace engine {

/// SDL's game-controller rumble behind the engine's rumble motor.
class SdlRumble final : public RumbleMotor {
 public:
  SdlRumble();
  SdlRumble(const SdlRumble&) = delete;
  SdlRumble& operator=(const SdlRumble&) = delete;
  ~SdlRumble() override;

  bool Rumble(float low, float high, int milliseconds) override;

 private:
  bool FindPad();

  _SDL_GameController* _pad = nullptr;
  bool _ready = false;
  bool _toldNoPad = false;
};

}  // namespace engine
