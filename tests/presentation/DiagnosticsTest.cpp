// The developer's frame-rate label and capture hook: the measuring periods
// in real time (driven frame by frame in a small scene), F3 showing the label
// in the game, and a capture hook that changes nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/content/ContentError.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "gyrel/view/diagnostics/FpsCounterComponent.h"
#include "gyrel/view/diagnostics/TakeScreenShot.h"
#include "tests/play/PlaySupport.h"

using namespace gyrel;

namespace {

// Frame times that binary fractions hold exactly, so "exactly at the end of
// the period" is exact.
constexpr float kTick = 1.0f / 64;

/// A small scene with the label: a Text and the counter on one object.
struct LabelScene {
  engine::Scene scene;
  engine::MainThreadQueue queue;
  engine::FrameLoop loop{scene, queue};
  engine::Input input;
  engine::Object& label = scene.CreateObject("FpsLabel");
  engine::Text& text = label.AddComponent<engine::Text>();
  FpsCounterComponent& counter = label.AddComponent<FpsCounterComponent>();
  LabelScene() { scene.SetService(&input); }
  void Frame(float seconds) {
    input.BeginFrame();
    loop.RunFrame(seconds);
  }
};

struct PeriodCase {
  const char* name;
  std::vector<float> frames;                 // real seconds of each frame
  std::map<int, std::string> closes;         // frame number (from 1) → text shown from then on
  float timeScale = 1;
};

std::vector<float> Ticks(int n) { return std::vector<float>(static_cast<size_t>(n), kTick); }
std::vector<float> Join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(FpsCounter, ClosesEachPeriodOnTheFirstFramePastItsEnd) {
  // A frame counts in the period it ends in. The first frame (at 1/64 s)
  // opens the first period half a frame back, so it ends at 32.5/64 s, away
  // from where a steady 64 frames a second land.
  const std::vector<PeriodCase> cases = {
      {"30 frames in a period", Join(Ticks(30), {5 * kTick}), {{31, "60 FPS"}}},
      {"30 frames in a period, game paused", Join(Ticks(30), {5 * kTick}), {{31, "60 FPS"}}, 0.0f},
      {"a frame exactly at the end does not close it", Join(Join(Ticks(32), {kTick / 2}), Ticks(2)), {{34, "66 FPS"}}},
      {"steady 64 frames a second", Ticks(100), {{33, "64 FPS"}, {65, "64 FPS"}, {97, "64 FPS"}}},
      // Frame 5 ends 2 s late (at 132/64 s): it closes one period, then each
      // following frame closes one more (a single frame: 2 FPS) until the
      // period's end (160.5/64 s after frame 8) is ahead of real time again.
      {"a 2-second stall",
       Join(Join(Ticks(4), {2.0f}), Ticks(32)),
       {{5, "8 FPS"}, {6, "2 FPS"}, {7, "2 FPS"}, {8, "2 FPS"}, {34, "52 FPS"}}},
  };
  for (const PeriodCase& c : cases) {
    LabelScene s;
    s.scene.time().SetTimeScale(c.timeScale);
    std::string shown;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const int frame = static_cast<int>(i) + 1;
      const unsigned before = s.text.changes();
      s.Frame(c.frames[i]);
      const auto close = c.closes.find(frame);
      if (close != c.closes.end()) shown = close->second;
      EXPECT_EQ(s.text.text(), shown) << c.name << ", frame " << frame;
      // The label is rebuilt on the closing frame and on no other.
      EXPECT_EQ(s.text.changes(), before + (close != c.closes.end() ? 1u : 0u)) << c.name << ", frame " << frame;
    }
  }
}

TEST(FpsCounter, ShownAgainAfterBeingHiddenItMeasuresAFreshPeriod) {
  LabelScene s;
  for (int i = 0; i < 40; ++i) s.Frame(kTick);
  ASSERT_EQ(s.text.text(), "64 FPS");
  s.label.SetActive(false);
  for (int i = 0; i < 200; ++i) s.Frame(kTick);  // about 3 s hidden
  s.label.SetActive(true);  // at 240/64 s: the next frame opens a period ending at 272.5/64 s
  const unsigned before = s.text.changes();
  for (int i = 0; i < 32; ++i) s.Frame(kTick);
  EXPECT_EQ(s.text.changes(), before) << "no stale period closed";
  s.Frame(kTick);
  EXPECT_EQ(s.text.changes(), before + 1);
  EXPECT_EQ(s.text.text(), "64 FPS");  // frames 241 to 272
}

TEST(ScreenshotHook, SchedulesItsCallAndReadsGWithoutAnyEffect) {
  LabelScene s;
  takeScreenShot& hook = s.label.AddComponent<takeScreenShot>();
  EXPECT_FLOAT_EQ(hook.delay, 1.0f);
  EXPECT_FLOAT_EQ(hook.frequency, 0.25f);
  s.Frame(kTick);
  EXPECT_TRUE(hook.IsInvoking("screenshot"));
  for (int i = 0; i < 200; ++i) s.Frame(kTick);  // past the first call and several repeats
  EXPECT_TRUE(hook.IsInvoking("screenshot")) << "the call repeats";
}

