#pragma once
// Tier templates by kind.

#include <vector>

namespace engine {
class Object;
}

namespace gyrel {

/// Seven lists of interchangeable tier templates, one per kind.
struct GyrelConfig {
  using TemplateList = std::vector<const engine::Object*>;
  TemplateList StartGroup, Easy, Normal, Hard, VeryHard, Insane, Joker;
  /// The one shared empty tier that stands in for a kind without templates.
  const engine::Object* emptyTemplate = nullptr;
};

}  // namespace gyrel
