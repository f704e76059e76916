#pragma once
// Component types by the names content uses for them.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {

/// Makes components from their content type names.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  /// Registers T under T::kTypeName.
  template <class T>
  void Register() {
    _factories[T::kTypeName] = [] { return std::make_unique<T>(); };
  }
  /// A new component of that type name, or nullptr for an unknown name.
  std::unique_ptr<Component> Make(const std::string& typeName) const {
    auto it = _factories.find(typeName);
    return it == _factories.end() ? nullptr : it->second();
  }
  bool Knows(const std::string& typeName) const { return _factories.count(typeName) != 0; }

 private:
  std::map<std::string, Factory> _factories;
};

}  // namespace engine
