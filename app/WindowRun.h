#pragma once
// The game in a window: each frame polls the window, runs the game's frame
// with the window's pointer and keys, draws the scene and the HUD (frame
// step 8), writes the screenshots due, swaps and paces the frames. With
// `headless` the window stays hidden, the frame time stays fixed and nothing
// waits, so screenshots of exact frames can be made without a screen (under
// Xvfb with Mesa's software renderer).

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/IconAtlas.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderList.h"

namespace engine {
class Input;
class Scene;
}

namespace gyrel::app {

class GameSession;

/// How a window run goes.
struct WindowRunSettings {
  /// Hidden window, fixed frame time, no pacing.
  bool headless = false;
  /// A shown window whose frames step the session's fixed frame time instead
  /// of the real time between them.
  bool steadyFrameTime = false;
  /// Frames (1 is the first) to write as PNG files.
  std::vector<std::pair<long, std::string>> screenshots;
  /// Where F12 writes its captures (the save folder).
  std::string captureFolder;
  int width = 540;
  int height = 960;
  /// Where linked shader programs are kept between runs; empty: nowhere.
  std::string programFolder;
  /// Each frame's drawing is handed to GL at the start of the next frame,
  /// before its game step, so the GPU draws it while the CPU runs that step
  /// (the page's frames: the browser waits for the GPU before it shows the
  /// canvas). The screen shows a frame one frame later; the first frame and
  /// the frames pictures are taken of are drawn at once.
  bool drawAtNextFrame = false;
};

/// What a drawn scene needs besides the window: the shared materials, the
/// list of what to draw and the UI's pictures. None of it touches GL, so a
/// session can be built and loaded with them on another thread while the
/// window and its context open.
struct SceneDrawing {
  engine::MaterialLibrary materials;
  engine::RenderList renderList;
  std::unique_ptr<engine::IconAtlas> icons;
  /// Paints the pictures (the first time) and makes the three services of
  /// `scene`; before the scene loads, so the game can add its skins'
  /// pictures and its renderers find their list.
  void ProvideTo(engine::Scene& scene);
  /// Takes the services back from a scene that outlives them.
  void WithdrawFrom(engine::Scene& scene);
};

/// A window (or hidden window) that draws a game session.
class WindowRun {
 public:
  /// Opens the window and the renderer. Null with `error` set when no
  /// window or GL 3.3 context can be had. Nothing is drawn until Attach.
  static std::unique_ptr<WindowRun> Open(WindowRunSettings settings, std::string* error);
  /// Opens the window and attaches it to `session`, whose scene gets a new
  /// SceneDrawing; call before the session loads.
  static std::unique_ptr<WindowRun> Open(GameSession& session, WindowRunSettings settings,
                                         std::string* error);
  /// Draws `session` from now on with what `drawing` gave its scene (see
  /// SceneDrawing::ProvideTo); the window keeps `drawing` and takes the
  /// services back when it closes.
  void Attach(GameSession& session, std::unique_ptr<SceneDrawing> drawing);
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;
  ~WindowRun();

  /// Shows the boot splash (scene 0) in a visible window: the game's sky
  /// colour, presented before the game's first frame, whose pipelines take
  /// the driver tens of milliseconds to prepare. No game frame runs, so
  /// frame numbers, screenshots and the trace are those of a run without it.
  void ShowSplash();
  /// Runs one frame; `feed` adds scripted or bot input after the window's.
  /// False once the window was closed (the caller runs the quit steps).
  bool Frame(const std::function<void(engine::Input&)>& feed);
  /// Frames drawn so far; a frame that would look as the one on screen is
  /// not drawn again (nor swapped), so a still screen costs no drawing.
  long framesDrawn() const;
  /// Whether the last Frame drew (false: the screen stayed as it was); a
  /// drawing handed over by DrawPrepared counts for the Frame after it.
  bool lastFrameDrawn() const;
  /// With drawAtNextFrame: hands the frame prepared by the last Frame to GL
  /// now, between frames (the page calls it once the browser has shown its
  /// frame, so the GPU draws it while the next one runs whole); otherwise
  /// the next Frame does it at its start. Does nothing when none waits.
  void DrawPrepared();
  /// Writes a line to `err` for each screenshot that failed or whose frame
  /// never came; returns how many.
  int ReportScreenshots(std::ostream& err) const;

  struct Impl;

 private:
  explicit WindowRun(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace gyrel::app
