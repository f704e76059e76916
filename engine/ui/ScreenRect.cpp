#include "engine/ui/ScreenRect.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/ScreenRectList.h"

namespace engine {

namespace {

// The smaller ratio: the authored 540 × 960 always fits, and the longer side
// of a window of another shape gains room instead of stretching.
UiCanvas Fitted(float width, float height) {
  UiCanvas c;
  c.width = std::max(width, 1.0f);
  c.height = std::max(height, 1.0f);
  c.scale = std::min(c.width / UiCanvas::kReferenceWidth, c.height / UiCanvas::kReferenceHeight);
  return c;
}

}  // namespace

UiCanvas UiCanvas::ForWindow(float width, float height) {
#ifdef __EMSCRIPTEN__
  return ForPhone(width, height);
#else
  return Fitted(width, height);
#endif
}

UiCanvas UiCanvas::ForPhone(float width, float height) {
  UiCanvas c = Fitted(width, height);
  // A phone turned on its side keeps the UI at the size it had upright (its
  // short side is the upright width): the controls stay as large under the
  // thumb, and the elements whose upright place no longer fits the short
  // height take their landscape one.
  if (c.width > c.height) {
    c.scale = std::max(c.scale, c.height / kReferenceWidth);
    c.landscape = true;
  }
  return c;
}

PixelRect ScreenRect::Place(const PixelRect& parent, const UiCanvas& canvas) const {
  const bool turned = landscape && canvas.landscape;
  const Vector3& aMin = turned ? landscapeAnchorMin : anchorMin;
  const Vector3& aMax = turned ? landscapeAnchorMax : anchorMax;
  const Vector3& oMin = turned ? landscapeOffsetMin : offsetMin;
  const Vector3& oMax = turned ? landscapeOffsetMax : offsetMax;
  const Vector3& shift = transform().localPosition();
  const float w = parent.width(), h = parent.height(), scale = canvas.scale;
  PixelRect r;
  r.x0 = parent.x0 + aMin.x * w + (oMin.x + shift.x) * scale;
  r.y0 = parent.y0 + aMin.y * h + (oMin.y + shift.y) * scale;
  r.x1 = parent.x0 + aMax.x * w + (oMax.x + shift.x) * scale;
  r.y1 = parent.y0 + aMax.y * h + (oMax.y + shift.y) * scale;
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
  return Place(parent ? parent->Layout(canvas) : canvas.rect(), canvas);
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
