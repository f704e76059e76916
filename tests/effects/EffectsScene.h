#pragma once
// A small scene driven by the real frame loop, for the effects' tests.

#include <gtest/gtest.h>

#include "engine/app/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/CameraView.h"

namespace effects_test {

/// A scene and its frame loop; frames are 1/60 s.
class EffectsScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) loop.RunFrame(dt);
  }
  /// A camera looking at the origin from the ball's side of the tower.
  static engine::CameraView View() {
    return engine::CameraView::LookAt({-4.6f, 1.4f, 0}, {0, 0, 0}, 60, 0.1f, 100, 540, 960);
  }

  engine::Scene scene;
  engine::MainThreadQueue queue;
  engine::FrameLoop loop{scene, queue};
};

}  // namespace effects_test
