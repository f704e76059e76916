#pragma once
// The gyrel command line.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gyrel::app {

/// What the command line asked for.
struct Options {
  bool headless = false;
  /// Frames to run; unset runs until the game is closed.
  std::optional<long> frames;
  std::optional<uint32_t> seed;
  /// Game seconds per frame in headless runs.
  float frameTime = 1.0f / 60.0f;
  /// --frame-time given in a window: every frame steps frameTime whatever
  /// real time passed, so a run repeats frame for frame (a recording, a test).
  bool steadyFrameTime = false;
  std::string contentDir;
  std::string saveDir;
  /// A settings file read over the shipped one and the player's own.
  std::string settingsPath;
  std::string tracePath;
  /// With a trace: only these events are recorded (empty: every event).
  std::vector<std::string> traceEvents;
  /// Where --record-input writes the run's input as a script.
  std::string recordInputPath;
  /// Timed pointer and key events to feed (headless).
  std::string inputPath;
  /// Let the bot play.
  bool autoplay = false;
  /// How well the bot plays, above 0 up to 1 (its best: no reaction delay, no aim error).
  float autoplaySkill = 1.0f;
  /// Render the game's sound to this WAV file.
  std::string audioOut;
  /// Start on this level number, whatever the save holds.
  std::optional<int> startLevel;
  /// The game controller's test mode.
  bool testMode = false;
  /// Developer keys (F9: the ball to the end of the tower).
  bool debugKeys = false;
  /// Frames (1 is the first) to write as PNG files, in the order given.
  std::vector<std::pair<long, std::string>> screenshots;
  /// Who closes the ads: "watch", "skip", "none"; empty: the player in a
  /// window, "watch" headless.
  std::string ads;
  /// Check the content folder, print its faults and exit.
  bool validateContent = false;
  /// --show-progress was given; its file (empty: the player's own save).
  std::optional<std::string> showProgress;
};

/// The outcome of reading the command line.
struct ParseResult {
  Options options;
  /// Set when the program should exit at once with this code (help shown, or a bad option).
  std::optional<int> exitCode;
};

/// Reads argv; prints help or a one-line error itself.
ParseResult ParseOptions(int argc, char** argv);

/// Reads one --screenshot value "FRAME:PATH"; nothing with `error` set when bad.
std::optional<std::pair<long, std::string>> ParseScreenshot(const std::string& arg, std::string& error);

/// The content folder when none is given: the installed game's (share/gyrel/data
/// beside the program's bin/), else the repository's data/ for the build-tree program.
std::string DefaultContentDir(const char* argv0);

}  // namespace gyrel::app
