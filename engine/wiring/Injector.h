#pragma once
// The injector: binds types as single shared instances (singletons), binds
// interfaces to implementations, and injects bound instances into objects
// that declare `void Inject(engine::Injector&)`.

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

class Injector;

/// Types that receive injected instances.
template <class T>
concept Injectable = requires(T& t, Injector& i) { t.Inject(i); };

/// Hands out one shared instance per bound type.
class Injector {
 public:
  /// Binds T as a singleton, made (and injected) on first request.
  template <class T>
  void BindSingleton() { Bind<T, T>(); }

  /// Binds interface I to implementation Impl as a singleton.
  template <class I, class Impl>
  void Bind() {
    Binding& b = _bindings[std::type_index(typeid(I))];
    b = Binding{};
    b.make = [this](Binding& self) {
      auto made = std::make_shared<Impl>();
      self.instance = made;
      self.typed = static_cast<I*>(made.get());
      InjectInto(*made);
    };
  }

  /// Binds an instance made elsewhere (not owned).
  template <class T>
  void BindInstance(T& instance) {
    Binding& b = _bindings[std::type_index(typeid(T))];
    b = Binding{};
    b.typed = &instance;
  }

  /// Removes a binding (its instance goes when nothing else holds it).
  template <class T>
  void Unbind() { _bindings.erase(std::type_index(typeid(T))); }

  template <class T>
  bool IsBound() const { return _bindings.count(std::type_index(typeid(T))) != 0; }

  /// The one instance bound to T.
  template <class T>
  T& Get() {
    auto it = _bindings.find(std::type_index(typeid(T)));
    assert(it != _bindings.end() && "type is not bound in the injector");
    Binding& b = it->second;
    if (!b.typed) {
      assert(!b.creating && "circular construction in the injector");
      b.creating = true;
      b.make(b);
      b.creating = false;
    }
    return *static_cast<T*>(b.typed);
  }

  /// Injects bound instances into `target`, if it takes any.
  template <class T>
  void InjectInto(T& target) {
    if constexpr (Injectable<T>) target.Inject(*this);
  }

 private:
  struct Binding {
    std::function<void(Binding&)> make;
    std::shared_ptr<void> instance;
    void* typed = nullptr;
    bool creating = false;
  };
  std::unordered_map<std::type_index, Binding> _bindings;
};

}  // namespace engine
