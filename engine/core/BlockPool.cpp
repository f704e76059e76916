#include "engine/core/BlockPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GYREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GYREL_ASAN 1
#endif
#endif

#if defined(GYREL_ASAN)
#include <sanitizer/asan_interface.h>
#define GYREL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GYREL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GYREL_POISON(p, n) ((void)(p), (void)(n))
#define GYREL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr std::size_t kClasses = BlockPool::kLargestBlock / BlockPool::kAlignment;
// A chunk taken from the heap holds this many blocks of one size.
constexpr std::size_t kBlocksPerChunk = 64;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  // Blocks of each size held (in chunks) and in use now.
  std::array<std::size_t, kClasses> held{}, inUse{};
  // Every chunk taken, so the pool's memory stays reachable to the end (a
  // leak checker sees blocks in use inside a chunk only through it).
  std::vector<void*> chunks;
};

// Made once and kept to the end of the process: objects ended while statics
// are torn down still give their blocks back.
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

std::size_t ClassOf(std::size_t bytes) {
  return bytes == 0 ? 0 : (bytes - 1) / BlockPool::kAlignment;
}

// The bytes of so many blocks of each class.
std::size_t BytesOf(const std::array<std::size_t, kClasses>& blocks) {
  std::size_t bytes = 0;
  for (std::size_t c = 0; c < kClasses; ++c) bytes += blocks[c] * (c + 1) * BlockPool::kAlignment;
  return bytes;
}

// A new chunk of `blocks` blocks of class c, all on the free list (called
// with the lock held).
void AddChunk(Pool& pool, std::size_t c, std::size_t blocks) {
  const std::size_t size = (c + 1) * BlockPool::kAlignment;
  auto* chunk = static_cast<char*>(::operator new(size * blocks));
  pool.chunks.push_back(chunk);
  pool.held[c] += blocks;
  for (std::size_t i = blocks; i-- > 0;) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
    b->next = pool.free[c];
    pool.free[c] = b;
    GYREL_POISON(b, size);
  }
}

}  // namespace

void* BlockPool::Allocate(std::size_t bytes) {
  if (bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  const std::size_t size = (c + 1) * kAlignment;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (!pool.free[c]) {
    // A new chunk, cut into blocks that all go on the free list.
    AddChunk(pool, c, kBlocksPerChunk);
  }
  FreeBlock* b = pool.free[c];
  GYREL_UNPOISON(b, size);
  pool.free[c] = b->next;
  ++pool.inUse[c];
  return b;
}

void BlockPool::Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = pool.free[c];
  pool.free[c] = b;
  --pool.inUse[c];
  GYREL_POISON(b, (c + 1) * kAlignment);
}

void BlockPool::KeepFree(double share) {
  if (!(share > 0)) return;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  for (std::size_t c = 0; c < kClasses; ++c) {
    const auto more = static_cast<std::size_t>(std::ceil(static_cast<double>(pool.inUse[c]) * share));
    const std::size_t wanted = pool.inUse[c] + more;
    if (pool.held[c] < wanted) AddChunk(pool, c, wanted - pool.held[c]);
  }
}

void BlockPool::KeepFree(std::size_t bytes, std::size_t blocks) {
  if (bytes > kLargestBlock || blocks == 0) return;
  const std::size_t c = ClassOf(bytes);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  const std::size_t free = pool.held[c] - pool.inUse[c];
  if (free < blocks) AddChunk(pool, c, blocks - free);
}

std::size_t BlockPool::bytesHeld() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return BytesOf(pool.held);
}

std::size_t BlockPool::bytesInUse() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return BytesOf(pool.inUse);
}

std::size_t BlockPool::chunksTaken() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.chunks.size();
}

std::size_t BlockPool::bytesIdle() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  // Both read under one lock, so the idle share is never more than is held.
  return BytesOf(pool.held) - BytesOf(pool.inUse);
}

}  // namespace engine
