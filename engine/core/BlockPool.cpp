#include "engine/core/BlockPool.h"

#include <array>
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
  // Every chunk taken, so the pool's memory stays reachable to the end (a
  // leak checker sees blocks in use inside a chunk only through it).
  std::vector<void*> chunks;
  // Bytes in the chunks, and bytes of the blocks handed out of them now.
  std::size_t chunkBytes = 0;
  std::size_t bytesHandedOut = 0;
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

}  // namespace

void* BlockPool::Allocate(std::size_t bytes) {
  if (bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  const std::size_t size = (c + 1) * kAlignment;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (!pool.free[c]) {
    // A new chunk, cut into blocks that all go on the free list.
    auto* chunk = static_cast<char*>(::operator new(size * kBlocksPerChunk));
    pool.chunks.push_back(chunk);
    pool.chunkBytes += size * kBlocksPerChunk;
    for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
      b->next = pool.free[c];
      pool.free[c] = b;
      GYREL_POISON(b, size);
    }
  }
  FreeBlock* b = pool.free[c];
  GYREL_UNPOISON(b, size);
  pool.free[c] = b->next;
  pool.bytesHandedOut += size;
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
  pool.bytesHandedOut -= (c + 1) * kAlignment;
  GYREL_POISON(b, (c + 1) * kAlignment);
}

std::size_t BlockPool::chunksTaken() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.chunks.size();
}

std::size_t BlockPool::bytesIdle() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.chunkBytes - pool.bytesHandedOut;
}

}  // namespace engine
