#include "engine/render/RenderList.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenRect.h"

namespace engine {

// Swap-remove keeps every operation O(1); draw order is decided by sorting
// when a frame is drawn, not by list order.
template <class T>
void RenderList::AddTo(std::vector<T*>& list, T& item) {
  ListSlot& slot = item._slot;
  if (slot.index >= 0) return;
  slot.index = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T>
void RenderList::RemoveFrom(std::vector<T*>& list, T& item) {
  ListSlot& slot = item._slot;
  const int i = slot.index;
  if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item) return;
  list[static_cast<size_t>(i)] = list.back();
  list[static_cast<size_t>(i)]->_slot.index = i;
  list.pop_back();
  slot.index = -1;
}

void RenderList::Add(Renderer& r) { AddTo(_renderers, r); }
void RenderList::Remove(Renderer& r) { RemoveFrom(_renderers, r); }
void RenderList::Add(ScreenRect& r) { AddTo(_rects, r); }
void RenderList::Remove(ScreenRect& r) { RemoveFrom(_rects, r); }

void Renderer::OnEnable() {
  if (auto* list = scene().GetService<RenderList>()) list->Add(*this);
}
void Renderer::OnDisable() { Leave(); }
void Renderer::OnMarkedForDestroy() { Leave(); }
void Renderer::OnDestroy() { Leave(); }
void Renderer::Leave() {
  if (auto* list = scene().GetService<RenderList>()) list->Remove(*this);
  _slot.index = -1;
}

void ScreenRect::OnEnable() {
  if (auto* list = scene().GetService<RenderList>()) list->Add(*this);
}
void ScreenRect::OnDisable() {
  if (auto* list = scene().GetService<RenderList>()) list->Remove(*this);
  _slot.index = -1;
}

}  // namespace engine
