// The real game scene's UI: on every screen, each shown control lies on the
// window, is big enough for a thumb and can be pressed at its middle (no
// panel covers it); a press on a control never turns the tower; every
// picture the scene names is in the atlas, the skins' in their own colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/IconAtlas.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "gyrel/view/ball/BallMaterialApplier.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/UIController.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Touch targets: 9 mm, 48 dp; on the 540 × 960 phone at 160 dpi, 48 pixels.
constexpr float kMinTouchPixels = 48;

struct Window {
  const char* name;
  int width, height;
  bool phone = false;  // laid out as the browser lays out a phone's screen
  UiCanvas canvas() const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return phone ? UiCanvas::ForPhone(w, h) : UiCanvas::ForWindow(w, h);
  }
};
// The phone on its side: 844 × 390 CSS px at a pixel ratio of 2.
const Window kWindows[] = {{"portrait", 540, 960}, {"wide", 1280, 720}, {"phone on its side", 1688, 780, true}};

// The game on the repository's content with its own save folder, drawn nowhere
// but with the icon atlas a window would give it.
struct Game {
  std::string saves;
  IconAtlas icons;
  std::unique_ptr<gyrel::app::GameSession> session;

  Game() {
    Application::Reset();
    std::string tmpl = (fs::temp_directory_path() / "gyrel-ui-XXXXXX").string();
    saves = mkdtemp(tmpl.data());
    gyrel::app::SessionConfig config;
    config.contentDir = std::string(GYREL_SOURCE_DIR) + "/data";
    config.saveFolder = saves;
    config.seed = 7;
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->scene().SetService(&icons);
    session->Load();
    session->RunFrame();
  }
  ~Game() {
    session.reset();
    std::error_code ec;
    fs::remove_all(saves, ec);
  }
  Scene& scene() { return session->scene(); }
  gyrel::UIController& ui() { return *session->Find<gyrel::UIController>(); }
  gyrel::GameController& game() { return *session->Find<gyrel::GameController>(); }
  UiEventSystem& events() { return *scene().Find("UI")->GetComponent<UiEventSystem>(); }
  Object& Find(const std::string& path) { return *scene().Find(path); }
  PixelRect RectOf(const std::string& path, const Window& w = kWindows[0]) {
    return Find(path).GetComponent<ScreenRect>()->Layout(w.canvas());
  }
  void Frame(const std::function<void(Input&)>& feed = {}) { session->RunFrame(feed); }
  void Tap(const std::string& path) {
    const PixelRect r = RectOf(path);
    Frame([&](Input& i) { i.PointerPress({r.centreX(), r.centreY(), 0}); });
    Frame([&](Input& i) { i.PointerRelease({r.centreX(), r.centreY(), 0}); });
  }
};

std::string PathOf(const Object& o) {
  std::string path = o.name();
  for (const Transform* p = o.transform().parent(); p; p = p->parent()) path = p->object().name() + "/" + path;
  return path;
}

void ShownButtons(const Object& o, std::vector<const Button*>& out) {
  if (!o.activeInHierarchy()) return;
  if (const auto* b = o.GetComponent<Button>(); b && b->enabled()) out.push_back(b);
  for (const Transform* c : o.transform().children()) ShownButtons(c->object(), out);
}

// The message panel's text, when it shows one (the pause screen's, the
// tutorial's, the revive offer's).
const Text* ShownMessage(Game& g) {
  const Object* panel = g.scene().Find("UI/MessagePanel/MessageText");
  const Text* t = panel && panel->activeInHierarchy() ? panel->GetComponent<Text>() : nullptr;
  return t && t->enabled() && !t->text().empty() ? t : nullptr;
}

