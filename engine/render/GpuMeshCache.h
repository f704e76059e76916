#pragma once
// The GPU copies of the meshes being drawn: one vertex and index buffer per
// shared MeshData, made the first time a renderer draws it and dropped once
// no renderer holds that mesh any more.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/MeshData.h"

namespace engine {

/// A mesh in GL buffers, with the sphere around it for culling.
struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  /// The renderer has switched its per-instance attributes on in the VAO
  /// (that, and their step per instance, stays with the VAO; only where
  /// they point changes from draw to draw).
  mutable bool instancesOn = false;
  /// The first instance the VAO's per-instance attributes point at (they
  /// stay with the VAO: a mesh drawn from the same place as last frame
  /// needs no new pointers); SIZE_MAX before the first draw.
  mutable size_t instancesAt = SIZE_MAX;
  Vector3 centre{0};
  float radius = 0;
};

/// Shared meshes by identity, uploaded on first use.
class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;
  ~GpuMeshCache();

  /// The GPU copy of `mesh`, uploaded now if new.
  const GpuMesh& Get(const std::shared_ptr<const MeshData>& mesh);
  /// Frees the copies of meshes that only the cache still holds.
  void DropUnused();
  size_t size() const { return _meshes.size(); }

  /// Uploads a mesh into new buffers (the caller frees them with Free).
  static GpuMesh Upload(const MeshData& mesh);
  static void Free(GpuMesh& mesh);

 private:
  struct Entry {
    std::shared_ptr<const MeshData> keep;  // the address stays this mesh's while cached
    GpuMesh gpu;
  };
  std::unordered_map<const MeshData*, Entry> _meshes;
};

}  // namespace engine
