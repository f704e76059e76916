// Colour themes on the real game scene: how the next theme is drawn at level
// creation, what a theme paints, the objects that keep a colour of their own
// through every theme change, and that every theme keeps the obstacles and the
// HUD readable by brightness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/render/HudRenderer.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "gyrel/view/ui/GyrelMaterialApplier.h"
#include "gyrel/view/ui/GyrelRenderer.h"
#include "tests/play/PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Color;

namespace {

/// `count` themes with distinct colours; theme i's wall is (i/10, 0.5, 0.2).
json Themes(int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    auto hex = [](int v) {
      char s[16];
      std::snprintf(s, sizeof s, "%02x", v & 0xff);
      return std::string(s);
    };
    const std::string n = hex(20 * i + 10);
    list.push_back({{"name", "theme" + std::to_string(i)},
                    {"wallColor", "#" + n + "8033"},
                    {"obstacleColor", "#ff" + n + "00"},
                    {"breakableColor", "#00ff" + n},
                    {"boostColor", "#" + n + n + "ff"},
                    {"tunnelColor", "#3" + n.substr(1) + "4060"},
                    {"backgroundColor", "#0a0b" + n}});
  }
  return {{"themes", list}};
}

/// Content edit: `themes` themes and levels of a single tier (cheap to build).
GameOptions ThemeGame(int themes, std::function<void(const ContentCopy&)> more = {}) {
  GameOptions o;
  o.editContent = [=](const ContentCopy& c) {
    c.Write("themes.json", Themes(themes));
    c.Edit("levels.json", [](json& levels) {
      for (json& level : levels["levels"]) level["GyrelPath"] = json::array({"Start"});
    });
    if (more) more(c);
  };
  return o;
}

/// Builds a level on a multiple of 4 with the flag clear, which changes the
/// theme; the new index.
int ChangeThemeFrom(Game& game, int current) {
  GameController& controller = game.controller();
  controller.currentThemeIndex = current;
  controller.themeChanged = false;
  controller.levelNo = 8;
  controller.ClearLevel();
  controller.CreateLevel();
  return controller.currentThemeIndex;
}

/// A game whose renderers find their shared materials, as in a window run.
struct PaintedGame {
  engine::MaterialLibrary materials;
  Game game;
  explicit PaintedGame(const GameOptions& options) : game(options) {
    game.scene().SetService(&materials);
    game.Start();
  }
  ~PaintedGame() { game.scene().SetService<engine::MaterialLibrary>(nullptr); }
};

}  // namespace

TEST(ThemeChoice, DrawsEveryOtherThemeWithTheNextOneTwiceAsLikely) {
  struct Case {
    const char* name;
    int themes, current;
    std::vector<double> expected;  // probability of each new index
  };
  const Case cases[] = {
      {"five themes, current 2", 5, 2, {0.2, 0.2, 0.0, 0.4, 0.2}},
      {"five themes, current 4 (the draw wraps to 0)", 5, 4, {0.4, 0.2, 0.2, 0.2, 0.0}},
      {"two themes flip", 2, 0, {0.0, 1.0}},
      {"two themes flip back", 2, 1, {1.0, 0.0}},
      {"one theme stays", 1, 0, {1.0}},
      {"current outside the list", 5, 7, {0.2, 0.2, 0.2, 0.2, 0.2}},
  };
  constexpr int kDraws = 1000;
  for (const Case& c : cases) {
    Game game(ThemeGame(c.themes));
    game.Start();
    GyrelMaterialApplier& applier = game.Get<GyrelMaterialApplier>();
    std::vector<int> counts(static_cast<size_t>(c.themes), 0);
    for (int i = 0; i < kDraws; ++i) {
      const int painted = applier.paintCount();
      const int r = ChangeThemeFrom(game, c.current);
      ASSERT_GE(r, 0) << c.name;
      ASSERT_LT(r, c.themes) << c.name;
      ++counts[static_cast<size_t>(r)];
      // The new theme is painted at once and the flag is set.
      ASSERT_EQ(applier.paintCount(), painted + 1) << c.name;
      ASSERT_EQ(applier.painted().name, "theme" + std::to_string(r)) << c.name;
      ASSERT_TRUE(game.controller().themeChanged) << c.name;
      if (i % 200 == 199) game.Frame();  // lets the cleared towers go
    }
    for (size_t k = 0; k < counts.size(); ++k) {
      const double p = c.expected[k];
      const double seen = static_cast<double>(counts[k]) / kDraws;
      if (p == 0.0 || p == 1.0) {
        EXPECT_EQ(seen, p) << c.name << ": index " << k;
      } else {
        // Five standard deviations of a share over kDraws draws.
        const double tolerance = 5 * std::sqrt(p * (1 - p) / kDraws);
        EXPECT_NEAR(seen, p, tolerance) << c.name << ": index " << k;
      }
    }
  }
}