bool Overlap(const PixelRect& a, const PixelRect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Every shown control of the current screen, on both windows.
void ExpectControlsUsable(Game& g, const std::string& screen) {
  std::vector<const Button*> buttons;
  ShownButtons(*g.scene().Find("UI"), buttons);
  ASSERT_FALSE(buttons.empty()) << screen;
  const Text* message = ShownMessage(g);
  for (const Window& w : kWindows) {
    const UiCanvas canvas = w.canvas();
    std::vector<PixelRect> rects;
    for (const Button* b : buttons) {
      const std::string at = screen + ", " + w.name + ": " + PathOf(b->gameObject());
      const auto* rect = b->gameObject().GetComponent<ScreenRect>();
      ASSERT_NE(rect, nullptr) << at << " has no place on screen";
      const PixelRect r = rect->Layout(canvas);
      EXPECT_GE(r.x0, 0) << at;
      EXPECT_GE(r.y0, 0) << at;
      EXPECT_LE(r.x1, static_cast<float>(w.width)) << at;
      EXPECT_LE(r.y1, static_cast<float>(w.height)) << at;
      EXPECT_GE(r.width(), kMinTouchPixels) << at;
      EXPECT_GE(r.height(), kMinTouchPixels) << at;
      const UiEventSystem::Hit hit = g.events().HitTest(r.centreX(), r.centreY(), canvas);
      // Only the dimming overlay may cover a control, and only the HUD's:
      // while the screen is dimmed the ball is not in play.
      const bool dimmedHud = hit.rect && hit.rect->gameObject().name() == "DarkPanel" &&
                             PathOf(b->gameObject()).rfind("UI/HUD/", 0) == 0;
      if (!dimmedHud) {
        EXPECT_EQ(hit.button, b) << at << " is covered at its middle by "
                                 << (hit.rect ? PathOf(hit.rect->gameObject()) : std::string("nothing"));
      }
      for (size_t k = 0; k < rects.size(); ++k) {
        EXPECT_FALSE(Overlap(r, rects[k])) << at << " overlaps " << PathOf(buttons[k]->gameObject());
      }
      // No control hides the message the screen shows.
      if (message) {
        const PixelRect m = message->gameObject().GetComponent<ScreenRect>()->Layout(canvas);
        EXPECT_FALSE(Overlap(r, m)) << at << " covers the message \"" << message->text() << "\"";
      }
      rects.push_back(r);
    }
  }
}

TEST(GameScreens, EveryShownControlLiesOnTheWindowIsThumbSizedAndUncovered) {
  Game g;
  gyrel::UIController& ui = g.ui();
  ExpectControlsUsable(g, "start screen");
  g.game().Pause();
  ExpectControlsUsable(g, "pause screen");
  ui.ToggleBallsPanel();
  ASSERT_TRUE(ui.ballsMenu->activeInHierarchy());
  ExpectControlsUsable(g, "skins panel over the pause screen");
  ui.ToggleBallsPanel();
  g.game().ResumeGame();
  ui.ToggleBallsPanel();
  ExpectControlsUsable(g, "skins panel over the start screen");
  ui.ToggleBallsPanel();
  ui.DisableTutorialMessage();
  ExpectControlsUsable(g, "in play");
  ui.ActivateRestartPanel();
  ExpectControlsUsable(g, "death with the revive offer");
  ui.UpdateReviveTimer(0);
  ExpectControlsUsable(g, "death, offer run out");
  ui.RestartButton();
  ui.EndLevel();
  ExpectControlsUsable(g, "level end");
}

TEST(GameScreens, ThePausedGameDimsTheHudSoItsPauseControlCannotBePressedAgain) {
  Game g;
  g.game().Pause();
  const PixelRect pause = g.RectOf("UI/HUD/PauseButton");
  const auto hit = g.events().HitTest(pause.centreX(), pause.centreY(), UiCanvas::ForWindow(540, 960));
  ASSERT_NE(hit.rect, nullptr);
  EXPECT_EQ(hit.button, nullptr) << "reached " << PathOf(hit.rect->gameObject());
}

TEST(GameScreens, APressOnTheHudsPauseControlPausesWithoutTurningTheTower) {
  Game g;
  const Transform& tower = g.game().transform();
  const Quaternion before = tower.rotation();
  const PixelRect pause = g.RectOf("UI/HUD/PauseButton");
  // The thumb goes down on the control and slides 20 pixels before lifting.
  g.Frame([&](Input& i) { i.PointerPress({pause.centreX() - 10, pause.centreY(), 0}); });
  g.Frame([&](Input& i) { i.PointerMove({pause.centreX() + 10, pause.centreY(), 0}); });
  EXPECT_FALSE(g.game().gamePaused) << "the control acts on release, not on press";
  g.Frame([&](Input& i) { i.PointerRelease({pause.centreX() + 10, pause.centreY(), 0}); });
  EXPECT_TRUE(g.game().gamePaused);
  EXPECT_NEAR(std::abs(glm::dot(before, tower.rotation())), 1, 1e-6f) << "the press on the control turned the tower";

  // Resume by its control, then the same slide over open screen turns the tower.
  g.Tap("UI/ResumeButton");
  ASSERT_FALSE(g.game().gamePaused);
  g.Frame([&](Input& i) { i.PointerPress({200, 500, 0}); });
  g.Frame([&](Input& i) { i.PointerMove({220, 500, 0}); });
  g.Frame([&](Input& i) { i.PointerRelease({220, 500, 0}); });
  EXPECT_LT(std::abs(glm::dot(before, tower.rotation())), 0.999f) << "a drag over open screen must turn the tower";
}

TEST(GameScreens, TheSettingsControlsSwitchAndSaveThroughThePointer) {
  Game g;
  const bool sound = g.game().soundOn;
  g.Tap(sound ? "UI/SettingsUI/SoundOn" : "UI/SettingsUI/SoundOff");
  EXPECT_EQ(g.game().soundOn, !sound);
  EXPECT_EQ(g.Find("UI/SettingsUI/SoundOn").activeSelf(), !sound);
  g.Tap("UI/SettingsUI/BallsToggle");
  EXPECT_TRUE(g.ui().ballsMenu->activeInHierarchy());
  // The first skin is unlocked from the start; tapping it selects it and moves the marker onto it.
  g.Tap("UI/BallsMenu/SkinButton0");
  const PixelRect marker = g.RectOf("UI/BallsMenu/Selection");
  const PixelRect first = g.RectOf("UI/BallsMenu/SkinButton0");
  EXPECT_TRUE(marker.Contains(first.centreX(), first.centreY()));
  // A locked skin's button does nothing when tapped.
  ASSERT_FALSE(g.game().unlockedSkins.at(7));
  g.Tap("UI/BallsMenu/SkinButton7");
  EXPECT_EQ(g.game().currentSelectedSkinIndex, 0);
  g.Tap("UI/SettingsUI/BallsToggle");
  EXPECT_FALSE(g.ui().ballsMenu->activeInHierarchy());
}

TEST(GameScreens, EveryPictureTheSceneNamesIsDrawnAndSkinsShowTheirOwnColours) {
  Game g;
  g.ui().ToggleBallsPanel();  // the skin buttons take their pictures
  std::vector<Image*> images;
  g.scene().Find("UI")->GetComponentsInChildren<Image>(images, true);
  int named = 0;
  for (const Image* image : images) {
    if (image->sprite.empty()) continue;
    ++named;
    EXPECT_NE(g.icons.Find(image->sprite), nullptr) << PathOf(image->gameObject()) << " names \"" << image->sprite << "\"";
  }
  EXPECT_GT(named, 20);
  for (const gyrel::BallSkinAsset& skin : g.session->content().skins) {
    const Icon* icon = g.icons.Find(skin.icon);
    ASSERT_NE(icon, nullptr) << skin.icon;
    // The middle of the ball is the skin's colour, shaded.
    const Color c = g.icons.PixelAt(icon->x + icon->size / 2, icon->y + icon->size / 2);
    const Vector3 seen(c.r, c.g, c.b), wanted(skin.ballColor.r, skin.ballColor.g, skin.ballColor.b);
    ASSERT_GT(glm::length(wanted), 0.05f) << skin.icon;
    EXPECT_GT(glm::dot(glm::normalize(seen), glm::normalize(wanted)), 0.99f) << skin.icon;
    EXPECT_FLOAT_EQ(c.a, 1) << skin.icon;
  }
}

TEST(IconAtlas, PicturesHaveTheirShapes) {
  const IconAtlas atlas;
  // (picture, point in cell coordinates −1…1 with y up, opaque there?)
  struct Probe {
    const char* name;
    float x, y;
    bool opaque;
  };
  const Probe probes[] = {
      {"disc", 0, 0, true},      {"disc", 0.99f, 0.99f, false}, {"ring", 0, 0, false},
      {"ring", 0, 0.86f, true},  {"pause", 0, 0, false},        {"pause", -0.22f, 0, true},
      {"play", 0, 0, true},      {"play", 0.5f, 0.4f, false},   {"lock", 0, -0.18f, false},
      {"lock", 0.3f, -0.3f, true}, {"privacy", 0, 0.3f, true},  {"privacy", 0.3f, 0, false},
      {"panel", 0, 0, true},     {"panel", -0.99f, 0.99f, false}, {"frame", 0, 0, false},
      {"quit", 0, 0, true},      {"quit", 0, 0.38f, false},     {"restart", 0, 0, false},
      {"restart", -0.44f, 0, true},
  };
  for (const Probe& p : probes) {
    const Icon* icon = atlas.Find(p.name);
    ASSERT_NE(icon, nullptr) << p.name;
    const int px = icon->x + static_cast<int>((p.x + 1) * 0.5f * static_cast<float>(icon->size - 1));
    const int py = icon->y + static_cast<int>((1 - p.y) * 0.5f * static_cast<float>(icon->size - 1));
    const float alpha = atlas.PixelAt(px, py).a;
    if (p.opaque) {
      EXPECT_GT(alpha, 0.9f) << p.name << " at " << p.x << ", " << p.y;
    } else {
      EXPECT_LT(alpha, 0.1f) << p.name << " at " << p.x << ", " << p.y;
    }
  }
  for (const char* pair : {"sound_on", "sound_off", "vibrate_on", "vibrate_off", "balls", "next"}) {
    EXPECT_NE(atlas.Find(pair), nullptr) << pair;
  }
}

// The pictures' pixels, pinned by a hash: painting them another way (a
// faster one, say) must leave every pixel as it was, a ball's too.
TEST(IconAtlas, PicturesKeepTheirPixels) {
  IconAtlas atlas;
  atlas.AddBall("ball_a", Color{0.9f, 0.3f, 0.2f, 1}, Color{0.2f, 0.4f, 0.9f, 1}, Color{1, 1, 1, 1});
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const uint8_t byte : atlas.pixels()) hash = (hash ^ byte) * 1099511628211ull;
  EXPECT_EQ(hash, 0xac891e0f7bd37f69ull) << std::hex << hash;
}

