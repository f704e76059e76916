#include "engine/render/RenderList.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draw order is decided by sorting when a frame is drawn, not by list order.
void RenderList::Add(Renderer& r) { AddToSlotList(_renderers, r, &Renderer::_slot); }
void RenderList::Remove(Renderer& r) { RemoveFromSlotList(_renderers, r, &Renderer::_slot); }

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

}  // namespace engine
