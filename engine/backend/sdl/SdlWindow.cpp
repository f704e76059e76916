#include "engine/backend/sdl/SdlWindow.h"

#include <string>
#include <string_view>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <spdlog/spdlog.h>

#include "engine/app/Application.h"

namespace engine {

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string* error) {
  // Touches are read as touches; SDL's copies of them as mouse events would
  // count every tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen: good for
  // pictures of a headless run, but a window nobody can see is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
  if (invisible && !settings.hidden) {
    if (error) *error = std::string("no display to show a window on (SDL's video driver is \"") + driver + "\")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // In the browser: OpenGL ES 3.0, which is WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height, flags);
  if (!w->_window) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->_context = SDL_GL_CreateContext(w->_window);
  if (!w->_context) {
    if (error) *error = std::string("no OpenGL 3.3 core (or WebGL 2) context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  w->_fullscreen = settings.fullscreen;
  // Vsync where the display offers it; where it does not (Xvfb), the run
  // loop paces the frames itself.
#ifdef __EMSCRIPTEN__
  // The browser paces the frames: each runs from its animation frame.
  w->_vsync = true;
#else
  w->_vsync = SDL_GL_SetSwapInterval(1) == 0;
#endif
  if (!w->_vsync) spdlog::info("[window] no vsync here ({}); the game paces itself", SDL_GetError());
#ifdef __EMSCRIPTEN__
  // The page opens addresses in a new tab, the game's own pages (in its
  // content folder) from the page's copies beside it.
  Application::SetHooks({[](const std::string& url) {
    return EM_ASM_INT({ return Module.openUrl ? Module.openUrl(UTF8ToString($0)) : 0; }, url.c_str()) != 0;
  }});
#else
  Application::SetHooks({[](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }});
#endif
  return w;
}

SdlWindow::~SdlWindow() {
  Application::SetHooks({});
  HoldOffScreenSaver(false);
  Rumble::Install(nullptr);
  _keysAndPads.ClosePads();
  _rumble.reset();
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(_window, &width, &height);
}

Vector3 SdlWindow::ToDrawable(int x, int y) const {
  // Window points to drawable pixels (they differ on high-DPI screens), with
  // the origin moved to the bottom left.
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(_window, &ww, &wh);
  SDL_GL_GetDrawableSize(_window, &dw, &dh);
  const float sx = static_cast<float>(dw) / static_cast<float>(ww > 0 ? ww : 1);
  const float sy = static_cast<float>(dh) / static_cast<float>(wh > 0 ? wh : 1);
  return {static_cast<float>(x) * sx, static_cast<float>(wh - y) * sy, 0};
}

Vector3 SdlWindow::FingerToDrawable(float x, float y) const {
  int dw = 1, dh = 1;
  SDL_GL_GetDrawableSize(_window, &dw, &dh);
  return {x * static_cast<float>(dw), (1 - y) * static_cast<float>(dh), 0};
}

void SdlWindow::Poll(WindowEvents& out) {
  out.Clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          out.repaint = true;
        }
        _keysAndPads.Read(e, out);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && _finger < 0) {
          _mouseHeld = true;
          PushPointer(PointerEvent::Kind::Press, ToDrawable(e.button.x, e.button.y), out);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && _finger < 0) {
          PushPointer(PointerEvent::Kind::Move, ToDrawable(e.motion.x, e.motion.y), out);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && _mouseHeld) {
          _mouseHeld = false;
          PushPointer(PointerEvent::Kind::Release, ToDrawable(e.button.x, e.button.y), out);
        }
        break;
      case SDL_FINGERDOWN:
        if (_finger < 0 && !_mouseHeld) {
          _finger = static_cast<long long>(e.tfinger.fingerId);
          PushPointer(PointerEvent::Kind::Press, FingerToDrawable(e.tfinger.x, e.tfinger.y), out);
        }
        break;
      case SDL_FINGERMOTION:
        if (static_cast<long long>(e.tfinger.fingerId) == _finger) {
          PushPointer(PointerEvent::Kind::Move, FingerToDrawable(e.tfinger.x, e.tfinger.y), out);
        }
        break;
      case SDL_FINGERUP:
        if (static_cast<long long>(e.tfinger.fingerId) == _finger) {
          _finger = -1;
          PushPointer(PointerEvent::Kind::Release, FingerToDrawable(e.tfinger.x, e.tfinger.y), out);
        }
        break;
      default:
        _keysAndPads.Read(e, out);
        break;
    }
  }
  // A press held when the window goes to the background ends there: its
  // release may never reach this window.
  if (out.pauseChanged && out.paused && (_mouseHeld || _finger >= 0)) {
    _mouseHeld = false;
    _finger = -1;
    PushPointer(PointerEvent::Kind::Release, _pointerAt, out);
  }
  if (out.WentDown(Key::F11)) ToggleFullscreen();
}

void SdlWindow::PushPointer(PointerEvent::Kind kind, const Vector3& at, WindowEvents& out) {
  _pointerAt = at;
  out.pointer.push_back({kind, at});
}

void SdlWindow::HoldOffScreenSaver(bool hold) {
  if (hold == _screenSaverHeldOff) return;
  _screenSaverHeldOff = hold;
  if (hold) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void SdlWindow::Swap() {
  SDL_GL_SwapWindow(_window);
  // Game pads are looked for once the first frame shows: opening them takes
  // milliseconds the first frame need not wait for.
  if (!_rumble) {
    _rumble = std::make_unique<SdlRumble>();
    Rumble::Install(_rumble.get());
  }
}

void SdlWindow::ToggleFullscreen() {
  _fullscreen = !_fullscreen;
  if (SDL_SetWindowFullscreen(_window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("[window] cannot switch fullscreen: {}", SDL_GetError());
    _fullscreen = !_fullscreen;
  }
}

}  // namespace engine
