#pragma once
// Timed pointer and key events for headless runs, one a line:
//
//   # a comment
//   60 press 270 480      at frame 60 the pointer goes down at x 270, y 480
//   61 move 300 480       it moves (while held)
//   90 release 300 480    it goes up
//   120 key escape        a key is tapped: down and up in this frame
//   130 keydown left      a key goes down and stays held...
//   190 keyup left        ...until it is let go
//
// Keys: escape, f3, f9, f11, f12, g; left or a and right or d turn the
// tower; space or enter press the screen's main control.
// Frames count from 1; lines must be in frame order. Coordinates, frames,
// line lengths and the file's size have bounds (docs/input.md), so that no
// script can turn the tower by an endless angle or fill the memory.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace gyrel::app {

/// A parsed input script.
class InputScript {
 public:
  struct Event {
    long frame = 0;
    enum class Kind { Press, Move, Release, Key, KeyDown, KeyUp } kind = Kind::Press;
    engine::Vector3 position{0};
    engine::Key key = engine::Key::Escape;
  };

  /// The largest script read, in bytes; a bigger file is refused unread.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
  /// The longest line, in bytes.
  static constexpr std::size_t kMaxLineBytes = 1024;
  /// The farthest a pointer position may lie from the screen's origin, in pixels.
  static constexpr int kMaxPixels = 100000;

  /// Reads a script; on a malformed line sets `error` to "file:line: what" and returns nothing.
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  /// Parses a script's text (tests).
  static std::optional<InputScript> Parse(const std::string& text, const std::string& name,
                                          std::string& error);

  /// Feeds the events of `frame` to `input`.
  void Feed(long frame, engine::Input& input);
  const std::vector<Event>& events() const { return _events; }

 private:
  std::vector<Event> _events;
  size_t _next = 0;
};

/// Writes what a run's thumb and keys did, frame by frame, as an input script
/// that plays the run again (`--record-input`): a bot's run can then be
/// replayed with a pause, a mute or a quit put in by hand.
class InputRecording {
 public:
  /// Opens (truncates) `path`; false with `error` set when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  /// Writes this frame's presses, releases, moves while held and key changes.
  void Record(long frame, const engine::Input& input);

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> _file{nullptr, &std::fclose};
  engine::Vector3 _last{0};
  bool _held = false;
};

}  // namespace gyrel::app