TEST(ThemeChoice, TheNewIndexIsSavedAtOnce) {
  Game game(ThemeGame(5));
  game.Start();
  const int r = ChangeThemeFrom(game, 2);
  const std::optional<GyrelProgress> saved = game.session->store().Load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->currentThemeIndex, r);
  EXPECT_TRUE(saved->themeChanged);
}

TEST(ThemePaint, TheTunnelAndTheEndMarkerShareTheTunnelColour) {
  PaintedGame painted(ThemeGame(5));
  GyrelMaterialApplier& applier = painted.game.Get<GyrelMaterialApplier>();
  const engine::MeshRenderer& marker =
      *painted.game.scene().Find("EndCollider/Marker")->GetComponent<engine::MeshRenderer>();
  for (const ColorTheme& theme : applier.themes) {
    applier.ApplyTheme(theme);
    const engine::Material* tunnel = painted.materials.Find(GyrelMaterialApplier::kTunnelMaterial);
    const engine::Material* end = painted.materials.Find(GyrelMaterialApplier::kEndMaterial);
    ASSERT_TRUE(tunnel && end) << theme.name;
    EXPECT_EQ(tunnel->color(), theme.tunnelColor) << theme.name;
    EXPECT_EQ(end->color(), theme.tunnelColor) << theme.name;
    EXPECT_EQ(marker.drawColor(), theme.tunnelColor) << theme.name;
    // And the blocks and the sky take theirs.
    EXPECT_EQ(painted.materials.Find(GyrelMaterialApplier::kWallMaterial)->color(), theme.wallColor) << theme.name;
    EXPECT_EQ(painted.materials.Find(GyrelMaterialApplier::kObstacleMaterial)->color(), theme.obstacleColor);
    EXPECT_EQ(painted.materials.Find(GyrelMaterialApplier::kBreakableMaterial)->color(), theme.breakableColor);
    EXPECT_EQ(painted.materials.Find(GyrelMaterialApplier::kBoostMaterial)->color(), theme.boostColor);
    EXPECT_EQ(painted.materials.Find(GyrelMaterialApplier::kSkyMaterial)->color(), theme.backgroundColor);
  }
}

namespace {

const Color kOwnColour{18 / 255.0f, 171 / 255.0f, 52 / 255.0f, 1};

/// Adds two wall-material objects to the scene: "OwnColour" keeps its colour
/// through a GyrelRenderer on the parent of its mesh, "PlainWall" does not.
void AddColouredObjects(const ContentCopy& c) {
  c.Edit("scene.json", [](json& scene) {
    const json mesh = {{"type", "MeshRenderer"}, {"material", "Wall"}, {"kind", "sphere"}, {"radius", 0.3}};
    scene["objects"].push_back({{"name", "OwnColour"},
                                {"components", {{{"type", "GyrelRenderer"}, {"color", "#12ab34"}}}},
                                {"children", {{{"name", "Body"}, {"components", {mesh}}}}}});
    scene["objects"].push_back({{"name", "PlainWall"}, {"components", {mesh}}});
  });
}

}  // namespace

TEST(OwnColour, KeepsItsColourThroughThemeChangesWhileAPlainRendererFollows) {
  PaintedGame painted(ThemeGame(5, AddColouredObjects));
  Game& game = painted.game;
  engine::Object& own = *game.scene().Find("OwnColour");
  const auto& ownMesh = *own.transform().Find("Body")->object().GetComponent<engine::MeshRenderer>();
  const auto& plain = *game.scene().Find("PlainWall")->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(own.GetComponent<GyrelRenderer>()->renderer(), &ownMesh);
  // Both draw with the one shared wall material; only the block differs.
  ASSERT_NE(ownMesh.sharedMaterial(), nullptr);
  EXPECT_EQ(ownMesh.sharedMaterial(), plain.sharedMaterial());

  const std::vector<ColorTheme>& themes = game.Get<GyrelMaterialApplier>().themes;
  int current = game.controller().currentThemeIndex;
  for (int change = 0; change < 12; ++change) {
    current = ChangeThemeFrom(game, current);
    const Color wall = themes[static_cast<size_t>(current)].wallColor;
    EXPECT_EQ(plain.drawColor(), wall) << "change " << change;
    EXPECT_EQ(ownMesh.drawColor(), kOwnColour) << "change " << change;
    EXPECT_NE(ownMesh.drawColor(), wall);
  }

  // A copy takes the colour into its own renderer, not the original's.
  engine::Object& copy = game.scene().Instantiate(own, nullptr);
  const auto& copyMesh = *copy.transform().Find("Body")->object().GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(copy.GetComponent<GyrelRenderer>()->renderer(), &copyMesh);
  EXPECT_EQ(copyMesh.drawColor(), kOwnColour);
}

