#pragma once
// The named shared materials of a scene, offered to its components as a
// scene service. Renderers name their material; the library hands every one
// of them the same object, so painting it repaints them all.

#include <map>
#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace engine {

/// Shared materials by name.
class MaterialLibrary {
 public:
  /// The material of that name, made white on first use.
  const std::shared_ptr<Material>& Get(const std::string& name);
  /// The material of that name, or null when none was made.
  Material* Find(const std::string& name) const;
  /// Sets the main colour of the named material (made when missing).
  void SetColor(const std::string& name, const Color& color) { Get(name)->SetColor(color); }
  /// How many materials exist.
  size_t size() const { return _materials.size(); }

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> _materials;
};

}  // namespace engine
