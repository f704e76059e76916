// The master bus on the loopback device: what plays together never passes
// full scale, a sound that cannot clip keeps its own level, and the bus (with
// the mute from outside the game) reaches every voice within the frame.

#include <gtest/gtest.h>

#include <functional>

#include "tests/audio/LoopbackFixture.h"

namespace {

using namespace audio_test;
using engine::AudioClip;
using engine::AudioSource;
using engine::MasterBus;

/// A mono clip that alternates between +level and -level every `half` frames.
AudioClip Square(const char* name, size_t frames, float level, size_t half) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = (i / half) % 2 == 0 ? level : -level;
  return AudioClip(name, kRate, 1, std::move(s));
}

/// Silent for `quiet` frames, then at `level` for the rest.
AudioClip LateLoud(const char* name, size_t quiet, size_t frames, float level) {
  std::vector<float> s(frames, 0.0f);
  for (size_t i = quiet; i < frames; ++i) s[i] = level;
  return AudioClip(name, kRate, 1, std::move(s));
}

class MasterBusTest : public LoopbackTest {
 protected:
  /// Renders `n` game frames, 1/60 s each, and returns the left channel.
  std::vector<float> Frames(int n) {
    std::vector<float> all;
    for (int f = 0; f < n; ++f) {
      const auto out = Render(kFrameFrames);
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  }
};

TEST_F(MasterBusTest, WhatPlaysTogetherStaysWithinTheCeilingWithoutLosingMoreThanItMust) {
  const AudioClip loud = Constant("loud", 24000, 0.89f);
  const AudioClip fire = Constant("fire", 4800, 0.62f);
  const AudioClip squareA = Square("sqA", 24000, 0.6f, 100);
  const AudioClip squareB = Square("sqB", 24000, 0.6f, 100);
  const AudioClip late = LateLoud("late", 2400, 24000, 0.9f);
  struct Case {
    const char* name;
    /// Starts what plays; `frame` counts the game frames rendered so far.
    std::function<void(AudioSource& main, AudioSource& loop, int frame)> play;
    /// The loudest the ideal mix (no bus) reaches.
    float unlimited;
  };
  const Case cases[] = {
      {"two one-shots started in the same frame",
       [&](AudioSource& main, AudioSource&, int frame) {
         if (frame == 0) {
           main.PlayOneShot(loud);
           main.PlayOneShot(loud);
         }
       },
       1.78f},
      {"a sound starting over a loop that already plays (the loop glides down)",
       [&](AudioSource& main, AudioSource& loop, int frame) {
         if (frame == 0) loop.Play();
         if (frame == 5) {
           main.SetClip(&loud);
           main.Play();
         }
       },
       1.51f},
      {"a blast: a sound, a one-shot on top and the loop",
       [&](AudioSource& main, AudioSource& loop, int frame) {
         if (frame == 0) loop.Play();
         if (frame == 3) {
           main.SetClip(&loud);
           main.Play();
           main.PlayOneShot(loud);
         }
       },
       2.4f},
      {"waves in step, positive and negative",
       [&](AudioSource& main, AudioSource&, int frame) {
         if (frame == 0) {
           main.PlayOneShot(squareA);
           main.PlayOneShot(squareB);
         }
       },
       1.2f},
      {"a sound that turns loud later, over a loud one",
       [&](AudioSource& main, AudioSource& loop, int frame) {
         if (frame == 0) {
           main.SetClip(&loud);
           main.Play();
         }
         if (frame == 1) loop.PlayOneShot(late);
       },
       1.79f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AudioSource& main = system->CreateSource();
    AudioSource& loop = system->CreateSource();
    loop.SetClip(&fire);
    loop.SetLoop(true);
    float peak = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
      c.play(main, loop, frame);
      peak = std::max(peak, Peak(Frames(1)));
    }
    EXPECT_LE(peak, MasterBus::kCeiling + 1e-4f);
    // Only as far down as the ceiling: the loudest moment reaches it.
    EXPECT_GE(peak, MasterBus::kCeiling - 0.01f) << "the ideal mix peaks at " << c.unlimited;
  }
}

TEST_F(MasterBusTest, ASoundThatCannotClipKeepsItsOwnLevelAndComesBackAfterALoudMoment) {
  const AudioClip quiet = Constant("quiet", 48000, 0.45f);
  const AudioClip loud = Constant("loud", 4800, 0.89f);
  AudioSource& main = system->CreateSource();
  main.SetClip(&quiet);
  main.Play();
  const auto alone = Frames(6);
  EXPECT_EQ(Peak(alone), 0.45f);
  EXPECT_EQ(alone[4000], 0.45f);
  EXPECT_EQ(system->busGain(), 1.0f);

  // Two loud one-shots on top: the quiet sound is held down with them ...
  main.PlayOneShot(loud);
  main.PlayOneShot(loud);
  const auto loudMoment = Frames(6);
  EXPECT_LE(Peak(loudMoment), MasterBus::kCeiling + 1e-4f);
  EXPECT_LT(system->busGain(), 0.5f);
  // ... and once they are over, it comes back to its own level within a
  // fifth of a second.
  main.Play();
  Frames(12);
  EXPECT_NEAR(system->busGain(), 1.0f, 1e-3f);
  EXPECT_NEAR(Frames(1)[400], 0.45f, 1e-3f);
}

TEST_F(MasterBusTest, TheMuteFromOutsideSilencesEverythingWithinTheFrameAndGivesItBack) {
  const AudioClip fire = Constant("fire", 4800, 0.4f);
  const AudioClip sound = Constant("sound", 48000, 0.2f);
  AudioSource& loop = system->CreateSource();
  loop.SetClip(&fire);
  loop.SetLoop(true);
  loop.Play();
  AudioSource& main = system->CreateSource();
  main.SetClip(&sound);
  main.Play();
  EXPECT_NEAR(Frames(1)[400], 0.6f, 1e-5f);

  system->SetMuted(true);
  EXPECT_TRUE(system->muted());
  const auto gliding = Frames(1);
  EXPECT_LT(std::fabs(gliding[799]), 0.005f) << "muted within the frame, by a glide, not a click";
  EXPECT_EQ(Peak(Frames(5)), 0.0f);
  // A sound started while muted is not heard either; both play on, silent.
  main.PlayOneShot(sound);
  EXPECT_EQ(Peak(Frames(2)), 0.0f);
  EXPECT_TRUE(loop.isPlaying());

  system->SetMuted(false);
  Frames(1);
  EXPECT_NEAR(Frames(1)[400], 0.4f + 0.2f + 0.2f, 1e-5f);
}

}  // namespace
