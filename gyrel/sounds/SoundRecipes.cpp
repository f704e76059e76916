#include "gyrel/sounds/SoundRecipes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "gyrel/sounds/SoundSynth.h"

namespace gyrel::sounds {

using namespace synth;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;

engine::AudioClip Finish(const char* name, std::vector<float> s, double fadeIn, double fadeOut) {
  FadeEdges(s, fadeIn, fadeOut);
  Normalise(s);
  return engine::AudioClip(name, kSampleRate, 1, std::move(s));
}

// A glide from `from` to `to` Hz with time constant `tau`.
double Glide(double t, double from, double to, double tau) {
  return to + (from - to) * std::exp(-t / tau);
}

}  // namespace

engine::AudioClip MakeBounce() {
  std::vector<float> s(Samples(0.24));
  Noise noise(0xB0B0u);
  Biquad tick;
  tick.SetBandpass(2600.0f, 2.0f);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    phase += kTwoPi * Glide(t, 560.0, 210.0, 0.035) * kDt;
    const float body = static_cast<float>(std::sin(phase) + 0.22 * std::sin(2.0 * phase));
    const float contact = tick.Process(noise.Next()) * Decay(t, 0.004);
    s[i] = body * Decay(t, 0.055) + 0.6f * contact;
  }
  return Finish("bounceClip", std::move(s), 0.002, 0.03);
}

engine::AudioClip MakeCrumble() {
  std::vector<float> s(Samples(0.5), 0.0f);
  Noise noise(0xC0DEu);
  // Grains cluster at the start and thin out, like pieces falling apart.
  constexpr int kGrains = 70;
  for (int g = 0; g < kGrains; ++g) {
    const float u = 0.5f * (noise.Next() + 1.0f);
    const double start = 0.32 * u * u;
    const double length = noise.Range(0.006f, 0.03f);
    Biquad band;
    band.SetBandpass(noise.Range(700.0f, 3800.0f), noise.Range(2.0f, 5.0f));
    const float level = noise.Range(0.4f, 1.0f) * Decay(start, 0.18);
    const size_t first = Samples(start), count = Samples(length);
    for (size_t k = 0; k < count && first + k < s.size(); ++k) {
      const double x = static_cast<double>(k) / static_cast<double>(count);
      const float window = static_cast<float>(std::sin(std::numbers::pi * x));
      s[first + k] += 2.5f * level * window * window * band.Process(noise.Next());
    }
  }
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    phase += kTwoPi * Glide(t, 150.0, 95.0, 0.05) * kDt;
    s[i] += 0.45f * static_cast<float>(std::sin(phase)) * Decay(t, 0.06);
  }
  return Finish("gyrelCrumbleClip", std::move(s), 0.002, 0.08);
}

engine::AudioClip MakePlosion() {
  std::vector<float> s(Samples(0.95));
  Noise noise(0xB00Au);
  Biquad dark, dark2;
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    // The burst's brightness closes from 5 kHz to 250 Hz as it dies away.
    if (i % 32 == 0) {
      const float cutoff = static_cast<float>(Glide(t, 5000.0, 250.0, 0.12));
      dark.SetLowpass(cutoff, 0.8f);
      dark2.SetLowpass(cutoff, 0.8f);
    }
    const float burst = dark2.Process(dark.Process(noise.Next())) * Decay(t, 0.22);
    phase += kTwoPi * Glide(t, 90.0, 38.0, 0.12) * kDt;
    const float thump = static_cast<float>(std::sin(phase)) * Decay(t, 0.16);
    s[i] = static_cast<float>(std::tanh(1.6 * (1.1 * burst + 0.9 * thump)));
  }
  return Finish("gyrelplosionClip", std::move(s), 0.003, 0.2);
}

engine::AudioClip MakeWoosh() {
  const double length = 0.5;
  std::vector<float> s(Samples(length));
  Noise noise(0x5005u);
  Biquad air, air2;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const double x = t / length;
    // The band rises as the air rushes past, then falls away behind.
    if (i % 32 == 0) {
      const double centre = 450.0 + 2100.0 * std::pow(std::sin(std::numbers::pi * x), 2.0) *
                                        (1.0 - 0.45 * x);
      air.SetBandpass(static_cast<float>(centre), 1.4f);
      air2.SetBandpass(static_cast<float>(centre * 1.06), 1.4f);
    }
    const float body = air2.Process(air.Process(noise.Next()));
    const float swell = static_cast<float>(std::pow(std::sin(std::numbers::pi * std::pow(x, 0.8)), 2.0));
    s[i] = body * swell;
  }
  return Finish("wooshClip", std::move(s), 0.01, 0.05);
}

