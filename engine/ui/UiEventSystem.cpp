#include "engine/ui/UiEventSystem.h"

#include <span>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

// The button an element belongs to: its own, else the nearest above it.
Button* OwningButton(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* b = t->object().GetComponent<Button>(); b && b->enabled()) return b;
  }
  return nullptr;
}

// Whether an element takes presses: a button's rectangle does, and so does a
// picture marked to.
bool TakesPresses(const Object& o) {
  if (const auto* b = o.GetComponent<Button>(); b && b->enabled()) return true;
  const auto* image = o.GetComponent<Image>();
  return image && image->enabled() && image->raycastTarget;
}

}  // namespace

void UiEventSystem::Update() {
  if (auto* input = scene().GetService<Input>()) Route(*input);
}

void UiEventSystem::OnDisable() { Release(); }

void UiEventSystem::Collect(const Object& o) const {
  if (!o.activeInHierarchy()) return;
  if (const auto* rect = o.GetComponent<ScreenRect>(); rect && rect->enabled() && TakesPresses(o)) {
    _targets.push_back(rect);
  }
  for (const Transform* child : o.transform().children()) Collect(child->object());
}

UiEventSystem::Hit UiEventSystem::HitTest(float x, float y, const UiCanvas& canvas) const {
  _targets.clear();
  Collect(gameObject());
  Hit hit;
  for (const ScreenRect* rect : _targets) {
    if (!rect->Layout(canvas).Contains(x, y)) continue;
    if (!hit.rect || ScreenRect::DrawsBefore(*hit.rect, *rect)) hit.rect = rect;
  }
  if (hit.rect) hit.button = OwningButton(hit.rect->gameObject());
  return hit;
}

bool UiEventSystem::Shown(const ScreenRect* rect) const {
  // The held element is looked up again among what is shown, so one
  // switched off (or gone) during the press is never touched.
  _targets.clear();
  Collect(gameObject());
  for (const ScreenRect* r : _targets) {
    if (r == rect) return true;
  }
  return false;
}

Button* UiEventSystem::heldButton() const {
  return _held && Shown(_held) ? OwningButton(_held->gameObject()) : nullptr;
}

void UiEventSystem::Release() {
  if (Button* b = heldButton()) b->SetPressed(false);
  _held = nullptr;
}

void UiEventSystem::Route(Input& input) {
  const UiCanvas canvas = UiCanvas::ForWindow(static_cast<float>(input.screenWidth()),
                                              static_cast<float>(input.screenHeight()));
  // Each press and release of the frame where and in the order it happened:
  // a click's handlers may change what the next press of the frame reaches.
  const std::span<const PointerEdge> edges = input.pointerEdges();
  for (size_t i = 0; i < edges.size(); ++i) {
    const Vector3 at = edges[i].position;
    if (edges[i].kind == PointerEdge::Kind::Release) {
      EndPress(at.x, at.y, canvas);
      continue;
    }
    Release();
    const Hit hit = HitTest(at.x, at.y, canvas);
    if (hit.rect) {
      input.ClaimPress(i);
      // A button that is not interactable still takes the press, and does nothing.
      if (hit.button && hit.button->interactable) _held = hit.rect;
    }
  }
  if (!_held) return;
  // The held look follows the pointer on and off its button.
  Button* button = heldButton();
  if (!button || !button->interactable || !input.pointerHeld()) {
    Release();
    return;
  }
  const Vector3& p = input.pointerPosition();
  button->SetPressed(_held->Layout(canvas).Contains(p.x, p.y));
}

void UiEventSystem::EndPress(float x, float y, const UiCanvas& canvas) {
  if (!_held) return;
  Button* button = heldButton();
  const bool over = _held->Layout(canvas).Contains(x, y);
  _held = nullptr;
  if (!button) return;
  button->SetPressed(false);
  if (over && button->interactable) button->Click();
}

}  // namespace engine
