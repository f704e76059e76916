#pragma once
// What the renderer's own window tests share: a hidden window, the game's
// renderer drawing off screen in it, and a scene whose render list and
// materials it draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderList.h"

namespace gyrel::window_test {

/// A test fixture with the window, the renderer and the scene.
class OffscreenStage : public ::testing::Test {
 protected:
  /// Opens a window of that size and the renderer, and serves the scene's
  /// list and materials with `sky` as the sky (call from SetUp, under ASSERT_NO_FATAL_FAILURE).
  void OpenStage(int width, int height, const engine::Color& sky) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.hidden = true;
    std::string error;
    window = engine::SdlWindow::Open(ws, &error);
    ASSERT_TRUE(window) << error;
    renderer = std::make_unique<engine::GlRenderer>();
    renderer->SetOffscreen(true);
    ASSERT_TRUE(renderer->Init(&error)) << error;
    scene.SetService(&list);
    scene.SetService<engine::ScreenRectList>(&list);
    scene.SetService(&materials);
    materials.SetColor(engine::GlRenderer::kSkyMaterial, sky);
  }
  /// The main camera 10 in front of the origin, looking at it along +z.
  void AddMainCamera() {
    engine::Object& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.SetEyeOffset({0, 0, -10});
    camera.SetLookOffset({0, 0, 0});
  }
  void TearDown() override {
    scene.SetService<engine::RenderList>(nullptr);
    scene.SetService<engine::ScreenRectList>(nullptr);
    scene.SetService<engine::MaterialLibrary>(nullptr);
  }

  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::GlRenderer> renderer;
  engine::Scene scene;
  engine::RenderList list;
  engine::MaterialLibrary materials;
};

}  // namespace gyrel::window_test
