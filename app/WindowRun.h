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

namespace engine {
class Input;
}

namespace gyrel::app {

class GameSession;

/// How a window run goes.
struct WindowRunSettings {
  /// Hidden window, fixed frame time, no pacing.
  bool headless = false;
  /// Frames (1 is the first) to write as PNG files.
  std::vector<std::pair<long, std::string>> screenshots;
  /// Where F12 writes its captures (the save folder).
  std::string captureFolder;
  int width = 540;
  int height = 960;
};

/// A window (or hidden window) that draws a game session.
class WindowRun {
 public:
  /// Opens the window and the renderer and attaches them to `session`'s
  /// scene; call before the session loads. Null with `error` set when no
  /// window or GL 3.3 context can be had.
  static std::unique_ptr<WindowRun> Open(GameSession& session, WindowRunSettings settings,
                                         std::string* error);
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;
  ~WindowRun();

  /// Runs one frame; `feed` adds scripted or bot input after the window's.
  /// False once the window was closed (the caller runs the quit steps).
  bool Frame(const std::function<void(engine::Input&)>& feed);
  /// Writes a line to `err` for each screenshot that failed or whose frame
  /// never came; returns how many.
  int ReportScreenshots(std::ostream& err) const;

  struct Impl;

 private:
  explicit WindowRun(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace gyrel::app
