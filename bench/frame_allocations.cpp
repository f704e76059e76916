// Heap allocations in one game frame in play (logic and physics), counted by
// the counting allocator (bench/CountingAllocator.h); Bullet's memory comes
// from the engine's block pool, which takes its chunks through operator new,
// so Bullet's heap use is counted too. The game's own levels, the bot
// playing, no trace; a few seeds, from a new player's first level and from a
// later one with moving blocks. Frames while the ball is not in play (menus,
// loading a level, the results) are not counted. Counters, means a frame:
//   allocs/frame  every frame in play (operator new)
//   steady        frames that start and end in play (operator new)
//   end           the frames on which play ends (a level's end, a death)
// Steady play must take nothing from the heap: when it does, the benchmark
// ends with an error that says how often.
//
// GYREL_ALLOC_SITES=N prints the N call stacks that allocated most often in
// steady play, then in the frames where play ends, as file+offset (for
// `addr2line -fCie FILE OFFSET`);
// GYREL_ALLOC_FRAMES=1 lists each counted frame that allocated.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "bench/CountingAllocator.h"
#include "gyrel/view/ball/BallController.h"

namespace {

bool g_counting = false;

// Call stacks of counted allocations, kept only when asked for.
constexpr int kDepth = 16;
struct Site {
  void* frames[kDepth];
  int depth;
  bool playEnds;  // made on a frame where play ends
};
Site* g_sites = nullptr;
size_t g_siteCount = 0, g_siteCapacity = 0;
bool g_inRecord = false;

// Runs inside operator new (the hook of the counting allocator).
void Record() {
  if (!g_counting || !g_sites || g_inRecord || g_siteCount == g_siteCapacity) return;
  g_inRecord = true;
  Site& s = g_sites[g_siteCount++];
  s.depth = backtrace(s.frames, kDepth);
  s.playEnds = false;
  g_inRecord = false;
}

void PrintSites(size_t top, bool playEnds) {
  std::vector<const Site*> order;
  for (size_t i = 0; i < g_siteCount; ++i) {
    if (g_sites[i].playEnds == playEnds) order.push_back(&g_sites[i]);
  }
  std::fprintf(stderr, "%s: %zu allocations\n", playEnds ? "frames where play ends" : "steady play",
               order.size());
  auto less = [](const Site* a, const Site* b) {
    return std::lexicographical_compare(a->frames, a->frames + a->depth, b->frames,
                                        b->frames + b->depth);
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<std::pair<size_t, const Site*>> groups;
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j < order.size() && !less(order[i], order[j]) && !less(order[j], order[i])) ++j;
    groups.emplace_back(j - i, order[i]);
    i = j;
  }
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t g = 0; g < groups.size() && g < top; ++g) {
    std::fprintf(stderr, "%zu allocations:", groups[g].first);
    // Frame 0 is Record, 1 operator new (the counting is inlined into it).
    // As offsets into their files, for addr2line.
    for (int f = 2; f < groups[g].second->depth; ++f) {
      Dl_info info;
      void* at = groups[g].second->frames[f];
      if (dladdr(at, &info) && info.dli_fbase) {
        const auto offset = static_cast<unsigned long>(static_cast<char*>(at) -
                                                       static_cast<char*>(info.dli_fbase));
        std::fprintf(stderr, " %s+%#lx", info.dli_fname, offset);
      } else {
        std::fprintf(stderr, " %p", at);
      }
    }
    std::fprintf(stderr, "\n");
  }
}

bool InPlay(gyrel::app::GameSession& session) {
  auto* ball = session.Find<gyrel::BallController>();
  return ball && ball->IsGamePlaying();
}

