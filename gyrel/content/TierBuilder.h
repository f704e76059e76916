#pragma once
// Makes tier templates from their authored descriptions: a ring of pieces
// around the pole, each a wall, a breakable, an obstacle (possibly moving), a
// boost, or a gap, plus the "Score" trigger that counts a passed tier.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {
struct MeshData;
struct SectorShape;
class Object;
class Scene;
class ObjectLoader;
}  // namespace engine

namespace gyrel {

/// The kinds of piece a tier is made of.
enum class PieceKind { Wall, Breakable, Obstacle, Boost, Gap };

/// The piece kind a tier definition names ("wall", "breakable", "obstacle",
/// "boost", "gap"); nothing for any other name.
std::optional<PieceKind> PieceKindFromName(const std::string& name);

/// Sizes shared by every tier (world units; DESIGN's content scale).
struct TierShape {
  float poleRadius = 0.2f;
  float innerRadius = 0.22f;
  float outerRadius = 1.1f;
  float thickness = 0.12f;
  /// How far an obstacle reaches above the tier surface.
  float obstacleRise = 0.03f;
  /// Wall, obstacle, breakable and boost layers (obstacles and breakables
  /// share the wall layers so the blast query finds them).
  int wallLayer = 8;
  /// The layer of debris fragments (they never touch the ball).
  int debrisLayer = 9;
  /// Seconds a piece's debris lives.
  float debrisLifetime = 1.2f;
  /// The distance between neighbouring tiers' surfaces, which each tier's
  /// pole spans. Authored in tiers.json; the tower's `_gyrelMargin` must match.
  float spacing = 5.0f;
};

/// Builds tier templates into a scene.
class TierBuilder {
 public:
  TierBuilder(engine::Scene& scene, engine::ObjectLoader& loader, TierShape shape = {});

  /// A tier template from `def` ({"name", "pieces": [{"kind", "from", "sweep",
  /// "motion": {"type": …fields}}]}), faults reported at `file` and `place`.
  const engine::Object& Build(const nlohmann::json& def, const std::string& file,
                              const std::string& place);
  /// The one empty tier template (a place with nothing but its rings).
  const engine::Object& Empty();

  const TierShape& shape() const { return _shape; }

 private:
  engine::SectorShape Sector(float sweep) const;
  const engine::Object& Debris(const std::string& pieceName, const engine::SectorShape& piece,
                               const char* material);
  void AddPole(engine::Object& tier);
  std::shared_ptr<const engine::MeshData> PieceMesh(const engine::SectorShape& sector);
  // A debris fragment's mesh, centred on its own middle, and where that middle lies.
  struct FragmentMesh {
    std::shared_ptr<const engine::MeshData> mesh;
    engine::Vector3 centre{0};
  };
  const FragmentMesh& Fragment(const engine::SectorShape& part);
  using SectorKey = std::tuple<float, float, float, float, float, float, int>;
  static SectorKey KeyOf(const engine::SectorShape& sector);

  engine::Scene& _scene;
  engine::ObjectLoader& _loader;
  TierShape _shape;
  const engine::Object* _empty = nullptr;
  std::shared_ptr<const engine::MeshData> _pole;  // one mesh for every tier's pole
  // One mesh for every piece of the same shape (a piece's place round the tier
  // is its rotation), so the tower's pieces share their meshes and collision trees.
  std::map<SectorKey, std::shared_ptr<const engine::MeshData>> _pieceMeshes;
  // The same for debris: pieces of one shape break into fragments of the same
  // shapes, so their meshes (and their hulls' points) are made once.
  std::map<SectorKey, FragmentMesh> _fragmentMeshes;
};

}  // namespace gyrel
