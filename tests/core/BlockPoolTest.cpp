// The block pool: blocks given back serve the next request of their size,
// requests of every size come back aligned and usable, and objects made and
// ended over and over (as debris is in play) stop taking chunks from the heap.
#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace {

using engine::BlockPool;

TEST(BlockPool, ABlockGivenBackServesTheNextRequestOfItsSize) {
  void* a = BlockPool::Allocate(40);
  BlockPool::Release(a, 40);
  // 33…48 bytes share a size; the block just given back is handed out first.
  void* b = BlockPool::Allocate(48);
  EXPECT_EQ(a, b);
  void* c = BlockPool::Allocate(48);
  EXPECT_NE(b, c);
  BlockPool::Release(c, 48);
  BlockPool::Release(b, 48);
}

TEST(BlockPool, EverySizeIsAlignedAndHoldsItsBytes) {
  // Small, at the edges of a size step, the largest kept, and beyond it (the heap).
  const size_t sizes[] = {0, 1, 15, 16, 17, 100, BlockPool::kLargestBlock, BlockPool::kLargestBlock + 1, 5000};
  std::vector<std::pair<unsigned char*, size_t>> taken;
  for (size_t n : sizes) {
    auto* p = static_cast<unsigned char*>(BlockPool::Allocate(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockPool::kAlignment, 0u) << n << " bytes";
    std::memset(p, static_cast<int>(n & 0xff), n);
    taken.emplace_back(p, n);
  }
  // No block overlaps another: each still holds what was written into it.
  for (const auto& [p, n] : taken) {
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(n & 0xff)) << n << " bytes";
  }
  for (const auto& [p, n] : taken) BlockPool::Release(p, n);
}

TEST(BlockPool, ObjectsMadeAndEndedAgainTakeNoNewChunks) {
  engine::Scene scene;
  auto makeAndEnd = [&] {
    engine::Object& root = scene.CreateObject("a debris copy with a long name");
    for (int i = 0; i < 6; ++i) scene.CreateObject("fragment", &root.transform());
    scene.Destroy(root);
    scene.FlushDestroyed();
  };
  makeAndEnd();
  const size_t chunks = BlockPool::chunksTaken();
  for (int i = 0; i < 100; ++i) makeAndEnd();
  EXPECT_EQ(BlockPool::chunksTaken(), chunks);
}

// Room kept ahead of time (at a tower's assembly) serves later requests
// without a new chunk: a number of blocks of one size, or a share more of
// every size in use.
TEST(BlockPool, RoomKeptAheadServesLaterRequestsWithoutNewChunks) {
  struct Case {
    const char* name;
    size_t bytes;
    size_t inUse;
    double share;      // KeepFree(share) when > 0
    size_t keepBlocks;  // else KeepFree(bytes, keepBlocks)
    size_t later;       // blocks then taken
  };
  // Sizes no other test here uses, so that each case starts from a known count.
  const Case cases[] = {
      {"blocks of one size", 1000, 0, 0, 150, 150},
      {"a share more of a size in use", 984, 200, 0.5, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<void*> taken;
    for (size_t i = 0; i < c.inUse; ++i) taken.push_back(BlockPool::Allocate(c.bytes));
    if (c.share > 0) {
      BlockPool::KeepFree(c.share);
    } else {
      BlockPool::KeepFree(c.bytes, c.keepBlocks);
    }
    const size_t chunks = BlockPool::chunksTaken();
    const size_t held = BlockPool::bytesHeld();
    for (size_t i = 0; i < c.later; ++i) taken.push_back(BlockPool::Allocate(c.bytes));
    EXPECT_EQ(BlockPool::chunksTaken(), chunks);
    // Asked again with the room already there, the pool takes nothing more.
    if (c.share == 0) BlockPool::KeepFree(c.bytes, 0);
    EXPECT_EQ(BlockPool::bytesHeld(), held);
    // One more block than the room kept takes a chunk.
    taken.push_back(BlockPool::Allocate(c.bytes));
    EXPECT_GT(BlockPool::chunksTaken(), chunks);
    for (void* p : taken) BlockPool::Release(p, c.bytes);
  }
}

TEST(BlockPool, ListsInThePoolCopyIntoPlainVectors) {
  engine::PooledList<int> list{1, 2, 3};
  list.push_back(4);
  const std::vector<int> plain = list;
  EXPECT_EQ(plain, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
