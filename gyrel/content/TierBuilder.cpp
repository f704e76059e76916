#include "gyrel/content/TierBuilder.h"

#include <algorithm>

#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"
#include "engine/content/ObjectLoader.h"
#include "engine/core/QuoteText.h"
#include "engine/core/MeshData.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "gyrel/view/effects/EffectDestroyer.h"
#include "gyrel/view/effects/FracturableObject.h"
#include "gyrel/view/effects/FracturePiece.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/gyrel/component/Obstacle.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"

namespace gyrel {

using engine::ContentError;
using nlohmann::json;

namespace {

struct KindInfo {
  const char* name;
  PieceKind kind;
  const char* tag;
  const char* material;  // the shared material a theme paints
};
constexpr KindInfo kKinds[] = {
    {"wall", PieceKind::Wall, "Untagged", GyrelMaterialApplier::kWallMaterial},
    {"breakable", PieceKind::Breakable, "Breakable", GyrelMaterialApplier::kBreakableMaterial},
    {"obstacle", PieceKind::Obstacle, "Obstacle", GyrelMaterialApplier::kObstacleMaterial},
    {"boost", PieceKind::Boost, "Boost", GyrelMaterialApplier::kBoostMaterial},
    {"gap", PieceKind::Gap, "", ""},
};

const KindInfo* FindKind(const std::string& name) {
  for (const KindInfo& k : kKinds) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

// Most pieces in one tier: each is a body and a debris template of its own.
constexpr size_t kMaxPieces = 72;

float Number(const json& def, const char* key, const std::string& file, const std::string& place) {
  auto it = def.find(key);
  if (it == def.end() || !it->is_number()) {
    throw ContentError(file, place + "/" + key, std::string("expected a number of degrees"));
  }
  return engine::ContentFloat(*it, file, place + "/" + key);
}

}  // namespace

std::optional<PieceKind> PieceKindFromName(const std::string& name) {
  if (const KindInfo* k = FindKind(name)) return k->kind;
  return std::nullopt;
}

TierBuilder::TierBuilder(engine::Scene& scene, engine::ObjectLoader& loader, TierShape shape)
    : _scene(scene), _loader(loader), _shape(shape) {}

const engine::Object& TierBuilder::Empty() {
  if (!_empty) {
    engine::Object& empty = _scene.CreateTemplate("EmptyTier");
    AddPole(empty);
    _empty = &empty;
  }
  return *_empty;
}

TierBuilder::SectorKey TierBuilder::KeyOf(const engine::SectorShape& sector) {
  return {sector.startAngle, sector.sweepAngle, sector.innerRadius, sector.outerRadius,
          sector.thickness,  sector.zOffset,    sector.segments};
}

std::shared_ptr<const engine::MeshData> TierBuilder::PieceMesh(const engine::SectorShape& sector) {
  auto& mesh = _pieceMeshes[KeyOf(sector)];
  if (!mesh) mesh = std::make_shared<const engine::MeshData>(engine::mesh::AnnularSector(sector));
  return mesh;
}

const TierBuilder::FragmentMesh& TierBuilder::Fragment(const engine::SectorShape& part) {
  FragmentMesh& fragment = _fragmentMeshes[KeyOf(part)];
  if (fragment.mesh) return fragment;
  engine::MeshData mesh = engine::mesh::AnnularSector(part);
  // Each fragment's body sits at its own centre, so the blast pushes the
  // fragments apart rather than all one way.
  for (const engine::Vector3& p : mesh.positions) fragment.centre += p;
  fragment.centre /= static_cast<float>(mesh.positions.size());
  for (engine::Vector3& p : mesh.positions) p -= fragment.centre;
  fragment.mesh = std::make_shared<const engine::MeshData>(std::move(mesh));
  return fragment;
}

void TierBuilder::AddPole(engine::Object& tier) {
  // The pole's stretch from this tier's surface down to the next tier's, so
  // the stacked tiers make one pole; it only shows, it touches nothing.
  if (!_pole) {
    _pole = std::make_shared<const engine::MeshData>(
        engine::mesh::Cylinder(_shape.poleRadius, _shape.spacing, 24));
  }
  engine::Object& pole = _scene.CreateTemplate("Pole", &tier.transform());
  pole.transform().SetLocalPosition({0, -0.5f * _shape.spacing, 0});
  pole.AddComponent<engine::MeshRenderer>(_pole, GyrelMaterialApplier::kTunnelMaterial);
}

const engine::Object& TierBuilder::Build(const json& def, const std::string& file,
                                         const std::string& place) {
  if (!def.is_object()) throw ContentError(file, place, "expected a tier definition");
  auto name = def.find("name");
  if (name == def.end() || !name->is_string() || name->get<std::string>().empty()) {
    throw ContentError(file, place + "/name", "every tier needs a name");
  }
  auto pieces = def.find("pieces");
  if (pieces == def.end() || !pieces->is_array() || pieces->empty()) {
    throw ContentError(file, place + "/pieces", "a tier needs a list of pieces");
  }
  if (pieces->size() > kMaxPieces) {
    throw ContentError(file, place + "/pieces", std::to_string(pieces->size()) + " pieces; a tier has at most " +
                                                    std::to_string(kMaxPieces));
  }
  engine::Object& tier = _scene.CreateTemplate(name->get<std::string>());
  AddPole(tier);

  float covered = 0;
  bool hasOpening = false;
  for (size_t i = 0; i < pieces->size(); ++i) {
    const std::string at = place + "/pieces/" + std::to_string(i);
    const json& p = (*pieces)[i];
    if (!p.is_object()) throw ContentError(file, at, "expected a piece");
    auto kindName = p.find("kind");
    if (kindName == p.end() || !kindName->is_string()) throw ContentError(file, at + "/kind", "a piece needs a kind");
    const KindInfo* kind = FindKind(kindName->get<std::string>());
    if (!kind) {
      throw ContentError(file, at + "/kind",
                         "unknown piece kind " + engine::QuoteForMessage(kindName->get<std::string>()) +
                             " (wall, breakable, obstacle, boost or gap)");
    }
    const float from = Number(p, "from", file, at);
    const float sweep = Number(p, "sweep", file, at);
    if (!(sweep > 0 && sweep <= 360)) throw ContentError(file, at + "/sweep", "a piece sweeps more than 0 and at most 360 degrees");
    covered += sweep;
    if (kind->kind == PieceKind::Gap) {
      hasOpening = true;
      continue;
    }
    engine::Object& piece = _scene.CreateTemplate("piece" + std::to_string(i) + "_" + kind->name, &tier.transform());
    piece.SetTag(kind->tag);
    piece.SetLayer(_shape.wallLayer);
    // Pieces lie in their local x–y plane with their thickness along local z:
    // Euler (90, from, 0) lays them flat at the tier's top surface.
    piece.transform().SetLocalRotation(engine::math::Euler(90, from, 0));
    engine::SectorShape sector = Sector(sweep);
    if (kind->kind == PieceKind::Obstacle) {
      // Obstacles reach a little above the surface (negative local z is up),
      // so their stretch along local z makes them stand proud of the walls.
      sector.zOffset = -_shape.obstacleRise;
      sector.thickness = _shape.thickness + _shape.obstacleRise;
    }
    const auto mesh = PieceMesh(sector);
    piece.AddComponent<engine::MeshCollider>().SetMesh(mesh);
    piece.AddComponent<engine::MeshRenderer>(mesh, kind->material);
    piece.AddComponent<GyrelBase>().fracturedVersion = &Debris(piece.name(), sector, kind->material);
    if (kind->kind == PieceKind::Obstacle) {
      if (auto motion = p.find("motion"); motion != p.end()) {
        _loader.BuildComponent(piece, *motion, file, at + "/motion");
      } else {
        piece.AddComponent<Obstacle>();
      }
    } else if (p.contains("motion")) {
      throw ContentError(file, at + "/motion", "only obstacles move");
    }
  }
  if (covered > 360.5f) throw ContentError(file, place + "/pieces", "the pieces cover more than 360 degrees");
  if (!hasOpening) throw ContentError(file, place + "/pieces", "a tier needs at least one gap to fall through");

  // The "Score" trigger lies under the surface, inside the ring: a ball that
  // falls through an opening enters it, a ball that bounces does not.
  engine::Object& score = _scene.CreateTemplate("Score", &tier.transform());
  score.SetTag("Score");
  score.transform().SetLocalPosition({0, -_shape.thickness - 0.25f, 0});
  auto& trigger = score.AddComponent<engine::BoxCollider>();
  trigger.SetTrigger(true);
  const float across = 2 * _shape.outerRadius;
  trigger.SetSize({across, 0.06f, across});
  return tier;
}

engine::SectorShape TierBuilder::Sector(float sweep) const {
  engine::SectorShape s;
  // A piece covers the yaws from its "from" to "from" + sweep. A yaw turns
  // clockwise seen from above while the sector's angle runs the other way,
  // so the sector reaches back from 0 to −sweep.
  s.startAngle = -sweep;
  s.sweepAngle = sweep;
  s.innerRadius = _shape.innerRadius;
  s.outerRadius = _shape.outerRadius;
  s.thickness = _shape.thickness;
  s.segments = std::max(2, static_cast<int>(sweep / 7.5f));
  return s;
}

const engine::Object& TierBuilder::Debris(const std::string& pieceName, const engine::SectorShape& piece,
                                          const char* material) {
  // The piece's broken copy: a few fragments around the arc, each a small
  // body that the explosion throws outwards and that shrinks away.
  engine::Object& root = _scene.CreateTemplate(pieceName + "_debris");
  root.AddComponent<FracturableObject>();
  root.AddComponent<EffectDestroyer>().lifeTime = _shape.debrisLifetime;
  const int count = std::clamp(static_cast<int>(piece.sweepAngle / 15.0f), 2, 6);
  const float step = piece.sweepAngle / static_cast<float>(count);
  for (int k = 0; k < count; ++k) {
    engine::SectorShape part = piece;
    part.startAngle = piece.startAngle + step * static_cast<float>(k);
    part.sweepAngle = step;
    part.segments = 2;
    const FragmentMesh& shape = Fragment(part);
    engine::Object& fragment = _scene.CreateTemplate("fragment" + std::to_string(k), &root.transform());
    fragment.SetLayer(_shape.debrisLayer);
    fragment.transform().SetLocalPosition(shape.centre);
    auto& collider = fragment.AddComponent<engine::MeshCollider>();
    collider.SetConvex(true);
    collider.SetMesh(shape.mesh);
    fragment.AddComponent<engine::MeshRenderer>(shape.mesh, material);
    auto& body = fragment.AddComponent<engine::Rigidbody>();
    body.SetMass(0.2f);
    // Fragments touch nothing, so they need no swept motion.
    body.SetContinuous(false);
    fragment.AddComponent<FracturePiece>().shrinkSpeed = 1.5f;
  }
  return root;
}

}  // namespace gyrel