void FrameAllocations(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "gyrel-allocs-XXXXXX").string();
  const std::string save = mkdtemp(tmpl.data());
  gyrel::app::SessionConfig config;
  config.contentDir = std::string(GYREL_SOURCE_DIR) + "/data";
  config.saveFolder = save;
  config.seed = static_cast<uint32_t>(state.range(0));
  if (state.range(1) > 0) config.startLevel = static_cast<int>(state.range(1));
  auto session = std::make_unique<gyrel::app::GameSession>(config);
  session->Load();
  auto bot = std::make_unique<gyrel::app::Autoplay>(*session);
  // Into the run: past the start's slow motion.
  for (int i = 0; i < 120; ++i) session->RunFrame([&](engine::Input& input) { bot->Feed(input); });

  const char* sites = std::getenv("GYREL_ALLOC_SITES");
  const bool listFrames = std::getenv("GYREL_ALLOC_FRAMES") != nullptr;
  std::vector<Site> siteStore;
  if (sites) {
    siteStore.resize(1 << 20);
    g_sites = siteStore.data();
    g_siteCapacity = siteStore.size();
  }
  gyrel::bench::gAllocationHook = Record;
  // Steady play: a frame that starts and ends with the ball in play. The
  // frame on which play ends (the level's end, a death) is counted apart.
  long playFrames = 0, steadyFrames = 0, endFrames = 0, frame = 0;
  long long playAllocs = 0, steadyAllocs = 0, endAllocs = 0;
  for (auto _ : state) {
    ++frame;
    session->PrepareFrame([&](engine::Input& input) { bot->Feed(input); });
    const bool inPlay = InPlay(*session);
    const size_t sitesBefore = g_siteCount;
    const long long before = gyrel::bench::Allocations();
    g_counting = inPlay;
    session->StepFrame();
    g_counting = false;
    if (!inPlay) continue;
    const long long made = gyrel::bench::Allocations() - before;
    ++playFrames;
    playAllocs += made;
    if (InPlay(*session)) {
      ++steadyFrames;
      steadyAllocs += made;
    } else {
      ++endFrames;
      endAllocs += made;
      for (size_t i = sitesBefore; i < g_siteCount; ++i) g_sites[i].playEnds = true;
    }
    if (listFrames && made) std::fprintf(stderr, "frame %ld: %lld allocations%s\n", frame, made, InPlay(*session) ? "" : " (play ends)");
  }
  gyrel::bench::gAllocationHook = nullptr;
  auto perFrame = [](long long n, long frames) {
    return frames ? static_cast<double>(n) / static_cast<double>(frames) : 0.0;
  };
  state.counters["frames"] = static_cast<double>(playFrames);
  state.counters["allocs/frame"] = perFrame(playAllocs, playFrames);
  state.counters["steady"] = perFrame(steadyAllocs, steadyFrames);
  state.counters["end"] = perFrame(endAllocs, endFrames);
  if (sites) {
    const auto top = static_cast<size_t>(std::max(1, std::atoi(sites)));
    PrintSites(top, false);
    PrintSites(top, true);
    g_sites = nullptr;
  }
  bot.reset();
  session.reset();
  fs::remove_all(save);
  if (steadyAllocs > 0) {
    // An error hides the counters, so the message carries the figures.
    char figures[200];
    std::snprintf(figures, sizeof figures,
                  "allocs/frame=%.4f (%ld frames in play), steady=%.4f (%ld frames), end=%.1f (%ld frames)",
                  perFrame(playAllocs, playFrames), playFrames, perFrame(steadyAllocs, steadyFrames),
                  steadyFrames, perFrame(endAllocs, endFrames), endFrames);
    static std::string message;
    message = "steady play allocated " + std::to_string(steadyAllocs) + " times; " + figures +
              " (GYREL_ALLOC_SITES=20 lists where, GYREL_ALLOC_FRAMES=1 when)";
    state.SkipWithError(message.c_str());
  }
}

}  // namespace

// Seeds 1 to 3 from the first level, and a later level with moving blocks.
BENCHMARK(FrameAllocations)
    ->ArgNames({"seed", "level"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 30})
    ->Iterations(6000)
    ->Unit(benchmark::kMicrosecond);