TEST(IconAtlas, ABallAddedAfterTheReleasePaintsEveryPictureAgainInItsCell) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  IconAtlas kept;
  kept.AddBall("ball_a", red, blue, white);
  kept.AddBall("ball_b", blue, red, white);
  kept.AddBall("ball_a", blue, blue, white);  // redrawn in its own cell

  IconAtlas released;
  released.AddBall("ball_a", red, blue, white);
  released.ReleasePixels();
  EXPECT_TRUE(released.pixels().empty());
  const unsigned before = released.version();
  released.AddBall("ball_b", blue, red, white);
  released.AddBall("ball_a", blue, blue, white);
  EXPECT_GT(released.version(), before) << "the renderer would not upload the new pictures";
  EXPECT_EQ(released.Names(), kept.Names());
  for (const std::string& name : kept.Names()) {
    EXPECT_EQ(released.Find(name)->x, kept.Find(name)->x) << name;
    EXPECT_EQ(released.Find(name)->y, kept.Find(name)->y) << name;
  }
  EXPECT_TRUE(released.pixels() == kept.pixels());
}

// Painted as drawn, a picture is painted when it is first looked up, with
// the pixels it has painted at once; only what is looked up goes to the
// texture, and a second texture taking the atlas is told to take it whole.
TEST(IconAtlas, APicturePaintedAsDrawnHasThePixelsOfOnePaintedAtOnce) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  IconAtlas now;
  IconAtlas asDrawn(IconAtlas::Painting::AsDrawn);
  for (IconAtlas* atlas : {&now, &asDrawn}) atlas->AddBall("ball_a", red, blue, white);
  std::vector<const Icon*> fresh;
  const void* texture = &fresh;
  asDrawn.TakeFresh(texture, fresh);
  const auto cellAlpha = [](const IconAtlas& atlas, const Icon& cell) {
    float sum = 0;
    for (int y = cell.y; y < cell.y + cell.size; y += 8) {
      for (int x = cell.x; x < cell.x + cell.size; x += 8) sum += atlas.PixelAt(x, y).a;
    }
    return sum;
  };
  for (const std::string& name : now.Names()) {
    if (name == "white") continue;
    // (Read through the eager atlas's copy of the place: a look-up would paint it.)
    EXPECT_EQ(cellAlpha(asDrawn, *now.Find(name)), 0.0f) << name << " painted before it was drawn";
  }
  const unsigned before = asDrawn.version();
  for (const std::string& name : now.Names()) {
    const Icon* cell = asDrawn.Find(name);
    ASSERT_NE(cell, nullptr) << name;
    EXPECT_EQ(cell->x, now.Find(name)->x) << name;
    EXPECT_EQ(cell->y, now.Find(name)->y) << name;
  }
  EXPECT_GT(asDrawn.version(), before) << "the renderer would not upload the new pictures";
  EXPECT_TRUE(asDrawn.pixels() == now.pixels());
  ASSERT_TRUE(asDrawn.TakeFresh(texture, fresh));
  EXPECT_EQ(fresh.size(), now.Names().size() - 1) << "each picture painted goes to the texture once";

  // Redrawn in new colours after the texture took the pixels: only that cell is painted again.
  asDrawn.ReleasePixels();
  now.AddBall("ball_a", blue, blue, white);
  asDrawn.AddBall("ball_a", blue, blue, white);
  const Icon* ball = asDrawn.Find("ball_a");
  ASSERT_TRUE(asDrawn.TakeFresh(texture, fresh));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0], ball);
  const Color centre = asDrawn.PixelAt(ball->x + ball->size / 2, ball->y + ball->size / 2);
  EXPECT_EQ(centre.r, now.PixelAt(ball->x + ball->size / 2, ball->y + ball->size / 2).r);
  EXPECT_LT(centre.r, 0.1f);
  int other = 0;
  EXPECT_FALSE(asDrawn.TakeFresh(&other, fresh)) << "another texture must take the whole atlas";
  asDrawn.Restore();
  EXPECT_TRUE(asDrawn.pixels() == now.pixels());
}

}  // namespace