TEST(OwnColour, AnObjectWithoutARendererIsRefusedAtLoad) {
  Game game(ThemeGame(5, [](const ContentCopy& c) {
    c.Edit("scene.json", [](json& scene) {
      scene["objects"].push_back({{"name", "Lonely"},
                                  {"components", {{{"type", "GyrelRenderer"}, {"color", "#ffffff"}}}},
                                  {"children", {{{"name", "Empty"}}}}});
    });
  }));
  const size_t lonely = game.content.Read("scene.json")["objects"].size() - 1;
  try {
    game.Start();
    FAIL() << "the scene loaded";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(e.file().find("scene.json"), std::string::npos) << e.what();
    EXPECT_EQ(e.place(), "/objects/" + std::to_string(lonely) + "/components/0") << e.what();
    EXPECT_NE(e.fault().find("GyrelRenderer needs a renderer"), std::string::npos) << e.what();
  }
}

// --- Contrast ---------------------------------------------------------------------

namespace {

/// Relative luminance of a colour (sRGB, as the web's contrast rules define it).
float Luminance(const Color& c) {
  auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

/// The contrast ratio of two colours, 1 (the same brightness) to 21.
float Contrast(const Color& a, const Color& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

/// `over` seen through `shade` at the shade's alpha.
Color Blend(const Color& shade, const Color& over) {
  const float a = shade.a;
  return {shade.r * a + over.r * (1 - a), shade.g * a + over.g * (1 - a), shade.b * a + over.b * (1 - a), 1};
}

constexpr float kMinContrast = 3.0f;

}  // namespace

TEST(ThemeContrast, ObstaclesStandApartFromTheWallsAndThePoleByBrightnessInEveryTheme) {
  Game game;
  game.Start();
  // The pole and the pieces wear the materials that the themes paint.
  const engine::Object& tier = *game.controller()._gyrelList.at(0);
  const engine::Object* pole = tier.transform().Find("Pole") ? &tier.transform().Find("Pole")->object() : nullptr;
  ASSERT_NE(pole, nullptr);
  EXPECT_EQ(pole->GetComponent<engine::MeshRenderer>()->materialName(), GyrelMaterialApplier::kTunnelMaterial);

  const std::vector<ColorTheme>& themes = game.Get<GyrelMaterialApplier>().themes;
  ASSERT_EQ(themes.size(), 5u);
  for (const ColorTheme& t : themes) {
    SCOPED_TRACE(t.name);
    EXPECT_GE(Contrast(t.obstacleColor, t.wallColor), kMinContrast) << "obstacle against wall";
    EXPECT_GE(Contrast(t.obstacleColor, t.tunnelColor), kMinContrast) << "obstacle against the pole";
  }
}

TEST(ThemeContrast, HudTextAndThePopUpReadOverEverySkyAndRing) {
  Game game;
  game.Start();
  const std::vector<ColorTheme>& themes = game.Get<GyrelMaterialApplier>().themes;
  const engine::Object* hud = game.scene().Find("UI/HUD");
  ASSERT_NE(hud, nullptr);
  std::vector<const engine::Text*> texts;
  for (const char* name : {"LevelText", "ScoreText", "AddedScoreText"}) {
    const engine::Transform* t = hud->transform().Find(name);
    ASSERT_NE(t, nullptr) << name;
    texts.push_back(t->object().GetComponent<engine::Text>());
    ASSERT_NE(texts.back(), nullptr) << name;
  }
  for (const engine::Text* text : texts) {
    SCOPED_TRACE(text->gameObject().name());
    const Color c = text->color;
    if (engine::HudRenderer::HasRim(c)) {
      // The dark rim around each glyph stands between the text and whatever
      // lies behind it: the text must stand out from the rim on the lightest
      // and on the darkest ground.
      for (const Color& ground : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}}) {
        EXPECT_GE(Contrast(c, Blend(engine::HudRenderer::kRimShade, ground)), kMinContrast);
      }
      continue;
    }
    // Text without a rim must stand out from every sky and ring on its own.
    for (const ColorTheme& t : themes) {
      EXPECT_GE(Contrast(c, t.backgroundColor), kMinContrast) << t.name << " sky";
      EXPECT_GE(Contrast(c, t.wallColor), kMinContrast) << t.name << " rings";
    }
  }
}
