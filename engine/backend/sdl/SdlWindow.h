#pragma once
// The game's desktop window: SDL2 with an OpenGL 3.3 core context, resizable
// and high-DPI aware, portrait 540 × 960 by default, fullscreen on F11. It
// turns SDL's events into WindowEvents (left mouse button or first finger as
// the primary pointer, in drawable pixels; keys, game pads and the focus
// through SdlInputEvents), installs the URL hook, holds the screensaver off
// when asked, and says whether vsync could be had so the run loop knows
// whether to pace itself.
// A hidden window serves runs that only take screenshots.

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlInputEvents.h"
#include "engine/backend/sdl/SdlRumble.h"
#include "engine/backend/sdl/WindowEvents.h"

struct SDL_Window;

namespace engine {

/// How to open the window.
struct WindowSettings {
  std::string title = "Gyrel";
  int width = 540;
  int height = 960;
  /// Never shown (screenshots without a screen).
  bool hidden = false;
  bool fullscreen = false;
};

/// An SDL window with a current GL context.
class SdlWindow {
 public:
  /// Opens the window and its context; null with `error` set when there is
  /// no display or no GL 3.3.
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string* error);
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  /// Collects the events since the last poll into `out` (cleared first).
  /// F11 also switches fullscreen here.
  void Poll(WindowEvents& out);
  /// Shows the frame drawn (waits for vsync when it is on).
  void Swap();
  /// The drawable size in pixels.
  void DrawableSize(int& width, int& height) const;
  /// Whether swapping waits for the display (else the run loop paces).
  bool vsync() const { return _vsync; }
  /// Switches between a window and the desktop's full screen.
  void ToggleFullscreen();
  /// Keeps the screensaver (and the screen's sleep) away while `hold` is set.
  void HoldOffScreenSaver(bool hold);

 private:
  SdlWindow() = default;
  Vector3 ToDrawable(int x, int y) const;
  Vector3 FingerToDrawable(float x, float y) const;
  void PushPointer(PointerEvent::Kind kind, const Vector3& at, WindowEvents& out);

  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  bool _vsync = false;
  bool _fullscreen = false;
  long long _finger = -1;  // the touch that is the primary pointer, or −1
  bool _mouseHeld = false;
  Vector3 _pointerAt{0};  // where the pointer was last seen
  bool _screenSaverHeldOff = false;
  SdlInputEvents _keysAndPads;
  // The pad's rumble, installed as the engine's rumble while the window is open.
  std::unique_ptr<SdlRumble> _rumble;
};

}  // namespace engine
