#pragma once
// SDL's keyboard, game-pad and window-focus events as the game's keys and
// the window's trips to the background. The pointer stays with the window,
// which knows its own pixels.
//
// Keys: the arrows and A/D turn (Key::Left, Key::Right), Space and Enter
// confirm, Escape pauses, F3/F9/F11/F12/G are the developer's keys.
// Pads: every game controller SDL reports is opened when it is plugged in
// and let go when it is pulled out (its held keys go up with it); no pad at
// all is no error. The d-pad and the left stick turn, the south button
// confirms, the start button pauses.
// Background: minimised, or another window has the focus. Keyboard keys
// held when the focus goes are let go, since their releases go elsewhere.

#include <cstdint>
#include <vector>

#include "engine/backend/sdl/KeySources.h"
#include "engine/backend/sdl/WindowEvents.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

/// The key a keyboard key (an SDL keycode) stands for; false for keys the game does not read.
bool KeyForKeycode(int32_t keycode, Key& key);
/// The key a pad button (an SDL game-controller button) stands for.
bool KeyForPadButton(int button, Key& key);
/// The turn a stick's x axis holds (−1 left, 0 none, +1 right), given the
/// turn it held before: past half way it turns, and it lets go only back
/// inside a third of the way, so a stick resting near the edge does not
/// flicker between turning and not.
int StickTurn(int16_t x, int before);

/// Keyboard, pads and focus, read event by event.
class SdlInputEvents {
 public:
  SdlInputEvents();
  SdlInputEvents(const SdlInputEvents&) = delete;
  SdlInputEvents& operator=(const SdlInputEvents&) = delete;
  /// Closes the pads it opened.
  ~SdlInputEvents();
  /// Closes the pads now (before SDL's game-controller part shuts down).
  void ClosePads();

  /// Reads `e` into `out`; false when it is none of the events read here.
  bool Read(const SDL_Event& e, WindowEvents& out);
  /// Minimised or out of focus.
  bool background() const { return _minimised || !_focused; }
  /// How many pads are known (plugged in, or heard from).
  size_t padCount() const { return _pads.size(); }

 private:
  struct Pad {
    int32_t id;  // SDL's joystick instance id
    _SDL_GameController* controller;
    int stickTurn;
  };
  void OpenPad(int deviceIndex);
  void ClosePad(int32_t id, WindowEvents& out);
  Pad* FindPad(int32_t id);
  Pad& PadFor(int32_t id);
  void SetBackground(bool minimised, bool focused, WindowEvents& out);

  KeySources _sources;
  std::vector<Pad> _pads;
  bool _minimised = false;
  bool _focused = true;
};

}  // namespace engine
