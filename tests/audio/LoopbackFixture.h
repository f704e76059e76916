#pragma once
// A loopback audio system and the few measurements the audio tests make on
// what it renders: every test hears exactly what the mix produced.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"

namespace audio_test {

inline constexpr int kRate = 48000;
/// Stereo frames in one 1/60 s game frame at kRate.
inline constexpr size_t kFrameFrames = 800;

/// A mono clip of `frames` samples all equal to `level`: its rendering shows
/// gain and length directly.
inline engine::AudioClip Constant(const char* name, size_t frames, float level) {
  return engine::AudioClip(name, kRate, 1, std::vector<float>(frames, level));
}

/// The left channel of interleaved stereo.
inline std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> left(stereo.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  return left;
}

/// Index one past the last sample whose magnitude exceeds `floor`.
inline size_t SoundingLength(const std::vector<float>& mono, float floor = 1e-6f) {
  for (size_t i = mono.size(); i > 0; --i) {
    if (std::fabs(mono[i - 1]) > floor) return i;
  }
  return 0;
}

inline float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    system = engine::AudioSystem::OpenLoopback(kRate, &error);
    ASSERT_NE(system, nullptr) << error;
  }
  /// Renders `frames` stereo frames and returns the left channel.
  std::vector<float> Render(size_t frames) {
    std::vector<float> stereo(frames * 2);
    system->Render(stereo.data(), frames);
    return Left(stereo);
  }

  std::unique_ptr<engine::AudioSystem> system;
};

}  // namespace audio_test
