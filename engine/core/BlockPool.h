#pragma once
// Small blocks of memory kept for reuse. What a scene makes and ends in play
// (debris copies: their objects, components, physics state and the lists
// inside them) takes its memory from here, and what ends gives its blocks
// back for the next copy, so breaking pieces in steady play takes nothing
// from the heap once the first few copies have come and gone. Blocks are
// sorted by size in 16-byte steps up to kLargestBlock; larger requests go
// straight to the heap. Blocks are never handed back to the heap: the pool
// holds as much as was ever in use at once.
//
// Any thread may take and give back blocks (a lock guards the lists). In an
// AddressSanitizer build a block that has been given back is poisoned until
// it is taken again, so a use after its end is still reported.

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

/// The shared pool of small blocks.
class BlockPool {
 public:
  /// Largest block the pool keeps, in bytes.
  static constexpr std::size_t kLargestBlock = 1024;
  /// Every block is aligned to this.
  static constexpr std::size_t kAlignment = 16;

  /// A block of at least `bytes` bytes (never null; throws std::bad_alloc).
  static void* Allocate(std::size_t bytes);
  /// Gives back a block taken with the same `bytes`.
  static void Release(void* block, std::size_t bytes) noexcept;
  /// Blocks taken from the heap for the pool so far, in chunks (for tests).
  static std::size_t chunksTaken();
  /// Takes chunks from the heap now, at a time when that costs nothing in
  /// play, so that every size of block has room for `share` (0.5: half as
  /// many again) more blocks than are in use now.
  static void KeepFree(double share);
  /// Takes chunks from the heap now, if need be, so that `blocks` blocks of
  /// `bytes` bytes are free.
  static void KeepFree(std::size_t bytes, std::size_t blocks);
  /// Bytes of blocks the pool holds, free or in use.
  static std::size_t bytesHeld();
  /// Bytes of blocks in use.
  static std::size_t bytesInUse();
  /// Bytes the pool holds from the heap in blocks not handed out now: the
  /// heap's count of bytes in use, less these, is what is really in use.
  static std::size_t bytesIdle();
};

/// A standard allocator over the pool, for the lists of pooled objects.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= BlockPool::kAlignment, "the pool's blocks are 16-byte aligned");
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { BlockPool::Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

/// A list in the pool that still reads as a plain std::vector: copying it
/// into one makes a copy on the heap.
template <class T>
class PooledList : public std::vector<T, PoolAllocator<T>> {
 public:
  using std::vector<T, PoolAllocator<T>>::vector;
  operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
};

/// Gives a type operator new and delete over the pool (the type and all that
/// derive from it).
#define GYREL_POOLED_NEW                                                                  \
  static void* operator new(std::size_t bytes) { return ::engine::BlockPool::Allocate(bytes); } \
  static void operator delete(void* p, std::size_t bytes) noexcept {                       \
    ::engine::BlockPool::Release(p, bytes);                                                \
  }

}  // namespace engine
