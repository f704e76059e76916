/*
 * Keeps the listener list and runs the calls. Entries are shared pointers, so one erased in
 * mid-dispatch stays alive in the snapshot, where its removed flag stops the call.
 */
#include "engine/wiring/Signal.h"

#include <algorithm>

#include "engine/app/Trace.h"

namespace engine {

void Signal::Dispatch() {
  Trace::Get().Emit("signal", [&] {
    return Trace::Fields{{"name", Name()}, {"listeners", _listeners.size()}};
  });
  // A snapshot: listeners may add or remove listeners while being called.
  const std::vector<std::shared_ptr<Entry>> snapshot = _listeners;
  for (const auto& e : snapshot) {
    if (!e->removed) e->fn();
  }
}

void Signal::AddListener(const void* token, std::function<void()> fn) {
  auto e = std::make_shared<Entry>();
  e->target = token;
  e->fn = std::move(fn);
  _listeners.push_back(std::move(e));
}

void Signal::RemoveMatching(const void* target, const std::string& method) {
  for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
    if ((*it)->target == target && (*it)->method == method) {
      (*it)->removed = true;
      _listeners.erase(it);
      // Erasing invalidates the iterator, so the loop must not go on.
      return;
    }
  }
}

}  // namespace engine
