#pragma once
// Puts the far tower's moving blocks to sleep, so a frame costs the same in a
// tower of 50 tiers or of thousands. A block that neither the ball can reach
// nor the camera can see only adds its turn to what it owes (see Obstacle):
// nothing about it shows, so its frame steps can wait. A sleeping block takes
// no frame step; when the play comes near, it first replays every frame it
// slept through, in order and with the same frame lengths, so it stands bit
// for bit where it would stand had it stepped every frame.
//
// The tower is cut into slices of height; the slices around the ball and the
// camera's view are awake, the others asleep. A slice wakes as soon as it
// may be in sight or in reach, before the blocks' frame steps, and falls
// asleep only a little further off, so a bouncing ball does not keep waking
// and lulling the same tiers.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/core/Component.h"

namespace gyrel {

class Obstacle;

/// The moving blocks of the tower, awake near the play and asleep far from it.
class FarBlocks : public engine::ComponentT<FarBlocks> {
 public:
  static constexpr const char* kTypeName = "FarBlocks";

  uint32_t Phases() const override { return engine::kPhaseUpdate; }
  int Order() const override;

  void Awake() override;
  /// Wakes and lulls the slices as the play moves, before the blocks step.
  void Update() override;
  void OnDestroy() override;

  /// A moving block joins: at its first-frame step, or when it comes back
  /// after a deactivation. It stays awake until the next sleep check.
  void Join(Obstacle& block, bool atFirstStep);
  /// A block leaves (deactivated or destroyed); a sleeping one first
  /// replays the frames it slept through when `catchUp` is set.
  void Leave(Obstacle& block, bool catchUp);

  /// Blocks asleep now.
  int sleeping() const { return _sleeping; }
  /// Blocks that have joined and not left.
  int joined() const { return _joined; }

 private:
  using Slice = std::vector<Obstacle*>;
  // Sleeps every eligible block of the slices from `lo` to `hi` (or wakes them all).
  void Lull(int64_t lo, int64_t hi);
  void Wake(int64_t lo, int64_t hi, float low, float high);
  void Sleep(Obstacle& block);
  // Replays the frames from the one the block fell asleep in to `last`.
  void Replay(Obstacle& block, int64_t last);
  void WakeAll(bool catchUp);
  static int64_t SliceOf(float y);

  std::map<int64_t, Slice> _slices;
  // The slices awake, from `_awakeLo` to `_awakeHi`; all others sleep.
  int64_t _awakeLo = INT64_MIN, _awakeHi = INT64_MAX;
  // Blocks that joined into a sleeping slice, or could not sleep yet.
  std::vector<Obstacle*> _newcomers;
  std::vector<Obstacle*> _checking;  // the newcomers looked at this frame
  // The scaled length of every frame from `_firstFrame` on, while any sleeps.
  static constexpr size_t kKeptFrames = 8192;
  std::vector<float> _frameSeconds;
  int64_t _firstFrame = 0;
  // This frame's number, counted by this component's own frame steps.
  int64_t _frame = -1;
  // The farthest any block's mesh reaches from its origin.
  float _reach = 0;
  int _sleeping = 0, _joined = 0;
};

}  // namespace gyrel
