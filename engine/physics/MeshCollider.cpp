#include "engine/physics/MeshCollider.h"

#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Object.h"

namespace engine {

namespace {

constexpr float kMeshMargin = 0.002f;

// One Bullet triangle mesh (with its search tree) per mesh, shared by every
// piece made from it: the tower's thousands of pieces use a few shapes.
struct TriangleMeshBundle {
  std::shared_ptr<const MeshData> mesh;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// A piece's own scaled view of a shared triangle mesh.
class SharedScaledMesh final : public btScaledBvhTriangleMeshShape {
 public:
  explicit SharedScaledMesh(std::shared_ptr<TriangleMeshBundle> bundle)
      : btScaledBvhTriangleMeshShape(bundle->shape.get(), btVector3(1, 1, 1)),
        _bundle(std::move(bundle)) {}

 private:
  std::shared_ptr<TriangleMeshBundle> _bundle;
};

std::shared_ptr<TriangleMeshBundle> SharedTriangleMesh(const std::shared_ptr<const MeshData>& mesh) {
  static std::mutex mutex;
  static std::map<const MeshData*, std::weak_ptr<TriangleMeshBundle>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto hit = cache[mesh.get()].lock()) return hit;
  auto bundle = std::make_shared<TriangleMeshBundle>();
  bundle->mesh = mesh;
  // Bullet reads the mesh's own arrays; the bundle keeps the mesh alive.
  bundle->triangles = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mesh->triangleCount()),
      reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())), 3 * sizeof(uint32_t),
      static_cast<int>(mesh->positions.size()),
      reinterpret_cast<btScalar*>(const_cast<Vector3*>(mesh->positions.data())), sizeof(Vector3));
  bundle->shape = std::make_unique<btBvhTriangleMeshShape>(bundle->triangles.get(), true);
  bundle->shape->setMargin(kMeshMargin);
  cache[mesh.get()] = bundle;
  return bundle;
}

// A mesh's hull points, each once, in the mesh's order; worked out once per
// mesh and shared, since every debris fragment of a piece is made from the
// same few meshes.
struct HullPoints {
  std::weak_ptr<const MeshData> mesh;
  std::vector<Vector3> points;
};

std::shared_ptr<const HullPoints> SharedHullPoints(const std::shared_ptr<const MeshData>& mesh) {
  static std::mutex mutex;
  static std::map<const MeshData*, std::shared_ptr<const HullPoints>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(mesh.get());
  // A mesh that has gone may leave its address to a new one: the entry
  // stands only while its own mesh lives.
  if (it != cache.end() && it->second->mesh.lock() == mesh) return it->second;
  // Entries of meshes that have gone are swept out once the cache has doubled
  // since the last sweep, not on every new mesh: a load makes thousands of
  // debris meshes, and a sweep each time made their count cost its square.
  static size_t sweepAt = 64;
  if (cache.size() >= sweepAt) {
    std::erase_if(cache, [](const auto& e) { return e.second->mesh.expired(); });
    sweepAt = std::max<size_t>(64, 2 * cache.size());
  }
  auto hull = std::make_shared<HullPoints>();
  hull->mesh = mesh;
  // Flat faces repeat their corners; the hull needs each point once.
  std::set<std::tuple<float, float, float>> seen;
  for (const Vector3& p : mesh->positions) {
    if (seen.emplace(p.x, p.y, p.z).second) hull->points.push_back(p);
  }
  cache[mesh.get()] = hull;
  return hull;
}

// Templates whose shapes wait for PrepareDeferredShapes, in the order they asked.
bool g_deferTemplateShapes = false;
std::vector<MeshCollider*>& DeferredShapes() {
  static std::vector<MeshCollider*> waiting;
  return waiting;
}

}  // namespace

void MeshCollider::DeferTemplateShapes(bool defer) { g_deferTemplateShapes = defer; }

size_t MeshCollider::PrepareDeferredShapes(size_t count) {
  std::vector<MeshCollider*>& waiting = DeferredShapes();
  const size_t n = std::min(count, waiting.size());
  for (size_t i = 0; i < n; ++i) {
    waiting[i]->_waiting = false;
    waiting[i]->PrepareNow();
  }
  waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
  return waiting.size();
}

MeshCollider::~MeshCollider() {
  if (_waiting) std::erase(DeferredShapes(), this);
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
  _mesh = std::move(mesh);
  PrepareShape();
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (_convex == convex) return;
  _convex = convex;
  PrepareShape();
  ShapeChanged();
}

// A template's shape is worked out while the content loads, not when the
// first copy joins the world in play. Hull points: a debris fragment's mesh is
// its own, so each would otherwise be worked out in the frame its piece
// breaks. A triangle mesh and its search tree: the template keeps them, so a
// tower made at a level change or a restart builds none (they would otherwise
// go with the last tower that used them and be built again).
void MeshCollider::PrepareShape() {
  _keptTriangles.reset();
  if (!_mesh || _mesh->indices.empty() || !attached() || !gameObject().isTemplate()) return;
  if (g_deferTemplateShapes) {
    if (!_waiting) DeferredShapes().push_back(this);
    _waiting = true;
    return;
  }
  PrepareNow();
}

void MeshCollider::PrepareNow() {
  if (!_mesh || _mesh->indices.empty()) return;
  if (_convex) {
    SharedHullPoints(_mesh);
  } else {
    _keptTriangles = SharedTriangleMesh(_mesh);
  }
}

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("convex", _convex);
  _recipe.VisitFields(v);
}

std::string MeshCollider::CheckAuthored() const { return _recipe.Check(); }

void MeshCollider::Awake() {
  if (!_mesh) _mesh = _recipe.Build();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(bool movable) const {
  if (!_mesh || _mesh->indices.empty()) return std::make_unique<btEmptyShape>();
  if (_convex || movable) {
    const std::shared_ptr<const HullPoints> points = SharedHullPoints(_mesh);
    auto hull = std::make_unique<btConvexHullShape>(
        reinterpret_cast<const btScalar*>(points->points.data()),
        static_cast<int>(points->points.size()), static_cast<int>(sizeof(Vector3)));
    hull->setMargin(kMeshMargin);
    return hull;
  }
  return std::make_unique<SharedScaledMesh>(SharedTriangleMesh(_mesh));
}

}  // namespace engine
