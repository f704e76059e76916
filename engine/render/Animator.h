#pragma once
// An animation controller: trigger and boolean parameters by name, and the
// few animations they select, played on a target transform's scale in scaled
// game time. "BallHit" (a trigger) squashes the target flat and lets it spring
// back; while "BallFast" is set the target stretches a little along its up
// axis; while "LevelEnd" is set it swells and settles in a slow beat. The
// target's authored scale is the rest pose; nothing is written while it
// rests, so a still ball costs nothing.

#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

/// The parameters and animations of one controller.
class Animator : public ComponentT<Animator> {
 public:
  static constexpr const char* kTypeName = "Animator";
  static constexpr const char* kHit = "BallHit";
  static constexpr const char* kFast = "BallFast";
  static constexpr const char* kLevelEnd = "LevelEnd";

  // --- Operations ---------------------------------------------------------------
  /// Fires a trigger (its animation starts at the next frame step).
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

  // --- Authored -------------------------------------------------------------------
  /// The transform whose scale the animations move (the ball's view mesh).
  Transform* target = nullptr;
  /// How far a hit flattens the target (fraction of its height).
  float squash = 0.3f;
  /// Seconds a hit's squash and spring-back take.
  float squashTime = 0.2f;
  /// How far speed stretches the target (fraction of its height).
  float stretch = 0.14f;
  /// Seconds to blend into and out of the stretch.
  float stretchBlend = 0.12f;
  /// How far the level-end beat swells the target (fraction of its size).
  float beat = 0.12f;
  /// Beats per second at the level end.
  float beatRate = 1.6f;

  // --- Life cycle -------------------------------------------------------------------
  uint32_t Phases() const override { return kPhaseUpdate; }
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  /// The scale factors (x, y, z) the animations give now, before the rest pose.
  Vector3 Pose() const;

 private:
  std::map<std::string, int> _triggers;
  std::map<std::string, bool> _bools;
  Vector3 _restScale{1};
  Vector3 _written{1};
  int _seenHits = 0;
  float _hitAge = -1;  // < 0: no squash playing
  float _fast = 0;     // 0…1 blend of the stretch
  float _endTime = -1; // < 0: no level-end beat
};

}  // namespace engine
