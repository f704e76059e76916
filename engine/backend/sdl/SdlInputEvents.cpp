/*
 * Translates SDL events into key changes and pause changes gathered in a WindowEvents. Read picks
 * out each event, maps it to a Key and passes it with a source number to the shared KeySources,
 * which reports a change only when a key's first source goes down or its last one lets go. Pad
 * records keep the open controller and the stick's last turn, while the minimised and focus flags
 * together decide whether the window is in the background.
 */
#include "engine/backend/sdl/SdlInputEvents.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {

// Sources of held keys: a keyboard key is its scancode (below 512); a pad's
// input is its instance id and the button, or the stick.
constexpr uint32_t kPadSources = 1u << 16;
constexpr uint32_t kStickSource = 0xff;
// Packs a pad's id above the low byte and the input into it: pad 2 with button 0 gives 65536 + 512
// + 0 = 66048, and IsSourceOfPad gets the 2 back by subtracting and shifting. Inputs must
// therefore stay below 256, and the stick's number must differ from every button's.
uint32_t PadSource(int32_t padId, uint32_t input) {
  return kPadSources + (static_cast<uint32_t>(padId) << 8) + input;
}
bool IsKeyboardSource(uint32_t source) { return source < kPadSources; }
bool IsSourceOfPad(uint32_t source, int32_t padId) {
  return !IsKeyboardSource(source) && ((source - kPadSources) >> 8) == static_cast<uint32_t>(padId);
}

// The stick turns past half way and lets go back inside a third of the way.
constexpr int kStickTurnsAt = 16384;
constexpr int kStickLetsGoAt = 10923;

}  // namespace

bool KeyForKeycode(int32_t keycode, Key& key) {
  switch (keycode) {
    case SDLK_ESCAPE: key = Key::Escape; return true;
    case SDLK_F3: key = Key::F3; return true;
    case SDLK_F9: key = Key::F9; return true;
    case SDLK_F11: key = Key::F11; return true;
    case SDLK_F12: key = Key::F12; return true;
    case SDLK_g: key = Key::G; return true;
    case SDLK_LEFT:
    case SDLK_a: key = Key::Left; return true;
    case SDLK_RIGHT:
    case SDLK_d: key = Key::Right; return true;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = Key::Confirm; return true;
    default: return false;
  }
}

bool KeyForPadButton(int button, Key& key) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = Key::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = Key::Right; return true;
    case SDL_CONTROLLER_BUTTON_A: key = Key::Confirm; return true;
    case SDL_CONTROLLER_BUTTON_START: key = Key::Escape; return true;
    default: return false;
  }
}

// Between the two thresholds the earlier turn decides: x = -12000 stays -1 if the stick was
// already turning left, but gives 0 if it was at rest or turning right.
int StickTurn(int16_t x, int before) {
  const int v = x;
  if (v <= -kStickTurnsAt) return -1;
  if (v >= kStickTurnsAt) return 1;
  if (before < 0 && v <= -kStickLetsGoAt) return -1;
  if (before > 0 && v >= kStickLetsGoAt) return 1;
  return 0;
}

SdlInputEvents::SdlInputEvents() { _pads.reserve(4); }

SdlInputEvents::~SdlInputEvents() { ClosePads(); }

// Clearing the list lets the destructor call this again without closing a controller twice.
void SdlInputEvents::ClosePads() {
  for (const Pad& p : _pads) {
    if (p.controller) SDL_GameControllerClose(p.controller);
  }
  _pads.clear();
}

