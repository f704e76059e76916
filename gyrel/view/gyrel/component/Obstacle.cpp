#include "gyrel/view/gyrel/component/Obstacle.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"

namespace gyrel {

namespace {
// The motion blocks are a hair narrower than a wall piece, so their edges
// never fight with a neighbour's.
constexpr float kMotionWidthScale = 0.995f;
// Piece meshes lie in their local x–y plane; pitching them by 90° lays them flat.
constexpr float kLayFlatPitchDegrees = 90;
}  // namespace

int Obstacle::Order() const { return order::kPieces; }

void Obstacle::VisitFields(engine::FieldVisitor& v) { v.Field("startSize", startSize); }

void Obstacle::OnEnable() {
  if (startSize == 0) return;
  transform().SetLocalScale({1, 1, startSize});
}

void Obstacle::ApplyMotionScale() { transform().SetLocalScale({kMotionWidthScale, 1, startSize}); }

int Obstacle::PickRandomStart() {
  engine::Random& random = scene().random();
  const float yaw = random.Range(0.0f, 360.0f);
  transform().SetRotation(engine::math::Euler(kLayFlatPitchDegrees, yaw, 0));
  return random.Range(0, 2) == 0 ? -1 : 1;
}

void Obstacle::TurnAboutParentUp(float degrees) {
  // Yaw is the outermost turn of the Euler order, so adding to the yaw is a
  // turn about the parent's up axis; turning directly avoids reading Euler
  // angles back at the 90° pitch these blocks lie at.
  engine::Transform& t = transform();
  t.SetLocalRotation(
      glm::normalize(engine::math::AngleAxis(degrees, engine::math::kUp) * t.localRotation()));
}

float Obstacle::FrameTurn(int direction, float speed) const {
  return static_cast<float>(direction) * speed * scene().time().deltaTime();
}

}  // namespace gyrel