namespace {

/// A game run with the same drag in every run; `touchHook` presses G every
/// frame and calls the capture by hand. The trace of the run.
std::vector<nlohmann::json> RunWithDrag(bool touchHook) {
  play::Game game(play::TowerGame(6));
  game.Start();
  takeScreenShot& hook = *game.scene().Find("Diagnostics")->GetComponent<takeScreenShot>();
  for (int frame = 0; frame < 240; ++frame) {
    game.Frame([&](engine::Input& in) {
      if (touchHook) in.KeyPress(engine::Key::G);
      if (frame == 10) in.PointerPress({300, 500, 0});
      if (frame > 10 && frame < 60) in.PointerMove({300.0f + 4.0f * static_cast<float>(frame - 10), 500, 0});
      if (frame == 60) in.PointerRelease({500, 500, 0});
    });
    if (touchHook) hook.screenshot();
  }
  EXPECT_TRUE(hook.IsInvoking("screenshot"));
  return game.events;
}

}  // namespace

TEST(ScreenshotHook, PressingGAndCallingTheCaptureChangeNothingInARun) {
  const std::vector<nlohmann::json> plain = RunWithDrag(false);
  const std::vector<nlohmann::json> touched = RunWithDrag(true);
  ASSERT_GT(plain.size(), 10u);
  auto names = [](const std::vector<nlohmann::json>& events) {
    std::string s;
    for (const nlohmann::json& e : events) s += e.value("event", "?") + "@" + e.value("frame", nlohmann::json()).dump() + " ";
    return s;
  };
  ASSERT_EQ(plain.size(), touched.size()) << names(plain) << "\n" << names(touched);
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], touched[i]) << "event " << i;
}

TEST(DeveloperOverlay, F3ShowsAndHidesTheFrameRateLabel) {
  play::GameOptions options;
  options.frameTime = kTick;
  play::Game game(options);
  game.Start();
  engine::Object& label = *game.scene().Find("Diagnostics/FpsLabel");
  EXPECT_FALSE(label.activeInHierarchy()) << "hidden at load";
  auto pressF3 = [&] { game.Frame([](engine::Input& in) { in.KeyPress(engine::Key::F3); }); };
  pressF3();
  ASSERT_TRUE(label.activeInHierarchy());
  game.Frames(70);  // the first period closes 33 frames on, the second 32 after it
  EXPECT_EQ(label.GetComponent<engine::Text>()->text(), "64 FPS");
  pressF3();
  EXPECT_FALSE(label.activeInHierarchy());
  pressF3();
  EXPECT_TRUE(label.activeInHierarchy());
}

TEST(DeveloperOverlay, AGameAtExactlySixtyFramesASecondShows60FromTheFirstPeriod) {
  play::Game game;  // the headless frame time: 1/60 s
  game.Start();
  engine::Object& label = *game.scene().Find("Diagnostics/FpsLabel");
  const engine::Text& text = *label.GetComponent<engine::Text>();
  game.Frame([](engine::Input& in) { in.KeyPress(engine::Key::F3); });
  ASSERT_TRUE(label.activeInHierarchy());
  std::vector<std::string> shown;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    const unsigned before = text.changes();
    game.Frame();
    if (text.changes() != before) shown.push_back(text.text());
  }
  ASSERT_GE(shown.size(), 39u) << "two periods a second for 20 s";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], "60 FPS") << "period " << i + 1;
}

TEST(DeveloperOverlay, ALabelOrOverlayAuthoredWithoutWhatItNeedsIsRefusedAtLoad) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json& diagnostics)> edit;
    std::string place, fault;
  };
  const Case cases[] = {
      {"counter without its text",
       [](nlohmann::json& d) { d["children"][0]["components"].erase(0); },
       "/children/0/components/1", "FpsCounterComponent needs a Text on its own object"},
      {"overlay without its label",
       [](nlohmann::json& d) { d["components"][0].erase("fpsLabel"); },
       "/components/0", "DeveloperOverlay needs its fpsLabel object"},
  };
  for (const Case& c : cases) {
    size_t at = 0;
    play::GameOptions options;
    options.editContent = [&](const play::ContentCopy& content) {
      content.Edit("scene.json", [&](nlohmann::json& scene) {
        for (size_t i = 0; i < scene["objects"].size(); ++i) {
          if (scene["objects"][i]["name"] == "Diagnostics") {
            at = i;
            c.edit(scene["objects"][i]);
          }
        }
      });
    };
    play::Game game(options);
    try {
      game.Start();
      ADD_FAILURE() << c.name << ": the scene loaded";
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(e.place(), "/objects/" + std::to_string(at) + c.place) << c.name << ": " << e.what();
      EXPECT_EQ(e.fault(), c.fault) << c.name;
    }
  }
}
