#pragma once
// What the player did this frame: the primary pointer (first touch or left
// mouse button) and the keys. The window backend and headless input scripts
// both feed it once a frame, before anything reads it.
//
// A thumb can be quicker than a frame: every press and release of a frame is
// kept, in order, with the place it happened (pointerEdges). The UI sees the
// pointer first: a press it takes (on a button) is hidden from the game until
// it is released, so pressing a control never also turns the tower. The mark
// belongs to that one press: a new press in the same frame starts unmarked.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Keys the game reads. Each stands for every input that does the same, so
/// the game reads one key whatever the player uses:
///   Left, Right - turn the tower (arrow keys, A and D, a pad's d-pad or stick);
///   Confirm     - the screen's main control (Space, Enter, a pad's south button);
///   Escape      - pause and go back (Escape, a pad's start button).
enum class Key : uint8_t { Escape, F3, F9, F11, F12, G, Left, Right, Confirm, Count };

/// One press or release of the primary pointer.
struct PointerEdge {
  enum class Kind : uint8_t { Press, Release };
  Kind kind = Kind::Press;
  /// Where it happened, in drawable pixels (origin at the bottom left).
  Vector3 position{0};
  /// The press it belongs to is the UI's.
  bool claimed = false;
};

/// Pointer and key state of the current frame.
class Input {
 public:
  Input() { _edges.reserve(kExpectedEdges); }

  // --- The game's view: presses the UI did not take --------------------------
  /// A press the UI did not take went down this frame.
  bool GetPointerDown() const { return Any(PointerEdge::Kind::Press, false); }
  /// The primary pointer is held (a press the UI did not take).
  bool GetPointer() const { return _held && !_heldClaimed; }
  /// A press the UI did not take was released this frame.
  bool GetPointerUp() const { return Any(PointerEdge::Kind::Release, false); }
  /// Pointer position in drawable pixels, origin at the bottom left.
  const Vector3& pointerPosition() const { return _position; }
  /// Every press and release of this frame in the order they happened, each
  /// marked when the UI took its press.
  std::span<const PointerEdge> pointerEdges() const { return _edges; }

  // --- The UI's view: every press, whoever takes it ----------------------------
  bool pointerWentDown() const { return Any(PointerEdge::Kind::Press, true); }
  bool pointerHeld() const { return _held; }
  bool pointerWentUp() const { return Any(PointerEdge::Kind::Release, true); }
  /// The UI takes the press of edge `index`: the game sees neither it nor its
  /// release, nor the pointer held in between.
  void ClaimPress(size_t index);
  /// The press held now is the UI's.
  bool pointerClaimed() const { return _held && _heldClaimed; }
  /// The drawable the pointer moves on, in pixels (540 × 960 until a window says).
  int screenWidth() const { return _screenWidth; }
  int screenHeight() const { return _screenHeight; }
  void SetScreenSize(int width, int height) { _screenWidth = width; _screenHeight = height; }
  /// Desktop window pixels per pointer pixel for turning the tower: 1 in a
  /// desktop window; in the browser, the desktop window's width over the
  /// screen's, so a drag across a phone's screen turns the tower as far as one
  /// across the desktop window, whatever the phone's pixel count.
  float dragScale() const { return _dragScale; }
  void SetDragScale(float scale) { _dragScale = scale; }

  // --- Keys ------------------------------------------------------------------
  /// The key went down this frame.
  bool GetKeyDown(Key k) const { return _keysDown[Index(k)]; }
  /// The key is held now (after this frame's presses and releases).
  bool GetKey(Key k) const { return _keysHeld[Index(k)]; }
  /// The key was let go this frame.
  bool GetKeyUp(Key k) const { return _keysUp[Index(k)]; }

  // --- Fed by the backend ----------------------------------------------------
  /// Clears the per-frame edges; the held state and position carry over.
  void BeginFrame() {
    _edges.clear();
    _keysDown.fill(false);
    _keysUp.fill(false);
  }
  /// The pointer goes down (a press while one is held only moves it).
  void PointerPress(const Vector3& p);
  /// The held or hovering pointer moves.
  void PointerMove(const Vector3& p) { _position = p; }
  /// The pointer goes up (nothing when none is held).
  void PointerRelease(const Vector3& p);
  /// The key goes down and stays held until KeyRelease.
  void KeyHold(Key k) {
    if (!_keysHeld[Index(k)]) _keysDown[Index(k)] = true;
    _keysHeld[Index(k)] = true;
  }
  /// The held key is let go.
  void KeyRelease(Key k) {
    if (_keysHeld[Index(k)]) _keysUp[Index(k)] = true;
    _keysHeld[Index(k)] = false;
  }
  /// A tap: the key goes down and up again within this frame.
  void KeyPress(Key k) {
    KeyHold(k);
    KeyRelease(k);
  }

 private:
  // More edges than this in one frame (four taps in 16 ms) only grow the list.
  static constexpr size_t kExpectedEdges = 8;
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  bool Any(PointerEdge::Kind kind, bool claimedToo) const {
    for (const PointerEdge& e : _edges) {
      if (e.kind == kind && (claimedToo || !e.claimed)) return true;
    }
    return false;
  }

  std::vector<PointerEdge> _edges;
  bool _held = false;
  // The UI took the press held now.
  bool _heldClaimed = false;
  int _screenWidth = 540, _screenHeight = 960;
  float _dragScale = 1.0f;
  Vector3 _position{0};
  std::array<bool, static_cast<size_t>(Key::Count)> _keysDown{}, _keysHeld{}, _keysUp{};
};

inline void Input::PointerPress(const Vector3& p) {
  _position = p;
  if (_held) return;
  _held = true;
  _heldClaimed = false;
  _edges.push_back({PointerEdge::Kind::Press, p, false});
}

inline void Input::PointerRelease(const Vector3& p) {
  _position = p;
  if (!_held) return;
  _held = false;
  _edges.push_back({PointerEdge::Kind::Release, p, _heldClaimed});
  _heldClaimed = false;
}

inline void Input::ClaimPress(size_t index) {
  if (index >= _edges.size() || _edges[index].kind != PointerEdge::Kind::Press) return;
  _edges[index].claimed = true;
  for (size_t i = index + 1; i < _edges.size(); ++i) {
    if (_edges[i].kind == PointerEdge::Kind::Release) {
      _edges[i].claimed = true;
      return;
    }
  }
  // Not released yet: the press held now is the UI's.
  _heldClaimed = true;
}

}  // namespace engine
