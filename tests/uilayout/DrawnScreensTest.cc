// The UI as drawn on a portrait phone window and a wide desktop window:
// pictures land where the layout puts them, in their colours, and the revive
// countdown ring shows only the part still left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "app/GameSession.h"
#include "app/WindowRun.h"
#include "engine/app/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/ScreenRect.h"
#include "gyrel/view/ui/UIController.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Window {
  const char* name;
  int width, height;
};

void PrintTo(const Window& c, std::ostream* os) { *os << c.name; }

class DrawnScreens : public ::testing::TestWithParam<Window> {};

struct Shot {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  // The colour at window pixel (x, y), origin bottom left, as 0…255 RGB.
  glm::vec3 At(float x, float y) const {
    const int col = static_cast<int>(x), row = height - 1 - static_cast<int>(y);
    const unsigned char* p = pixels.get() + (static_cast<size_t>(row) * width + col) * 3;
    return {p[0], p[1], p[2]};
  }
};

Shot Load(const std::string& path) {
  Shot s;
  int channels = 0;
  s.pixels.reset(stbi_load(path.c_str(), &s.width, &s.height, &channels, 3));
  return s;
}

TEST_P(DrawnScreens, PicturesAndTheCountdownRingLandWhereTheLayoutPutsThem) {
  const Window w = GetParam();
  Application::Reset();
  std::string tmpl = (fs::temp_directory_path() / "gyrel-drawn-XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  gyrel::app::SessionConfig config;
  config.contentDir = std::string(GYREL_SOURCE_DIR) + "/data";
  config.saveFolder = dir;
  config.seed = 3;
  auto session = std::make_unique<gyrel::app::GameSession>(config);
  gyrel::app::WindowRunSettings settings;
  settings.headless = true;
  settings.width = w.width;
  settings.height = w.height;
  settings.captureFolder = dir;
  settings.screenshots = {{3, dir + "/start.png"}, {5, dir + "/revive.png"}};
  std::string error;
  auto window = gyrel::app::WindowRun::Open(*session, settings, &error);
  if (!window) GTEST_SKIP() << "no window: " << error;
  session->Load();
  for (int frame = 1; frame <= 3; ++frame) window->Frame({});
  // The death panel with a quarter of the revive time left.
  gyrel::UIController& ui = *session->Find<gyrel::UIController>();
  ui.ActivateRestartPanel();
  ui.UpdateReviveTimer(0.25f);
  for (int frame = 4; frame <= 5; ++frame) window->Frame({});
  ASSERT_EQ(window->ReportScreenshots(std::cerr), 0);

  const UiCanvas canvas = UiCanvas::ForWindow(static_cast<float>(w.width), static_cast<float>(w.height));
  const auto rectOf = [&](const char* path) {
    return session->scene().Find(path)->GetComponent<ScreenRect>()->Layout(canvas);
  };
  const Shot start = Load(dir + "/start.png");
  ASSERT_EQ(start.width, w.width);
  // The skins toggle's plate, below the three balls of its picture: its teal (#22a88f).
  const PixelRect plate = rectOf("UI/SettingsUI/BallsPlate");
  const glm::vec3 teal = start.At(plate.centreX(), plate.centreY() - plate.height() * 0.3f);
  EXPECT_LT(glm::length(teal - glm::vec3(34, 168, 143)), 20) << teal.r << " " << teal.g << " " << teal.b;
  // And its middle (between the balls) is the white of the picture.
  EXPECT_GT(start.At(plate.centreX(), plate.centreY() + plate.height() * 0.15f).r, 200);

  const Shot revive = Load(dir + "/revive.png");
  const PixelRect ring = rectOf("UI/RestartPanel/AdObj/ReviveFill");
  const float r = ring.width() * 0.5f * 0.86f;  // the ring's radius in its picture
  const auto lum = [](glm::vec3 c) { return (c.r + c.g + c.b) / 3; };
  // Clockwise from the top: a quarter is filled (upper right), the rest shows only the faint track.
  const glm::vec3 filled = revive.At(ring.centreX() + r * 0.7071f, ring.centreY() + r * 0.7071f);
  const glm::vec3 gone = revive.At(ring.centreX() - r * 0.7071f, ring.centreY() + r * 0.7071f);
  const glm::vec3 goneBelow = revive.At(ring.centreX() + r * 0.7071f, ring.centreY() - r * 0.7071f);
  EXPECT_GT(lum(filled), 220);
  EXPECT_LT(lum(gone), 150);
  EXPECT_LT(lum(goneBelow), 150);
  window.reset();
  session.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnScreens,
                         ::testing::Values(Window{"Portrait", 540, 960}, Window{"Wide", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
