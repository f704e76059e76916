#include "gyrel/view/gyrel/component/Obstacle.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "gyrel/view/FarBlocks.h"
#include "gyrel/view/PhaseOrder.h"
#include "gyrel/view/PlayFocus.h"

namespace gyrel {

namespace {
// The motion blocks are a hair narrower than a wall piece, so their edges
// never fight with a neighbour's.
constexpr float kMotionWidthScale = 0.995f;
// Piece meshes lie in their local x–y plane; pitching them by 90° lays them flat.
constexpr float kLayFlatPitchDegrees = 90;
// How far a block without a mesh is taken to reach from its origin: a
// little more than a tier's radius.
constexpr float kUnknownReach = 1.5f;
}  // namespace

int Obstacle::Order() const { return order::kPieces; }

void Obstacle::VisitFields(engine::FieldVisitor& v) { v.Field("startSize", startSize); }

void Obstacle::OnEnable() {
  _focusLooked = false;  // the block may have been copied or moved since
  // Back after a deactivation: it has had its first frame step already.
  if (started() && Moves()) {
    if (auto* far = scene().GetService<FarBlocks>()) far->Join(*this, false);
  }
  if (startSize == 0) return;
  transform().SetLocalScale({1, 1, startSize});
}

void Obstacle::Start() {
  if (!Moves()) return;
  if (auto* far = scene().GetService<FarBlocks>()) far->Join(*this, true);
}

void Obstacle::OnDisable() {
  if (!_far.joined) return;
  // A block that is going owes nothing to anyone.
  if (auto* far = scene().GetService<FarBlocks>()) far->Leave(*this, !gameObject().isDestroyed());
}

void Obstacle::OnMarkedForDestroy() {
  if (!_far.joined) return;
  if (auto* far = scene().GetService<FarBlocks>()) far->Leave(*this, false);
}

void Obstacle::ApplyMotionScale() { transform().SetLocalScale({kMotionWidthScale, 1, startSize}); }

int Obstacle::PickRandomStart() {
  engine::Random& random = scene().random();
  const float yaw = random.Range(0.0f, 360.0f);
  transform().SetRotation(engine::math::Euler(kLayFlatPitchDegrees, yaw, 0));
  _owedDegrees = 0;  // a fresh start owes nothing from before
  return random.Range(0, 2) == 0 ? -1 : 1;
}

void Obstacle::TurnAboutParentUp(float degrees) {
  // Yaw is the outermost turn of the Euler order, so adding to the yaw is a
  // turn about the parent's up axis; turning directly avoids reading Euler
  // angles back at the 90° pitch these blocks lie at.
  //
  // Turns about the one axis add up in any order, so a block that neither
  // the ball can reach nor the camera can see keeps its turn owing and takes
  // it all as soon as it comes into sight: what the player can see is exactly
  // as if it had turned every frame.
  _owedDegrees += degrees;
  if (!_focusLooked) {
    // Blocks never move from their place once their tier is placed (which
    // happens in the frame the tier is made, before any frame step); they
    // only turn about their origin.
    _focus = scene().GetService<PlayFocus>();
    _centre = transform().position();
    _reach = Reach();
    _focusLooked = true;
  }
  if (_unseen || (_focus && _focus->OutOfSight(scene(), _centre, _reach))) return;
  engine::Transform& t = transform();
  t.SetLocalRotation(
      glm::normalize(engine::math::AngleAxis(_owedDegrees, engine::math::kUp) * t.localRotation()));
  _owedDegrees = 0;
}

void Obstacle::CatchUpUnseen(std::span<const float> frameSeconds) {
  _unseen = true;
  for (float seconds : frameSeconds) Step(seconds);
  _unseen = false;
}

float Obstacle::Reach() const {
  // The farthest corner of the mesh's box, stretched as the block is.
  const auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
  if (!renderer || !renderer->mesh()) return kUnknownReach;
  const engine::Vector3 lo = renderer->mesh()->boundsMin(), hi = renderer->mesh()->boundsMax();
  const engine::Vector3 corner = glm::max(glm::abs(lo), glm::abs(hi)) * glm::abs(transform().lossyScale());
  return glm::length(corner);
}


}  // namespace gyrel
