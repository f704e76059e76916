#pragma once
// What the player did this frame: the primary pointer (first touch or left
// mouse button) and key presses. The window backend and headless input
// scripts both feed it once a frame, before anything reads it.

#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// Keys the game reads.
enum class Key : uint8_t { Escape, F3, F9, F11, F12, G, Count };

/// Pointer and key state of the current frame.
class Input {
 public:
  /// The primary pointer went down this frame.
  bool GetPointerDown() const { return _down; }
  /// The primary pointer is held.
  bool GetPointer() const { return _held; }
  /// The primary pointer was released this frame.
  bool GetPointerUp() const { return _up; }
  /// Pointer position in drawable pixels, origin at the bottom left.
  const Vector3& pointerPosition() const { return _position; }
  /// The key went down this frame.
  bool GetKeyDown(Key k) const { return _keysDown[static_cast<size_t>(k)]; }

  // --- Fed by the backend ----------------------------------------------------
  /// Clears the per-frame edges; the held state and position carry over.
  void BeginFrame() {
    _down = _up = false;
    _keysDown.fill(false);
  }
  void PointerPress(const Vector3& p) { _down = !_held; _held = true; _position = p; }
  void PointerMove(const Vector3& p) { _position = p; }
  void PointerRelease(const Vector3& p) { if (_held) _up = true; _held = false; _position = p; }
  void KeyPress(Key k) { _keysDown[static_cast<size_t>(k)] = true; }

 private:
  bool _down = false, _held = false, _up = false;
  Vector3 _position{0};
  std::array<bool, static_cast<size_t>(Key::Count)> _keysDown{};
};

}  // namespace engine
