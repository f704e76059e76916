#pragma once
// A parameterless event channel: Dispatch calls every current listener
// synchronously, in the order they were added. Listeners added during a
// dispatch wait for the next one; listeners removed during a dispatch are
// not called after their removal.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

/// A signal without payload.
class Signal {
 public:
  virtual ~Signal() = default;

  /// Calls every listener once (and records the dispatch in the trace).
  void Dispatch();
  /// The signal's name in the trace.
  virtual const char* Name() const { return "Signal"; }

  /// Adds `target->method` as a listener.
  template <class T>
  void AddListener(T* target, void (T::*method)()) {
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->method = MethodKey(method);
    e->fn = [target, method] { (target->*method)(); };
    _listeners.push_back(std::move(e));
  }
  /// Adds a free callback, removed by its `token`.
  void AddListener(const void* token, std::function<void()> fn);

  /// Removes the listener with that target and method.
  template <class T>
  void RemoveListener(T* target, void (T::*method)()) {
    RemoveMatching(target, MethodKey(method));
  }
  /// Removes the free callbacks added with `token`.
  void RemoveListener(const void* token) { RemoveMatching(token, std::string()); }

  size_t listenerCount() const { return _listeners.size(); }

 private:
  struct Entry {
    const void* target = nullptr;
    std::string method;  // bytes of the member pointer and its class, empty for free callbacks
    std::function<void()> fn;
    bool removed = false;
  };

  template <class M>
  static std::string MethodKey(M method) {
    std::string key(typeid(M).name());
    key.push_back('\0');
    const size_t at = key.size();
    key.resize(at + sizeof(M));
    std::memcpy(key.data() + at, &method, sizeof(M));
    return key;
  }
  void RemoveMatching(const void* target, const std::string& method);

  std::vector<std::shared_ptr<Entry>> _listeners;
};

}  // namespace engine