SdlInputEvents::Pad* SdlInputEvents::FindPad(int32_t id) {
  for (Pad& p : _pads) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The reference points into _pads, so adding or erasing a pad can invalidate it; use it before
// either happens.
SdlInputEvents::Pad& SdlInputEvents::PadFor(int32_t id) {
  if (Pad* p = FindPad(id)) return *p;
  // A pad whose events come before (or without) its opening.
  _pads.push_back({id, nullptr, 0});
  return _pads.back();
}

void SdlInputEvents::OpenPad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    spdlog::info("[input] a game pad was plugged in but cannot be read: {}", SDL_GetError());
    return;
  }
  // The device index only serves to open the pad. Later events name it by instance id, so that is
  // what the record is stored under.
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  Pad& pad = PadFor(id);
  // SDL counts opens of the same controller, so this close gives back only the extra one and the
  // first stays usable.
  if (pad.controller) {  // reported twice: once at start-up and once as plugged in
    SDL_GameControllerClose(controller);
    return;
  }
  pad.controller = controller;
  const char* name = SDL_GameControllerName(controller);
  spdlog::info("[input] game pad {} plugged in", name ? name : "(unnamed)");
}

void SdlInputEvents::ClosePad(int32_t id, WindowEvents& out) {
  // The pad's held keys go up with it: a pad pulled out mid-turn stops the turn.
  _sources.ReleaseWhere([id](uint32_t s) { return IsSourceOfPad(s, id); }, out.keys);
  for (size_t i = 0; i < _pads.size(); ++i) {
    if (_pads[i].id != id) continue;
    if (_pads[i].controller) SDL_GameControllerClose(_pads[i].controller);
    _pads.erase(_pads.begin() + static_cast<std::ptrdiff_t>(i));
    spdlog::info("[input] game pad pulled out");
    return;
  }
}

// Both flags feed one state, so a pause change is reported only when the combined result flips.
// Losing the focus and then being minimised pauses once, and being restored without the focus does
// not resume.
void SdlInputEvents::SetBackground(bool minimised, bool focused, WindowEvents& out) {
  const bool was = background();
  _minimised = minimised;
  _focused = focused;
  // Keys held when the focus leaves are released elsewhere.
  if (!focused) _sources.ReleaseWhere(IsKeyboardSource, out.keys);
  if (background() != was) {
    out.pauseChanged = true;
    out.paused = background();
  }
}

bool SdlInputEvents::Read(const SDL_Event& e, WindowEvents& out) {
  Key key;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats are dropped here because a key let go on focus loss would otherwise count as
      // pressed anew. Keys the game does not read still return true, as handled.
      if (e.key.repeat || !KeyForKeycode(e.key.keysym.sym, key)) return true;
      // The scancode tells physical keys apart, so A and the left arrow hold Key::Left as two
      // separate sources.
      _sources.Set(static_cast<uint32_t>(e.key.keysym.scancode), key, e.type == SDL_KEYDOWN, out.keys);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // For this event "which" is a device index; for the removal below it is an instance id.
      OpenPad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(e.cdevice.which, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (KeyForPadButton(e.cbutton.button, key)) {
        _sources.Set(PadSource(e.cbutton.which, e.cbutton.button), key, e.type == SDL_CONTROLLERBUTTONDOWN, out.keys);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return true;
      Pad& pad = PadFor(e.caxis.which);
      const int turn = StickTurn(e.caxis.value, pad.stickTurn);
      // Axis events arrive for small movements too; only a changed turn goes further.
      if (turn == pad.stickTurn) return true;
      const uint32_t source = PadSource(pad.id, kStickSource);
      // The old direction is released before the new one is pressed. A stick thrown from left to
      // right in one event gives Left up, then Right down, so the stick never holds both.
      if (pad.stickTurn != 0) _sources.Set(source, pad.stickTurn < 0 ? Key::Left : Key::Right, false, out.keys);
      if (turn != 0) _sources.Set(source, turn < 0 ? Key::Left : Key::Right, true, out.keys);
      pad.stickTurn = turn;
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: SetBackground(_minimised, false, out); return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetBackground(_minimised, true, out); return true;
        case SDL_WINDOWEVENT_MINIMIZED: SetBackground(true, _focused, out); return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: SetBackground(false, _focused, out); return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace engine
