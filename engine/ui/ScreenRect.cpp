#include "engine/ui/ScreenRect.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/ScreenRectList.h"

namespace engine {

UiCanvas UiCanvas::ForWindow(float width, float height) {
  UiCanvas c;
  c.width = std::max(width, 1.0f);
  c.height = std::max(height, 1.0f);
  // The smaller ratio: the authored 540 × 960 always fits, and the longer
  // side of a window of another shape gains room instead of stretching.
  c.scale = std::min(c.width / kReferenceWidth, c.height / kReferenceHeight);
#ifdef __EMSCRIPTEN__
  // A phone turned on its side keeps the UI at the size it had upright (its
  // short side is the upright width): the controls stay as large under the
  // thumb, and the authored layout, 540 units across its height, still fits.
  if (c.width > c.height) c.scale = std::max(c.scale, c.height / kReferenceWidth);
#endif
  return c;
}

PixelRect ScreenRect::Place(const PixelRect& parent, float scale) const {
  const Vector3& shift = transform().localPosition();
  const float w = parent.width(), h = parent.height();
  PixelRect r;
  r.x0 = parent.x0 + anchorMin.x * w + (offsetMin.x + shift.x) * scale;
  r.y0 = parent.y0 + anchorMin.y * h + (offsetMin.y + shift.y) * scale;
  r.x1 = parent.x0 + anchorMax.x * w + (offsetMax.x + shift.x) * scale;
  r.y1 = parent.y0 + anchorMax.y * h + (offsetMax.y + shift.y) * scale;
  return r;
}

const ScreenRect* ScreenRect::ParentRect() const {
  for (const Transform* p = transform().parent(); p; p = p->parent()) {
    if (const auto* rect = p->object().GetComponent<ScreenRect>()) return rect;
  }
  return nullptr;
}

PixelRect ScreenRect::Layout(const UiCanvas& canvas) const {
  const ScreenRect* parent = ParentRect();
  return Place(parent ? parent->Layout(canvas) : canvas.rect(), canvas.scale);
}

bool ScreenRect::DrawsBefore(const ScreenRect& a, const ScreenRect& b) {
  if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
  // Objects are made parent first, then children in order: ids follow the
  // scene's order, so later siblings and children lie on top.
  return a.gameObject().id() < b.gameObject().id();
}

void ScreenRectList::Add(ScreenRect& r) { AddToSlotList(_rects, r, &ScreenRect::_slot); }
void ScreenRectList::Remove(ScreenRect& r) { RemoveFromSlotList(_rects, r, &ScreenRect::_slot); }

void ScreenRect::OnEnable() {
  if (auto* list = scene().GetService<ScreenRectList>()) list->Add(*this);
}
void ScreenRect::OnDisable() {
  if (auto* list = scene().GetService<ScreenRectList>()) list->Remove(*this);
  _slot.index = -1;
}

}  // namespace engine
