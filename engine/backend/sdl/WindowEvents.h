#pragma once
// What the window reported since the last poll, in the order it happened:
// primary-pointer presses, moves and releases (drawable pixels, origin at
// the bottom left), the keys the game reads going down and up, the window
// going to the background (minimised or out of focus) and back, and a
// request to close. Kept free of SDL so the run loop can read it.

#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

/// One change of the primary pointer.
struct PointerEvent {
  enum class Kind { Press, Move, Release };
  Kind kind = Kind::Move;
  Vector3 position{0};
};

/// A key the game reads went down or up.
struct KeyEvent {
  Key key = Key::Escape;
  bool down = true;
};

/// The events of one poll.
struct WindowEvents {
  std::vector<PointerEvent> pointer;
  std::vector<KeyEvent> keys;
  /// The window was closed (or the system asked the program to quit).
  bool quit = false;
  /// The window went to the background (minimised, or another window took
  /// the focus: `paused` true) or came back (false) during the poll.
  bool pauseChanged = false;
  bool paused = false;
  /// The window's picture was lost or changed size (uncovered, resized,
  /// shown again): the next frame must be drawn whole.
  bool repaint = false;

  void Clear() {
    pointer.clear();
    keys.clear();
    quit = pauseChanged = repaint = false;
  }
  /// Whether `key` went down during the poll.
  bool WentDown(Key key) const {
    for (const KeyEvent& e : keys) {
      if (e.key == key && e.down) return true;
    }
    return false;
  }
  /// Hands the pointer changes and keys to `input`, in order.
  void FeedTo(Input& input) const {
    for (const PointerEvent& e : pointer) {
      switch (e.kind) {
        case PointerEvent::Kind::Press: input.PointerPress(e.position); break;
        case PointerEvent::Kind::Move: input.PointerMove(e.position); break;
        case PointerEvent::Kind::Release: input.PointerRelease(e.position); break;
      }
    }
    for (const KeyEvent& e : keys) {
      if (e.down) {
        input.KeyHold(e.key);
      } else {
        input.KeyRelease(e.key);
      }
    }
  }
};

}  // namespace engine
