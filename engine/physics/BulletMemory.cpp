// Bullet's memory from the engine's block pool. Bullet takes and gives back
// small blocks all through a step (its broad phase moves each moved shape's
// node from one tree to another; a debris fragment brings a body, a shape and
// its points), which would be heap allocations every frame. From the pool
// they reuse blocks that Bullet gave back. Bullet's free function is not told
// a block's size, so each block starts with a 16-byte header that holds it.

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstring>

#include "engine/core/BlockPool.h"
#include "engine/physics/PhysicsState.h"

namespace engine::detail {

namespace {

constexpr std::size_t kHeader = BlockPool::kAlignment;

void* PooledAlloc(size_t bytes) {
  const std::size_t total = bytes + kHeader;
  auto* block = static_cast<unsigned char*>(BlockPool::Allocate(total));
  std::memcpy(block, &total, sizeof total);
  return block + kHeader;
}

void PooledFree(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t total = 0;
  std::memcpy(&total, block, sizeof total);
  BlockPool::Release(block, total);
}

}  // namespace

void UseBlockPoolForBullet() { btAlignedAllocSetCustom(PooledAlloc, PooledFree); }

// Bullet's objects are 16-byte aligned: for each, Bullet asks for room for
// the object, a pointer and the alignment's slack.
void KeepBulletRoom(size_t bytes, size_t count) {
  BlockPool::KeepFree(bytes + sizeof(void*) + 15 + kHeader, count);
}

}  // namespace engine::detail
