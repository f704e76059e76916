#pragma once
// The scene's active screen rectangles: the UI elements that can be drawn
// and pressed. A scene service; rectangles join it as they are switched on
// and leave it as they are switched off, so drawing the HUD touches only what
// is shown.

#include <vector>

namespace engine {

class ScreenRect;

/// Active screen rectangles of one scene.
class ScreenRectList {
 public:
  /// Adds a screen rectangle (one already in the list stays once).
  void Add(ScreenRect& r);
  /// Removes a screen rectangle (no-op when it is not in the list).
  void Remove(ScreenRect& r);

  /// The active screen rectangles, in no particular order.
  const std::vector<ScreenRect*>& screenRects() const { return _rects; }

 private:
  std::vector<ScreenRect*> _rects;
};

}  // namespace engine
