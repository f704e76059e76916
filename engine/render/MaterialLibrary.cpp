/*
 * Keeps one map of materials by name, where Get inserts a missing entry and Find leaves the map
 * unchanged.
 */
#include "engine/render/MaterialLibrary.h"

namespace engine {

// The returned reference survives later insertions, since map entries do not move.
const std::shared_ptr<Material>& MaterialLibrary::Get(const std::string& name) {
  auto it = _materials.find(name);
  if (it == _materials.end()) it = _materials.emplace(name, std::make_shared<Material>(name)).first;
  return it->second;
}

Material* MaterialLibrary::Find(const std::string& name) const {
  auto it = _materials.find(name);
  return it == _materials.end() ? nullptr : it->second.get();
}

}  // namespace engine
