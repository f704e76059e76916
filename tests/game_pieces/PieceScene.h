#pragma once
// A small scene driven by the real frame loop, for the camera and level-piece
// components.

#include <gtest/gtest.h>

#include "engine/app/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace gyrel::testing {

/// A scene and its frame loop; frames are 1/60 s unless told otherwise.
class PieceScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { scene.random().Seed(1234); }

  /// Runs one frame of `dt` real seconds.
  void Frame(float dt = kFrame) { loop.RunFrame(dt); }
  /// Runs `n` frames of `dt` real seconds.
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) loop.RunFrame(dt);
  }

  engine::Scene scene;
  engine::MainThreadQueue queue;
  engine::FrameLoop loop{scene, queue};
};

/// True when two vectors agree to within `eps` in every component.
inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b,
                                       float eps = 1e-4f) {
  if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

/// True when two rotations turn the same way (q and −q are one rotation).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a,
                                               const engine::Quaternion& b, float eps = 1e-4f) {
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (d >= 1.0f - eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

}  // namespace gyrel::testing
