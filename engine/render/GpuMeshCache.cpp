/*
 * Uploads a mesh the first time Get is asked for it and returns the same GPU copy afterwards,
 * found by the MeshData's address. Each entry shares ownership of its mesh, and DropUnused frees
 * those nobody else owns. Uploading and freeing call GL, so the context must be current, also when
 * the cache is destroyed.
 */
#include "engine/render/GpuMeshCache.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <vector>

namespace engine {

GpuMeshCache::~GpuMeshCache() {
  for (auto& [key, entry] : _meshes) Free(entry.gpu);
}

const GpuMesh& GpuMeshCache::Get(const std::shared_ptr<const MeshData>& mesh) {
  auto it = _meshes.find(mesh.get());
  // The reference returned survives later insertions, but not DropUnused erasing its entry.
  if (it == _meshes.end()) it = _meshes.emplace(mesh.get(), Entry{mesh, Upload(*mesh)}).first;
  return it->second.gpu;
}

void GpuMeshCache::DropUnused() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (it->second.keep.use_count() == 1) {
      Free(it->second.gpu);
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
}

GpuMesh GpuMeshCache::Upload(const MeshData& mesh) {
  GpuMesh g;
  std::vector<float> vertices;
  vertices.reserve(mesh.positions.size() * 6);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const Vector3& p = mesh.positions[i];
    // A vertex without a normal gets one pointing up, so each vertex fills six floats.
    const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 1, 0};
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  if (!mesh.positions.empty()) {
    g.centre = (mesh.boundsMin() + mesh.boundsMax()) * 0.5f;
    // The radius reaches the farthest vertex from the box's centre: for a cube with corners at ±1
    // it is √3, about 1.73.
    for (const Vector3& p : mesh.positions) g.radius = std::max(g.radius, glm::length(p - g.centre));
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  // The VAO keeps the index buffer's binding, so it is unbound with that buffer still attached.
  // These binds bypass GlState, whose record of them is then out of date.
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(mesh.indices.size());
  return g;
}

void GpuMeshCache::Free(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  // Zeroed names make a second Free do nothing.
  g = {};
}

}  // namespace engine
