// A screen where nothing moves is drawn once and then left on show, frame
// after frame, until something on it changes: the player's key or tap, or
// an animation (the death's burst, the revive countdown). The game's own
// frame still runs every frame, so a tap is answered in the frame it comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "app/WindowRun.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"

namespace fs = std::filesystem;

namespace {

class StillScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Reset();
    std::string tmpl = (fs::temp_directory_path() / "gyrel-still-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    gyrel::app::SessionConfig config;
    config.contentDir = std::string(GYREL_SOURCE_DIR) + "/data";
    config.saveFolder = dir;
    config.seed = 1;
    session = std::make_unique<gyrel::app::GameSession>(config);
    gyrel::app::WindowRunSettings settings;
    settings.headless = true;
    settings.captureFolder = dir;
    std::string error;
    window = gyrel::app::WindowRun::Open(*session, settings, &error);
    if (!window) GTEST_SKIP() << "no window: " << error;
    session->Load();
  }
  void TearDown() override {
    window.reset();
    session.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs `frames` frames with `feed` in the first; how many were drawn.
  long Run(int frames, const std::function<void(engine::Input&)>& feed = {}) {
    const long before = window->framesDrawn();
    for (int i = 0; i < frames; ++i) window->Frame(i == 0 ? feed : std::function<void(engine::Input&)>{});
    return window->framesDrawn() - before;
  }
  // Runs frames until one is not drawn (at most `limit`); false if every one was.
  bool RunUntilStill(int limit) {
    for (int i = 0; i < limit; ++i) {
      window->Frame({});
      if (!window->lastFrameDrawn()) return true;
    }
    return false;
  }
  static std::function<void(engine::Input&)> Tap(engine::Key key) {
    return [key](engine::Input& input) { input.KeyPress(key); };
  }

  std::string dir;
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::WindowRun> window;
};

TEST_F(StillScreen, ThePauseScreenIsDrawnUntilItSettlesThenOnlyWhenThePlayerActs) {
  // In play the ball bounces and the camera follows: every frame is new.
  EXPECT_EQ(Run(60), 60);

  // Paused: the panel comes up, then nothing moves and nothing is drawn.
  window->Frame(Tap(engine::Key::Escape));
  ASSERT_TRUE(session->Find<gyrel::GameController>()->gamePaused);
  ASSERT_TRUE(RunUntilStill(180)) << "the pause screen never settled";
  EXPECT_EQ(Run(120), 0) << "a settled pause screen is drawn again";

  // A key that changes nothing on this screen is still answered on screen
  // in its own frame; the frames after it are still again.
  window->Frame(Tap(engine::Key::Left));
  EXPECT_TRUE(window->lastFrameDrawn());
  EXPECT_EQ(Run(30), 0);

  // A tap on the glass likewise.
  window->Frame([](engine::Input& input) {
    input.PointerPress({5, 5, 0});
    input.PointerRelease({5, 5, 0});
  });
  EXPECT_TRUE(window->lastFrameDrawn());

  // Back in play, every frame is drawn again.
  window->Frame(Tap(engine::Key::Confirm));
  ASSERT_FALSE(session->Find<gyrel::GameController>()->gamePaused);
  EXPECT_EQ(Run(30), 30);
}

TEST_F(StillScreen, ADeathIsDrawnEveryFrameWhileItsBurstAndTheReviveCountdownMove) {
  Run(30);
  session->Find<gyrel::BallController>()->Dead();
  // The burst and the falling pieces of the ball, then the panel whose
  // revive ring counts down: each of those frames looks different.
  EXPECT_EQ(Run(240), 240);
}

}  // namespace
