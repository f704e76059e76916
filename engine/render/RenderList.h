#pragma once
// The scene's things to draw: the active renderers and HUD rectangles. A
// scene service; components join and leave it as they are switched on and
// off, so drawing a frame touches only what is shown.

#include <vector>

namespace engine {

class Renderer;
class ScreenRect;

/// Active renderers and screen rectangles of one scene.
class RenderList {
 public:
  /// Adds a renderer (a renderer already in the list stays once).
  void Add(Renderer& r);
  /// Removes a renderer (no-op when it is not in the list).
  void Remove(Renderer& r);
  /// Adds a screen rectangle.
  void Add(ScreenRect& r);
  /// Removes a screen rectangle.
  void Remove(ScreenRect& r);

  /// The active renderers, in no particular order.
  const std::vector<Renderer*>& renderers() const { return _renderers; }
  /// The active screen rectangles, in no particular order.
  const std::vector<ScreenRect*>& screenRects() const { return _rects; }

 private:
  template <class T>
  static void AddTo(std::vector<T*>& list, T& item);
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T& item);

  std::vector<Renderer*> _renderers;
  std::vector<ScreenRect*> _rects;
};

}  // namespace engine
