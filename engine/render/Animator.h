#pragma once
// An animation controller's parameters: triggers and booleans by name. The
// renderer plays the animations they select (the squash on a bounce, the
// stretch at speed).

#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

/// The parameters of one animation controller.
class Animator : public ComponentT<Animator> {
 public:
  static constexpr const char* kTypeName = "Animator";
  /// Fires a trigger (consumed when its animation starts).
  void SetTrigger(const std::string& name) { ++_triggers[name]; }
  void SetBool(const std::string& name, bool value) { _bools[name] = value; }
  bool GetBool(const std::string& name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
  }
  /// How often the trigger was fired since creation.
  int TriggerCount(const std::string& name) const {
    auto it = _triggers.find(name);
    return it == _triggers.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, int> _triggers;
  std::map<std::string, bool> _bools;
};

}  // namespace engine
