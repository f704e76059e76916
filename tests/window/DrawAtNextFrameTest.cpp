// A window that hands each frame's drawing to GL at the start of the next
// frame (the page's frames: the GPU then draws while the game's step runs)
// shows the same pictures one frame later: the first frame at once, every
// frame in play one frame late, a still screen not at all, and a screenshot
// of the frame it was asked for, drawn at once. The page may hand a frame
// over between frames instead (DrawPrepared).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/WindowRun.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "gyrel/view/game/GameController.h"
#include "WindowSupport.h"

namespace {

using gyrel::window_test::TempDir;

struct Played {
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::WindowRun> window;
};

Played Open(const TempDir& dir, bool drawAtNextFrame, long shotFrame, const std::string& shot) {
  engine::Application::Reset();
  gyrel::app::SessionConfig config;
  config.contentDir = std::string(GYREL_SOURCE_DIR) + "/data";
  config.saveFolder = dir.path();
  config.seed = 1;
  Played p;
  p.session = std::make_unique<gyrel::app::GameSession>(config);
  gyrel::app::WindowRunSettings settings;
  settings.headless = true;
  settings.captureFolder = dir.path();
  settings.drawAtNextFrame = drawAtNextFrame;
  settings.screenshots = {{shotFrame, shot}};
  std::string error;
  p.window = gyrel::app::WindowRun::Open(*p.session, settings, &error);
  if (p.window) p.session->Load();
  return p;
}

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DrawAtNextFrame, FramesShowOneFrameLateButTheFirstAndThePicturesTakenComeAtOnce) {
  constexpr long kShot = 40;
  TempDir dir, other;  // (a save folder each: the runs start alike)
  const std::string late = dir.path() + "/late.png", atOnce = other.path() + "/at-once.png";

  // The same run drawn at once, for the picture of frame kShot.
  {
    Played now = Open(other, false, kShot, atOnce);
    if (!now.window) GTEST_SKIP() << "no window";
    for (long f = 1; f <= kShot; ++f) now.window->Frame({});
  }

  Played p = Open(dir, true, kShot, late);
  ASSERT_TRUE(p.window);
  // The first frame is drawn in its own frame (the page's first picture).
  p.window->Frame({});
  EXPECT_TRUE(p.window->lastFrameDrawn());
  EXPECT_EQ(p.window->framesDrawn(), 1);
  // In play every frame moves: each is drawn at the start of the next one.
  p.window->Frame({});
  EXPECT_FALSE(p.window->lastFrameDrawn()) << "the second frame was drawn in its own frame";
  for (long f = 3; f < kShot; ++f) {
    p.window->Frame({});
    EXPECT_TRUE(p.window->lastFrameDrawn()) << "frame " << f;
  }
  EXPECT_EQ(p.window->framesDrawn(), kShot - 2);
  // The screenshot's frame draws the frame before it, then itself at once.
  p.window->Frame({});
  EXPECT_EQ(p.window->framesDrawn(), kShot);
  const std::vector<char> a = Bytes(atOnce), b = Bytes(late);
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b) << "the picture of frame " << kShot << " differs from the one drawn at once";

  // A settled pause screen is neither drawn nor left waiting to be drawn.
  p.window->Frame([](engine::Input& input) { input.KeyPress(engine::Key::Escape); });
  ASSERT_TRUE(p.session->Find<gyrel::GameController>()->gamePaused);
  for (int i = 0; i < 180 && p.window->lastFrameDrawn(); ++i) p.window->Frame({});
  for (int i = 0; i < 3; ++i) p.window->Frame({});
  const long settled = p.window->framesDrawn();
  for (int i = 0; i < 60; ++i) p.window->Frame({});
  EXPECT_EQ(p.window->framesDrawn(), settled);
}

}  // namespace

// The page hands a frame's drawing over between frames, once the browser has
// shown the frame before it: it is drawn then, once, and the frame after it
// counts it as its own instead of drawing it again.
TEST(DrawAtNextFrameBetweenFrames, AFrameHandedOverBetweenFramesIsDrawnThenAndOnlyThen) {
  TempDir dir;
  Played p = Open(dir, true, 1000, dir.path() + "/unused.png");
  if (!p.window) GTEST_SKIP() << "no window";
  p.window->Frame({});
  p.window->DrawPrepared();  // (the first frame was drawn at once: nothing waits)
  EXPECT_EQ(p.window->framesDrawn(), 1);
  for (long f = 2; f < 40; ++f) {
    p.window->Frame({});
    EXPECT_EQ(p.window->framesDrawn(), f - 1) << "frame " << f << " was drawn in its own frame";
    p.window->DrawPrepared();
    EXPECT_EQ(p.window->framesDrawn(), f) << "frame " << f << " was not drawn when handed over";
    p.window->DrawPrepared();
    EXPECT_EQ(p.window->framesDrawn(), f) << "frame " << f << " was drawn twice";
  }
  p.window->Frame({});
  EXPECT_TRUE(p.window->lastFrameDrawn()) << "the drawing handed over is not counted for the frame after it";
}
