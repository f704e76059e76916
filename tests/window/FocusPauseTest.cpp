// A shown window that loses the keyboard focus to another window, as when
// the player switches programs: the run in play pauses on its dimmed pause
// screen and stays paused when the focus comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WindowSupport.h"

using namespace gyrel::window_test;

namespace {

std::optional<ShownWindow> AwaitPicture(GyrelProcess& p, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline && !p.Ended()) {
    if (auto w = FindWindowOf(p.pid()); w && ShowsPicture(*w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void Wait(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

TEST(FocusPause, LosingTheFocusPausesARunInPlayOnItsPauseScreen) {
  TempDir run;
  // A player's run: nobody drags, so the ball bounces on the start tier in play.
  GyrelProcess game({"--seed", "1", "--save-dir", run.path(), "--trace", run.path() + "/trace.jsonl"},
                    run.path() + "/log.txt");
  const auto window = AwaitPicture(game, 20);
  ASSERT_TRUE(window) << "the window never showed a frame\n" << game.Wait(5).log;
  ASSERT_TRUE(GiveFocus(*window));
  Wait(700);
  const auto inPlay = Picture::OfWindow(*window);
  ASSERT_TRUE(inPlay);
  {
    FocusThief other;
    ASSERT_TRUE(other.ok());
    Wait(700);
    const auto paused = Picture::OfWindow(*window);
    ASSERT_TRUE(paused);
    // Kept for a look: the pause screen reached by the focus going.
    paused->Save(std::string(GYREL_BINARY_DIR) + "/focus-pause.png");
    const Region field{0, 200, paused->width(), paused->height() - 200};
    EXPECT_LT(paused->MeanBrightness(field), 0.8 * inPlay->MeanBrightness(field))
        << "the pause screen dims the play field";
  }
  ASSERT_TRUE(GiveFocus(*window));  // back: the game waits for the player
  Wait(500);
  ASSERT_FALSE(game.Ended());
  ASSERT_TRUE(AskToClose(*window));
  const RunResult r = game.Wait(15);
  ASSERT_EQ(r.exitCode, 0) << r.log;
  const std::string trace = run.path() + "/trace.jsonl";
  EXPECT_EQ(ReadTrace(trace, "pause").size(), 1u) << r.log;
  EXPECT_TRUE(ReadTrace(trace, "resume").empty()) << "the focus back resumes nothing";
  std::vector<bool> away;
  for (const auto& e : ReadTrace(trace, "background")) away.push_back(e["away"].get<bool>());
  EXPECT_EQ(away, (std::vector<bool>{true, false}));
  // The screensaver is held off in play and let be once the run waits paused.
  std::vector<bool> heldOff;
  for (const auto& e : ReadTrace(trace, "screensaver")) heldOff.push_back(e["heldOff"].get<bool>());
  EXPECT_EQ(heldOff, (std::vector<bool>{true, false}));
}