engine::AudioClip MakeSoundBarrier() {
  std::vector<float> s(Samples(1.3));
  Noise noise(0xBA77u);
  Biquad crack, rumble, rumble2;
  crack.SetHighpass(1800.0f, 0.7f);
  rumble.SetLowpass(220.0f, 0.7f);
  rumble2.SetLowpass(220.0f, 0.7f);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const float n = noise.Next();
    const float snap = crack.Process(n) * Decay(t, 0.012);
    const float roll = rumble2.Process(rumble.Process(n)) * Decay(t, 0.4) * 3.0f;
    phase += kTwoPi * Glide(t, 62.0, 34.0, 0.35) * kDt;
    const float boom = static_cast<float>(std::sin(phase)) * Decay(t, 0.45) * Rise(t, 0.008);
    s[i] = static_cast<float>(std::tanh(1.8 * (0.9 * snap + roll + boom)));
  }
  return Finish("soundBarrierClip", std::move(s), 0.002, 0.3);
}

engine::AudioClip MakeBoost() {
  const double length = 0.42;
  std::vector<float> s(Samples(length));
  Biquad soften;
  soften.SetLowpass(5000.0f, 0.7f);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    // An exponential rise of two octaves, with a shimmer of vibrato.
    const double f = 330.0 * std::pow(4.0, std::min(t / 0.3, 1.0)) *
                     (1.0 + 0.012 * std::sin(kTwoPi * 28.0 * t));
    phase += kTwoPi * f * kDt;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h) v += std::sin(h * phase) / h;   // a soft saw
    v += 0.35 * std::sin(1.5 * phase);                              // a fifth above
    const float level = t < 0.3 ? 1.0f : Decay(t - 0.3, 0.05);
    s[i] = soften.Process(static_cast<float>(v) * level);
  }
  return Finish("boostClip", std::move(s), 0.006, 0.03);
}

engine::AudioClip MakeDeath() {
  const double length = 0.85;
  std::vector<float> s(Samples(length));
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const double wobble = 1.0 + 0.035 * std::sin(kTwoPi * 7.0 * t);
    const double f = 440.0 * std::pow(0.25, t / length) * wobble;
    phase += kTwoPi * f * kDt;
    // A triangle-like tone: odd harmonics falling off fast.
    const double v = std::sin(phase) - std::sin(3.0 * phase) / 9.0 + std::sin(5.0 * phase) / 25.0;
    const float level = Decay(t, 0.5) * (1.0f - static_cast<float>(t / length) * 0.3f);
    s[i] = static_cast<float>(v) * level;
  }
  return Finish("deathClip", std::move(s), 0.004, 0.12);
}

engine::AudioClip MakeWin() {
  const double length = 1.5;
  std::vector<float> s(Samples(length), 0.0f);
  // C5 E5 G5 C6: a rising major chord, each note a struck bell.
  const double notes[] = {523.25, 659.26, 783.99, 1046.50};
  const double starts[] = {0.0, 0.11, 0.22, 0.33};
  const double taus[] = {0.35, 0.35, 0.4, 0.6};
  for (int n = 0; n < 4; ++n) {
    const size_t first = Samples(starts[n]);
    for (size_t i = first; i < s.size(); ++i) {
      const double t = static_cast<double>(i - first) * kDt;
      const double w = kTwoPi * notes[n] * t;
      const double bell = std::sin(w) + 0.35 * std::sin(2.0 * w) * Decay(t, 0.15) +
                          0.12 * std::sin(3.01 * w) * Decay(t, 0.08);
      s[i] += static_cast<float>(bell) * Decay(t, taus[n]) * Rise(t, 0.004);
    }
  }
  return Finish("winClip", std::move(s), 0.002, 0.25);
}

engine::AudioClip MakeFireLoop() {
  const double loop = 2.0, overhang = 0.25, warmUp = 0.2;
  const size_t loopFrames = Samples(loop);
  const size_t made = Samples(loop + overhang);
  const size_t skip = Samples(warmUp);
  std::vector<float> s(made, 0.0f);
  Noise noise(0xF1EEu);
  Biquad roar, roar2, crackle;
  roar.SetLowpass(500.0f, 0.7f);
  roar2.SetLowpass(900.0f, 0.5f);
  crackle.SetBandpass(3200.0f, 1.5f);
  double popLeft = 0.0, popLevel = 0.0;
  // The filters settle before recording starts, so the loop holds no start-up swell.
  for (size_t i = 0; i < skip + made; ++i) {
    const double t = static_cast<double>(i) * kDt;
    const float rumble = roar2.Process(roar.Process(noise.Next()));
    // The flames breathe twice per loop, so the swell repeats with the loop.
    const float breath = static_cast<float>(0.8 + 0.2 * std::sin(kTwoPi * t / (loop / 2.0)));
    if (popLeft <= 0.0 && noise.Next() > 0.9992f) {
      popLeft = noise.Range(0.001f, 0.004f);
      popLevel = noise.Range(0.5f, 1.0f);
    }
    float pop = 0.0f;
    if (popLeft > 0.0) {
      pop = static_cast<float>(popLevel) * noise.Next();
      popLeft -= kDt;
    }
    const float sparks = crackle.Process(pop);
    if (i >= skip) s[i - skip] = 2.2f * rumble * breath + 1.2f * sparks;
  }
  FoldIntoLoop(s, loopFrames);
  Normalise(s);
  return engine::AudioClip("fireLoopClip", kSampleRate, 1, std::move(s));
}

}  // namespace gyrel::sounds
