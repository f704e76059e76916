// The game in a real, shown window: it runs the frames asked for and ends
// cleanly, and closing its window ends the run the way a quit does.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WindowSupport.h"

using namespace gyrel::window_test;

namespace {

// Waits up to `seconds` for the process's window to be shown; `seen` lists
// the windows there were at the last look.
std::optional<ShownWindow> AwaitWindow(GyrelProcess& p, double seconds, std::string& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline && !p.Ended()) {
    if (auto w = FindWindowOf(p.pid(), &seen)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::vector<std::string> WindowArgs(const TempDir& run) {
  return {"--seed", "1", "--autoplay", "--save-dir", run.path(), "--trace", run.path() + "/trace.jsonl"};
}

}  // namespace

TEST(RealWindow, RunsTheFramesAskedForInAShownWindowAndEndsCleanly) {
  TempDir run;
  auto args = WindowArgs(run);
  args.insert(args.end(), {"--frames", "120"});
  GyrelProcess game(args, run.path() + "/log.txt");
  std::string seen;
  const auto window = AwaitWindow(game, 20, seen);
  ASSERT_TRUE(window) << "no window of pid " << game.pid() << " was shown; there were:\n"
                      << seen << game.Wait(5).log;
  EXPECT_EQ(window->width, 540);
  EXPECT_EQ(window->height, 960);
  const RunResult r = game.Wait(30);
  ASSERT_FALSE(r.timedOut) << r.log;
  EXPECT_EQ(r.exitCode, 0) << r.log;
  const auto trace = ReadTrace(run.path() + "/trace.jsonl");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back()["event"], "quit");
  EXPECT_EQ(trace.back()["frames"], 120);
  // A shown window measures real time between frames: 120 frames paced to
  // 60 a second take about two seconds.
  EXPECT_GT(trace.back()["real"].get<double>(), 1.0);
  EXPECT_FALSE(FindWindowOf(game.pid())) << "the window outlived the run";
}

TEST(RealWindow, ClosingTheWindowTakesTheQuitPath) {
  TempDir run;
  GyrelProcess game(WindowArgs(run), run.path() + "/log.txt");
  std::string seen;
  const auto window = AwaitWindow(game, 20, seen);
  ASSERT_TRUE(window) << "no window of pid " << game.pid() << " was shown; there were:\n"
                      << seen << game.Wait(5).log;
  // Into play: the window shows the game's frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ShowsPicture(*window) && !game.Ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ShowsPicture(*window)) << "the window never showed a frame";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(game.Ended()) << "the run ended before its window was closed";
  ASSERT_TRUE(AskToClose(*window));
  const RunResult r = game.Wait(15);
  ASSERT_FALSE(r.timedOut) << "closing the window did not end the run\n" << r.log;
  EXPECT_EQ(r.exitCode, 0) << r.log;
  const auto trace = ReadTrace(run.path() + "/trace.jsonl");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back()["event"], "quit") << "the run did not end on the quit path";
  EXPECT_GE(trace.back()["frames"].get<long>(), 1);
}

// A window given --frame-time steps that much game time every frame, however
// long its frames really take: it plays the headless run of the same seed,
// event for event (only when the save writer finishes and the screensaver
// hold, which belong to the window, differ).
TEST(RealWindow, ASteadyFrameTimePlaysTheHeadlessRunOfTheSameSeed) {
  TempDir shown, headless;
  const auto common = [](const TempDir& run) {
    return std::vector<std::string>{"--seed", "2", "--autoplay", "--frames", "400", "--frame-time", "0.0166666667",
                                    "--save-dir", run.path(), "--trace", run.path() + "/trace.jsonl"};
  };
  const RunResult w = RunGyrel(common(shown), shown.path() + "/log.txt");
  ASSERT_EQ(w.exitCode, 0) << w.log;
  auto args = common(headless);
  args.insert(args.begin(), "--headless");
  const RunResult h = RunGyrel(args, headless.path() + "/log.txt");
  ASSERT_EQ(h.exitCode, 0) << h.log;
  const auto game = [](const std::string& path) {
    std::vector<nlohmann::json> events;
    for (nlohmann::json e : ReadTrace(path)) {
      if (e["event"] == "progress_saved" || e["event"] == "screensaver") continue;
      e.erase("real");
      events.push_back(e);
    }
    return events;
  };
  const auto inWindow = game(shown.path() + "/trace.jsonl");
  const auto alone = game(headless.path() + "/trace.jsonl");
  ASSERT_GT(alone.size(), 20u);
  ASSERT_EQ(inWindow.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(inWindow[i], alone[i]) << "event " << i;
}
