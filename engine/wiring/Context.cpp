/*
 * Starts a scene's wiring and injects its views, which find the context through the scene's
 * service slot. A view tries to register in both Awake and Start, and its flag prevents a second
 * injection.
 */
#include "engine/wiring/Context.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/wiring/View.h"

namespace engine {

Context::Context(Object& contextView) : _contextView(&contextView), _scene(&contextView.scene()) {
  _scene->SetService<Context>(this);
}

Context::~Context() {
  // Another context may have taken the slot since; its entry must stay.
  if (_scene->GetService<Context>() == this) _scene->SetService<Context>(nullptr);
}

void Context::AddCoreComponents() { _injector.BindSingleton<CommandBinder>(); }

void Context::Start() {
  AddCoreComponents();
  MapBindings();
  // Set before Launch, so views woken during it can register against the mapped bindings.
  _started = true;
  Launch();
}

void Context::RegisterView(View& view) {
  if (view._registered) return;
  view._registered = true;
  view.Inject(_injector);
}

void Context::UnregisterView(View& view) { view._registered = false; }

void View::Register() {
  Context* ctx = scene().GetService<Context>();
  if (ctx && ctx->started()) ctx->RegisterView(*this);
}

void View::Awake() { Register(); }

// The framework's first-frame work for views: a view woken before the
// context was started registers now.
void View::Start() { Register(); }

void View::OnDestroy() {
  if (Context* ctx = scene().GetService<Context>()) ctx->UnregisterView(*this);
}

}  // namespace engine
