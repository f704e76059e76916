#pragma once
// Where the play is: the height of the ball, which the game controller
// updates every frame. Parts of the tower far from it are out of sight and
// out of reach, so they may put off work that nobody can see.

namespace gyrel {

/// The height around which the tower must be exact.
struct PlayFocus {
  /// World height of the ball.
  float y = 0;
  /// Tower parts further than this above or below it are out of sight.
  float range = 15;
  bool Far(float worldY) const { return worldY > y + range || worldY < y - range; }
};

}  // namespace gyrel
