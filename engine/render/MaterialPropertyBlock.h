#pragma once
// Per-renderer overrides of material properties: a renderer with a colour in
// its block draws in that colour whatever its shared material carries, and
// no one else is affected.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Math.h"

namespace engine {

/// Colour overrides for one renderer.
class MaterialPropertyBlock {
 public:
  /// Sets a colour property ("_Color" is the one renderers draw with).
  void SetColor(const std::string& property, const Color& c) {
    for (auto& [name, value] : _colors) {
      if (name == property) {
        value = c;
        return;
      }
    }
    _colors.emplace_back(property, c);
  }
  /// The colour property, if the block has it.
  const Color* FindColor(const std::string& property) const {
    for (const auto& [name, value] : _colors) {
      if (name == property) return &value;
    }
    return nullptr;
  }
  /// No overrides at all.
  bool isEmpty() const { return _colors.empty(); }
  /// Drops every override.
  void Clear() { _colors.clear(); }

 private:
  // In the block pool, like the renderer it belongs to: a debris copy's
  // renderers copy their template's colours without going to the heap.
  using Entry = std::pair<std::string, Color>;
  std::vector<Entry, PoolAllocator<Entry>> _colors;
};

}  // namespace engine
