#pragma once
// What the player did this frame: the primary pointer (first touch or left
// mouse button) and key presses. The window backend and headless input
// scripts both feed it once a frame, before anything reads it. The UI sees
// the pointer first: a press it takes (on a button) is hidden from the game
// until it is released, so pressing a control never also turns the tower.

#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// Keys the game reads.
enum class Key : uint8_t { Escape, F3, F9, F11, F12, G, Confirm /* Space or Enter */, Count };

/// Pointer and key state of the current frame.
class Input {
 public:
  /// The primary pointer went down this frame (not on the UI).
  bool GetPointerDown() const { return _down && !_claimed; }
  /// The primary pointer is held (a press the UI did not take).
  bool GetPointer() const { return _held && !_claimed; }
  /// The primary pointer was released this frame (a press the UI did not take).
  bool GetPointerUp() const { return _up && !_claimed; }
  /// Pointer position in drawable pixels, origin at the bottom left.
  const Vector3& pointerPosition() const { return _position; }

  // --- The UI's view: every press, whoever takes it ----------------------------
  bool pointerWentDown() const { return _down; }
  bool pointerHeld() const { return _held; }
  bool pointerWentUp() const { return _up; }
  /// The UI takes the current press: the game sees no pointer until it ends.
  void ClaimPointer() { _claimed = true; }
  bool pointerClaimed() const { return _claimed; }
  /// The drawable the pointer moves on, in pixels (540 × 960 until a window says).
  int screenWidth() const { return _screenWidth; }
  int screenHeight() const { return _screenHeight; }
  void SetScreenSize(int width, int height) { _screenWidth = width; _screenHeight = height; }
  /// The key went down this frame.
  bool GetKeyDown(Key k) const { return _keysDown[static_cast<size_t>(k)]; }

  // --- Fed by the backend ----------------------------------------------------
  /// Clears the per-frame edges; the held state and position carry over.
  void BeginFrame() {
    // A press the UI took ends with the frame it was released in.
    if (!_held) _claimed = false;
    _down = _up = false;
    _keysDown.fill(false);
  }
  void PointerPress(const Vector3& p) { _down = !_held; _held = true; _position = p; }
  void PointerMove(const Vector3& p) { _position = p; }
  void PointerRelease(const Vector3& p) { if (_held) _up = true; _held = false; _position = p; }
  void KeyPress(Key k) { _keysDown[static_cast<size_t>(k)] = true; }

 private:
  bool _down = false, _held = false, _up = false, _claimed = false;
  int _screenWidth = 540, _screenHeight = 960;
  Vector3 _position{0};
  std::array<bool, static_cast<size_t>(Key::Count)> _keysDown{};
};

}  // namespace engine
