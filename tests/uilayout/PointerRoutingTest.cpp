// Which control a press reaches, when it clicks, and what the game sees of
// it: a small UI on a portrait window, with the pointer fed frame by frame
// as the window backend feeds it.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"

using namespace engine;

namespace {

// What a game component reading the pointer would see in one frame.
struct GameView {
  bool down = false, held = false, up = false;
};

struct Ui {
  Scene scene;
  Input input;
  UiEventSystem* events = nullptr;
  Object* root = nullptr;
  std::vector<std::string> clicks;
  std::vector<GameView> seen;

  Ui() {
    scene.SetService(&input);
    root = &scene.CreateObject("UI");
    events = &root->AddComponent<UiEventSystem>();
  }
  // A button whose rectangle spans (x0, y0)–(x1, y1) window pixels of the 540 × 960 window.
  Button& AddButton(const std::string& name, float x0, float y0, float x1, float y1, Object* parent = nullptr) {
    Object& o = scene.CreateObject(name, &(parent ? *parent : *root).transform());
    Place(o, x0, y0, x1, y1);
    Button& b = o.AddComponent<Button>();
    b.handlers.push_back([this, name] { clicks.push_back(name); });
    return b;
  }
  static void Place(Object& o, float x0, float y0, float x1, float y1) {
    ScreenRect& r = o.AddComponent<ScreenRect>();
    r.anchorMin = r.anchorMax = {0, 0, 0};
    r.offsetMin = {x0, y0, 0};
    r.offsetMax = {x1, y1, 0};
  }
  // One frame: the backend's events, then the UI, then what the game reads.
  void Frame(const std::function<void(Input&)>& feed = {}) {
    input.BeginFrame();
    if (feed) feed(input);
    events->Route(input);
    seen.push_back({input.GetPointerDown(), input.GetPointer(), input.GetPointerUp()});
  }
  void Press(float x, float y) { Frame([&](Input& i) { i.PointerPress({x, y, 0}); }); }
  void Move(float x, float y) { Frame([&](Input& i) { i.PointerMove({x, y, 0}); }); }
  void Release(float x, float y) { Frame([&](Input& i) { i.PointerRelease({x, y, 0}); }); }
  bool GameSawAnything() const {
    for (const GameView& v : seen) {
      if (v.down || v.held || v.up) return true;
    }
    return false;
  }
};

struct Gesture {
  const char* name;
  std::vector<std::pair<char, Vector3>> steps;  // 'p'ress, 'm'ove, 'r'elease
  int clicks;
  bool gameSees;
};

void PrintTo(const Gesture& c, std::ostream* os) { *os << c.name; }

class PressGestures : public ::testing::TestWithParam<Gesture> {};

TEST_P(PressGestures, ClickOnlyWhenPressAndReleaseAreOnTheSameButton) {
  const Gesture& g = GetParam();
  Ui ui;
  ui.AddButton("pause", 16, 872, 88, 944);
  for (const auto& [kind, at] : g.steps) {
    if (kind == 'p') ui.Press(at.x, at.y);
    if (kind == 'm') ui.Move(at.x, at.y);
    if (kind == 'r') ui.Release(at.x, at.y);
  }
  ui.Frame();
  EXPECT_EQ(static_cast<int>(ui.clicks.size()), g.clicks);
  EXPECT_EQ(ui.GameSawAnything(), g.gameSees) << "a press on a control must be the UI's alone, any other the game's";
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, PressGestures,
    ::testing::Values(
        Gesture{"TapInside", {{'p', {50, 900, 0}}, {'r', {52, 905, 0}}}, 1, false},
        Gesture{"HoldWhileMovingInsideThenRelease", {{'p', {20, 880, 0}}, {'m', {80, 930, 0}}, {'m', {60, 900, 0}}, {'r', {60, 900, 0}}}, 1, false},
        Gesture{"TapOnTheEdge", {{'p', {16, 872, 0}}, {'r', {16, 872, 0}}}, 1, false},
        Gesture{"PressOutside", {{'p', {270, 480, 0}}, {'r', {270, 480, 0}}}, 0, true},
        Gesture{"PressJustOutside", {{'p', {89, 900, 0}}, {'r', {89, 900, 0}}}, 0, true},
        Gesture{"DragOffAndRelease", {{'p', {50, 900, 0}}, {'m', {200, 700, 0}}, {'r', {200, 700, 0}}}, 0, false},
        Gesture{"DragInFromOutside", {{'p', {270, 480, 0}}, {'m', {50, 900, 0}}, {'r', {50, 900, 0}}}, 0, true},
        Gesture{"DragOffAndBackOn", {{'p', {50, 900, 0}}, {'m', {300, 900, 0}}, {'m', {50, 900, 0}}, {'r', {50, 900, 0}}}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerRouting, APressAndReleaseInOneFrameClicksOnce) {
  Ui ui;
  ui.AddButton("b", 100, 100, 200, 200);
  ui.Frame([](Input& i) {
    i.PointerPress({150, 150, 0});
    i.PointerRelease({150, 150, 0});
  });
  ui.Frame();
  EXPECT_EQ(ui.clicks.size(), 1u);
  EXPECT_FALSE(ui.GameSawAnything());
}

TEST(PointerRouting, EachEdgeOfAFrameIsRoutedWhereAndInTheOrderItHappened) {
  // A click's handler may change what the next press of the same frame reaches.
  Ui ui;
  Button& first = ui.AddButton("first", 100, 100, 200, 200);
  Button& second = ui.AddButton("second", 300, 100, 400, 200);
  second.gameObject().SetActive(false);
  first.handlers.push_back([&] { second.gameObject().SetActive(true); });
  ui.Press(150, 150);
  ui.Frame([](Input& i) {
    i.PointerRelease({150, 150, 0});  // clicks "first", which shows "second"
    i.PointerPress({350, 150, 0});    // lands on "second", shown by then
    i.PointerRelease({350, 150, 0});
    i.PointerPress({500, 500, 0});  // open screen: the game's, though "second" was held this frame
  });
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"first", "second"}));
  const std::span<const PointerEdge> edges = ui.input.pointerEdges();
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_TRUE(edges[0].claimed && edges[1].claimed && edges[2].claimed);
  EXPECT_FALSE(edges[3].claimed);
  EXPECT_TRUE(ui.seen.back().down && ui.seen.back().held) << "the last press is the game's";
}

