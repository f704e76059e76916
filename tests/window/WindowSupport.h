#pragma once
// What the window tests share: the gyrel program run as a child process under
// the test's X display, its screenshots read back as pictures, colours found
// in them by hue and brightness (the light and the fog change a piece's shade,
// never its hue much), the trace it wrote, and a copy of the content whose
// start tier carries one obstacle, so a distinctly coloured piece is always in
// sight near the top of the tower.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gyrel::window_test {

/// A temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return _path; }

 private:
  std::string _path;
};

/// A colour as 0–255 channels.
struct Rgb {
  float r = 0, g = 0, b = 0;
  /// "#rrggbb" as written in the content files.
  static Rgb FromHex(const std::string& hex);
};

/// How far a pixel may stray from a colour and still be taken for it.
struct Shade {
  /// The pixel's brightness as a multiple of the colour's.
  float minScale = 0.8f, maxScale = 1.25f;
  /// The largest angle (radians) between the pixel and the colour as RGB directions.
  float maxHueAngle = 0.1f;
};

/// Whether `pixel` is `colour` under some light.
bool Matches(const Rgb& pixel, const Rgb& colour, const Shade& shade);

/// A rectangle of pixels, [x0, x1) × [y0, y1), rows counted from the top.
struct Region {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The pixels of one colour in a region: how many, their centre and extent.
struct Blob {
  int count = 0;
  double cx = 0, cy = 0;
  int minX = 0, maxX = -1, minY = 0, maxY = -1;
};

struct ShownWindow;

/// A PNG screenshot, top row first.
class Picture {
 public:
  /// The picture at `path`; nothing when it cannot be read.
  static std::optional<Picture> Load(const std::string& path);
  /// What `window` shows now, read from the X server; nothing when it cannot be read.
  static std::optional<Picture> OfWindow(const ShownWindow& window);
  /// Writes the picture as a PNG; false when it cannot.
  bool Save(const std::string& path) const;
  /// The mean brightness (0–255) of the pixels in `region`.
  double MeanBrightness(const Region& region) const;
  int width() const { return _width; }
  int height() const { return _height; }
  Rgb At(int x, int y) const;
  Region All() const { return {0, 0, _width, _height}; }
  /// The pixels in `region` taken for `colour`.
  Blob Find(const Rgb& colour, const Shade& shade, const Region& region) const;

 private:
  int _width = 0, _height = 0;
  std::vector<unsigned char> _rgb;
};

/// Where the top tier lies on screen: the nearest tier is the widest ellipse
/// of wall colour, and its widest row is the row of the tower's axis.
struct TowerTop {
  int axisRow = 0;
  int left = 0, right = 0;
  /// The highest row of wall colour above the axis row.
  int top = 0;
};
/// The top tier of the tower, found by its wall colour; nothing when no row
/// holds any.
std::optional<TowerTop> FindTowerTop(const Picture& picture, const Rgb& wall);

/// The way a run of the program ended.
struct RunResult {
  /// The exit code; −1 when it died by a signal or was stopped for taking too long.
  int exitCode = -1;
  bool timedOut = false;
  /// What it wrote to stdout and stderr.
  std::string log;
};

/// The gyrel program started as a child process, its output kept in a file.
class GyrelProcess {
 public:
  /// Starts gyrel with `args`, writing its output to `logPath`.
  GyrelProcess(const std::vector<std::string>& args, std::string logPath);
  /// Stops the program if it still runs.
  ~GyrelProcess();
  GyrelProcess(const GyrelProcess&) = delete;
  GyrelProcess& operator=(const GyrelProcess&) = delete;

  pid_t pid() const { return _pid; }
  /// Whether it has ended (and reaps it when it has).
  bool Ended();
  /// Waits up to `seconds` for the end; a program still running then is killed.
  RunResult Wait(double seconds);

 private:
  pid_t _pid = -1;
  std::string _logPath;
  std::optional<int> _status;
};

/// Runs gyrel with `args` to its end (killed after `seconds`).
RunResult RunGyrel(const std::vector<std::string>& args, const std::string& logPath, double seconds = 40);

/// A top-level window on the test's X display.
struct ShownWindow {
  unsigned long id = 0;
  int width = 0, height = 0;
};
/// The viewable window that process `pid` opened; nothing when it has none.
/// `seen` (if given) lists the top-level windows looked at.
std::optional<ShownWindow> FindWindowOf(pid_t pid, std::string* seen = nullptr);
/// Whether the window shows anything but black (a frame was presented).
bool ShowsPicture(const ShownWindow& window);
/// Asks the window to close, as a window manager's close button does.
bool AskToClose(const ShownWindow& window);
/// Gives `window` the keyboard focus, as a click on it under a window manager does.
bool GiveFocus(const ShownWindow& window);

/// A small window of the test's own that takes the keyboard focus while it
/// lives, as switching to another program does.
class FocusThief {
 public:
  FocusThief();
  ~FocusThief();
  FocusThief(const FocusThief&) = delete;
  FocusThief& operator=(const FocusThief&) = delete;
  bool ok() const { return _window != 0; }

 private:
  unsigned long _window = 0;
};

/// The trace's events named `event` (all events when empty).
std::vector<nlohmann::json> ReadTrace(const std::string& path, const std::string& event = "");

/// A copy of the repository's content whose only start tier has one
/// obstacle on the near side of the ball, beside the wall the ball lands on.
/// Level 1's other tiers have no obstacles, so that one is the only piece
/// of obstacle colour on screen.
class MarkedContent {
 public:
  /// The obstacle's place on the start tier, in degrees.
  static constexpr int kObstacleFrom = 200, kObstacleSweep = 30;
  MarkedContent();
  const std::string& dir() const { return _dir; }
  /// The content's themes.json entry named `name`.
  nlohmann::json Theme(const std::string& name) const;
  /// The content's skins.json entry named `name`.
  nlohmann::json Skin(const std::string& name) const;

 private:
  TempDir _root;
  std::string _dir;
};

}  // namespace gyrel::window_test
