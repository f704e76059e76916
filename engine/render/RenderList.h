#pragma once
// The scene's things to draw: the active renderers and HUD rectangles. A
// scene service; components join and leave it as they are switched on and
// off, so drawing a frame touches only what is shown. The rectangles are the
// UI's own list: a scene registers this list as its ScreenRectList too.

#include <vector>

#include "engine/ui/ScreenRectList.h"

namespace engine {

class Renderer;

/// Active renderers and screen rectangles of one scene.
class RenderList : public ScreenRectList {
 public:
  using ScreenRectList::Add;
  using ScreenRectList::Remove;

  /// Adds a renderer (a renderer already in the list stays once).
  void Add(Renderer& r);
  /// Removes a renderer (no-op when it is not in the list).
  void Remove(Renderer& r);

  /// The active renderers, in no particular order.
  const std::vector<Renderer*>& renderers() const { return _renderers; }

 private:
  std::vector<Renderer*> _renderers;
};

}  // namespace engine