TEST(PointerRouting, AButtonThatIsNotInteractableTakesThePressAndDoesNothing) {
  Ui ui;
  Button& b = ui.AddButton("revive", 100, 100, 200, 200);
  b.interactable = false;
  ui.Press(150, 150);
  EXPECT_FALSE(b.pressed());
  ui.Release(150, 150);
  EXPECT_TRUE(ui.clicks.empty());
  EXPECT_FALSE(ui.GameSawAnything()) << "the press over a dimmed control still must not turn the tower";
}

TEST(PointerRouting, AnInactiveButtonOrOneInAnInactiveGroupIsNotThere) {
  Ui ui;
  Object& group = ui.scene.CreateObject("RestartObj", &ui.root->transform());
  ui.AddButton("restart", 100, 100, 200, 200, &group);
  Button& next = ui.AddButton("next", 300, 100, 400, 200);
  group.SetActive(false);
  next.gameObject().SetActive(false);
  for (float x : {150.0f, 350.0f}) {
    ui.Press(x, 150);
    ui.Release(x, 150);
  }
  EXPECT_TRUE(ui.clicks.empty());
  EXPECT_TRUE(ui.GameSawAnything()) << "presses where nothing is shown belong to the game";
}

TEST(PointerRouting, AButtonSwitchedOffDuringThePressIsNotClicked) {
  Ui ui;
  Button& b = ui.AddButton("b", 100, 100, 200, 200);
  ui.Press(150, 150);
  EXPECT_TRUE(b.pressed());
  b.gameObject().SetActive(false);
  ui.Release(150, 150);
  b.gameObject().SetActive(true);
  EXPECT_TRUE(ui.clicks.empty());
  EXPECT_FALSE(b.pressed());
}

TEST(PointerRouting, TheTopmostElementTakesThePressAndAnOverlayShieldsWhatLiesUnder) {
  Ui ui;
  ui.AddButton("under", 100, 100, 300, 300);
  ui.AddButton("over", 150, 150, 250, 250);
  ui.Press(200, 200);
  ui.Release(200, 200);
  ui.Press(120, 120);
  ui.Release(120, 120);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"over", "under"}));

  // A dimming overlay on top: no control under it is reached, and the game
  // does not get the press either.
  Object& dark = ui.scene.CreateObject("DarkPanel", &ui.root->transform());
  Ui::Place(dark, 0, 0, 540, 960);
  dark.AddComponent<Image>().raycastTarget = true;
  ui.clicks.clear();
  ui.seen.clear();
  ui.Press(200, 200);
  ui.Release(200, 200);
  EXPECT_TRUE(ui.clicks.empty());
  EXPECT_FALSE(ui.GameSawAnything());
  // A picture that is not marked to take presses lets them through.
  dark.GetComponent<Image>()->raycastTarget = false;
  ui.Press(200, 200);
  ui.Release(200, 200);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"over"}));
}

TEST(PointerRouting, APressOnAPictureInsideAButtonReachesThatButton) {
  Ui ui;
  Button& b = ui.AddButton("resume", 100, 100, 228, 228);
  Object& icon = ui.scene.CreateObject("Icon", &b.transform());
  Ui::Place(icon, 0, 0, 128, 128);  // inside the button's own rectangle
  icon.AddComponent<Image>().raycastTarget = true;
  ui.Press(164, 164);
  EXPECT_TRUE(b.pressed());
  ui.Release(164, 164);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"resume"}));
}

TEST(PointerRouting, TheHeldLookFollowsThePointerOnAndOffTheButton) {
  Ui ui;
  Button& b = ui.AddButton("b", 100, 100, 200, 200);
  ui.Press(150, 150);
  EXPECT_TRUE(b.pressed());
  ui.Move(250, 150);
  EXPECT_FALSE(b.pressed());
  ui.Move(150, 150);
  EXPECT_TRUE(b.pressed());
  ui.Release(150, 150);
  EXPECT_FALSE(b.pressed());
}

TEST(PointerRouting, LaysOutOnTheWindowTheInputReports) {
  Ui ui;
  // Top-right corner button, 72 units: at 1080 × 1920 it is 144 pixels.
  Object& o = ui.scene.CreateObject("sound", &ui.root->transform());
  ScreenRect& r = o.AddComponent<ScreenRect>();
  r.anchorMin = r.anchorMax = {1, 1, 0};
  r.offsetMin = {-88, -88, 0};
  r.offsetMax = {-16, -16, 0};
  o.AddComponent<Button>().handlers.push_back([&] { ui.clicks.push_back("sound"); });
  ui.input.SetScreenSize(1080, 1920);
  ui.Press(1000, 1840);
  ui.Release(1000, 1840);
  EXPECT_EQ(ui.clicks.size(), 1u);
  // The same pixel on a 540 × 960 window is off-screen: nothing there.
  ui.input.SetScreenSize(540, 960);
  EXPECT_EQ(ui.events->HitTest(1000, 1840, UiCanvas::ForWindow(540, 960)).rect, nullptr);
}

}  // namespace
