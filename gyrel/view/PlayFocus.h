#pragma once
// Where the play is and what the player sees: the height of the ball, which
// the game controller updates every frame, and the main camera's view. A part
// of the tower that the ball cannot reach and the camera cannot see may put
// off work that nobody would notice; anything on screen must stay exact.

#include "engine/core/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace gyrel {

/// The parts of the tower that must be exact this frame.
class PlayFocus {
 public:
  /// World height of the ball.
  float y = 0;
  /// Tower parts closer than this above or below the ball stay exact: the
  /// ball may touch them.
  float range = 15;

  /// Whether a tower part within `radius` of `centre` is out of the ball's
  /// reach and out of the main camera's sight. Without a main camera only the
  /// reach counts.
  bool OutOfSight(engine::Scene& scene, const engine::Vector3& centre, float radius);
  /// The heights between which a tower part within `radius` of its centre
  /// may be in reach or in sight this frame: OutOfSight is true for every
  /// such part whose centre lies below `low` or above `high`.
  void SightBand(engine::Scene& scene, float radius, float& low, float& high);

 private:
  // The camera's view planes, looked up once a frame.
  void LookThroughCamera(engine::Scene& scene);

  long _sightFrame = -1;
  const engine::Object* _camera = nullptr;
  bool _hasSight = false;
  glm::vec4 _planes[6]{};
  float _sightBottom = 0, _sightTop = 0;
};

}  // namespace gyrel
