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

// A pitch that glides from `from` to `to` Hz with time constant `tau`, and the
// sine that follows it.
class GlideTone {
 public:
  GlideTone(double from, double to, double tau) : _to(to), _offset(from - to, tau) {}
  /// The tone's next sample (its sine and, by `harmonic2`, its octave).
  float Next(float harmonic2 = 0.0f) {
    _phase += kTwoPi * (_to + _offset.Next()) * kDt;
    if (_phase > kTwoPi) _phase -= kTwoPi;
    return static_cast<float>(std::sin(_phase) + harmonic2 * std::sin(2.0 * _phase));
  }

 private:
  double _to;
  Decayer _offset;
  double _phase = 0.0;
};

}  // namespace

engine::AudioClip MakeBounce() {
  std::vector<float> s(Samples(0.24));
  Noise noise(0xB0B0u);
  Biquad tick;
  tick.SetBandpass(2600.0f, 2.0f);
  GlideTone body(560.0, 210.0, 0.035);
  Decayer bodyLevel(0.055), tickLevel(0.004, 0.6);
  for (float& v : s) {
    v = body.Next(0.22f) * bodyLevel.Next() + tick.Process(noise.Next()) * tickLevel.Next();
  }
  return Finish("bounceClip", std::move(s), 0.002, 0.03);
}

engine::AudioClip MakeCrumble() {
  std::vector<float> s(Samples(0.5), 0.0f);
  Noise noise(0xC0DEu);
  // Many short gritty grains, thick at the start and thinning out, like a
  // piece falling apart.
  constexpr int kGrains = 150;
  for (int g = 0; g < kGrains; ++g) {
    // Spread evenly with a little jitter, then bunched towards the start.
    const double u = (g + 0.5 + 0.5 * noise.Next()) / kGrains;
    const double start = 0.36 * std::pow(u, 1.6);
    const size_t first = Samples(start), count = Samples(noise.Range(0.004f, 0.02f));
    Biquad band;
    band.SetBandpass(noise.Range(600.0f, 3400.0f), noise.Range(1.5f, 4.0f));
    const float level = noise.Range(0.3f, 1.0f) * Decay(start, 0.16);
    for (size_t k = 0; k < count && first + k < s.size(); ++k) {
      const double x = static_cast<double>(k) / static_cast<double>(count);
      const float window = static_cast<float>(std::sin(std::numbers::pi * x));
      s[first + k] += level * window * window * band.Process(noise.Next());
    }
  }
  // Rounded off: no hiss above the grit, a soft thud under it, and a gentle
  // squeeze so the grains sound dense rather than sparse.
  Biquad warm;
  warm.SetLowpass(7000.0f, 0.7f);
  GlideTone thud(150.0, 95.0, 0.05);
  Decayer thudLevel(0.06, 0.5);
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  for (float& v : s) {
    const float grit = warm.Process(v / peak);
    v = static_cast<float>(std::tanh(2.5 * grit)) + thud.Next() * thudLevel.Next();
  }
  return Finish("gyrelCrumbleClip", std::move(s), 0.002, 0.08);
}

engine::AudioClip MakePlosion() {
  std::vector<float> s(Samples(0.95));
  Noise noise(0xB00Au);
  Biquad dark, dark2;
  GlideTone thump(90.0, 38.0, 0.12);
  Decayer burstLevel(0.22, 1.1), thumpLevel(0.16, 0.9), cutoff(0.12, 4750.0);
  for (size_t i = 0; i < s.size(); ++i) {
    // The burst's brightness closes from 5 kHz to 250 Hz as it dies away.
    const float hz = 250.0f + cutoff.Next();
    if (i % 32 == 0) {
      dark.SetLowpass(hz, 0.8f);
      dark2.SetLowpass(hz, 0.8f);
    }
    const float burst = dark2.Process(dark.Process(noise.Next())) * burstLevel.Next();
    s[i] = static_cast<float>(std::tanh(1.6 * (burst + thump.Next() * thumpLevel.Next())));
  }
  return Finish("gyrelplosionClip", std::move(s), 0.003, 0.2);
}

engine::AudioClip MakeWoosh() {
  const double length = 0.5;
  std::vector<float> s(Samples(length));
  Noise noise(0x5005u);
  Biquad air, air2;
  for (size_t i = 0; i < s.size(); ++i) {
    const double x = static_cast<double>(i) * kDt / length;
    // The band rises as the air rushes past, then falls away behind.
    if (i % 32 == 0) {
      const double centre = 450.0 + 2100.0 * std::pow(std::sin(std::numbers::pi * x), 2.0) *
                                        (1.0 - 0.45 * x);
      air.SetBandpass(static_cast<float>(centre), 1.4f);
      air2.SetBandpass(static_cast<float>(centre * 1.06), 1.4f);
    }
    const double swell = std::sin(std::numbers::pi * std::pow(x, 0.8));
    s[i] = air2.Process(air.Process(noise.Next())) * static_cast<float>(swell * swell);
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
  GlideTone boom(62.0, 34.0, 0.35);
  Decayer snapLevel(0.012, 0.9), rollLevel(0.4, 3.0), boomLevel(0.45);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const float n = noise.Next();
    const float snap = crack.Process(n) * snapLevel.Next();
    const float roll = rumble2.Process(rumble.Process(n)) * rollLevel.Next();
    const float low = boom.Next() * boomLevel.Next() * (t < 0.008 ? Rise(t, 0.008) : 1.0f);
    s[i] = static_cast<float>(std::tanh(1.8 * (snap + roll + low)));
  }
  return Finish("soundBarrierClip", std::move(s), 0.002, 0.3);
}

engine::AudioClip MakeBoost() {
  const double rise = 0.3;
  std::vector<float> s(Samples(0.42));
  Biquad soften;
  soften.SetLowpass(5000.0f, 0.7f);
  Decayer tail(0.05);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    // An exponential rise of two octaves, with a shimmer of vibrato.
    const double f = 330.0 * std::exp2(2.0 * std::min(t / rise, 1.0)) *
                     (1.0 + 0.012 * std::sin(kTwoPi * 28.0 * t));
    phase += kTwoPi * f * kDt;
    if (phase > 2.0 * kTwoPi) phase -= 2.0 * kTwoPi;  // keeps the fifth (1.5 x) whole too
    // A soft saw of five harmonics, from one sine and cosine by the
    // multiple-angle identities, and a fifth above.
    const double sn = std::sin(phase), cs = std::cos(phase);
    const double s2 = 2.0 * sn * cs, c2 = 1.0 - 2.0 * sn * sn;
    const double s3 = sn * (3.0 - 4.0 * sn * sn), s4 = 2.0 * s2 * c2;
    const double s5 = sn * (5.0 - 20.0 * sn * sn + 16.0 * sn * sn * sn * sn);
    const double v = sn + s2 / 2.0 + s3 / 3.0 + s4 / 4.0 + s5 / 5.0 + 0.35 * std::sin(1.5 * phase);
    const float level = t < rise ? 1.0f : tail.Next();
    s[i] = soften.Process(static_cast<float>(v) * level);
  }
  return Finish("boostClip", std::move(s), 0.006, 0.03);
}

engine::AudioClip MakeDeath() {
  const double length = 0.85;
  std::vector<float> s(Samples(length));
  Decayer level(0.5);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    // Two octaves down over the clip, wobbling as it goes.
    const double f = 440.0 * std::exp2(-2.0 * t / length) * (1.0 + 0.035 * std::sin(kTwoPi * 7.0 * t));
    phase += kTwoPi * f * kDt;
    if (phase > kTwoPi) phase -= kTwoPi;
    // A triangle-like tone: odd harmonics falling off fast.
    const double sn = std::sin(phase), sq = sn * sn;
    const double v = sn - sn * (3.0 - 4.0 * sq) / 9.0 + sn * (5.0 - 20.0 * sq + 16.0 * sq * sq) / 25.0;
    s[i] = static_cast<float>(v) * level.Next() * (1.0f - 0.3f * static_cast<float>(t / length));
  }
  return Finish("deathClip", std::move(s), 0.004, 0.12);
}

engine::AudioClip MakeWin() {
  std::vector<float> s(Samples(1.5), 0.0f);
  // C5 E5 G5 C6: a rising major chord, each note a struck bell.
  const double notes[] = {523.25, 659.26, 783.99, 1046.50};
  const double starts[] = {0.0, 0.11, 0.22, 0.33};
  const double taus[] = {0.35, 0.35, 0.4, 0.6};
  for (int n = 0; n < 4; ++n) {
    Partial fundamental(notes[n]), octave(2.0 * notes[n]), twelfth(3.01 * notes[n]);
    Decayer level(taus[n]), octaveLevel(0.15, 0.35), twelfthLevel(0.08, 0.12);
    const size_t first = Samples(starts[n]);
    for (size_t i = first; i < s.size(); ++i) {
      const double t = static_cast<double>(i - first) * kDt;
      const float bell = fundamental.Next() + octave.Next() * octaveLevel.Next() +
                         twelfth.Next() * twelfthLevel.Next();
      s[i] += bell * level.Next() * (t < 0.004 ? Rise(t, 0.004) : 1.0f);
    }
  }
  return Finish("winClip", std::move(s), 0.002, 0.25);
}

engine::AudioClip MakeFireLoop() {
  const double loop = 2.0, overhang = 0.25;
  const size_t loopFrames = Samples(loop);
  const size_t made = Samples(loop + overhang);
  const size_t warmUp = Samples(0.2);
  std::vector<float> s(made, 0.0f);
  Noise noise(0xF1EEu);
  Biquad roar, roar2, flame, crackle;
  roar.SetLowpass(450.0f, 0.7f);
  roar2.SetLowpass(900.0f, 0.5f);
  flame.SetBandpass(1100.0f, 0.8f);
  crackle.SetBandpass(2800.0f, 1.2f);
  Partial breathing(2.0 / loop);
  size_t popLeft = 0, popLength = 1;
  float popLevel = 0.0f;
  // The filters settle before recording starts, so the loop holds no start-up swell.
  for (size_t i = 0; i < warmUp + made; ++i) {
    const float n = noise.Next();
    const float rumble = roar2.Process(roar.Process(n));
    const float lick = flame.Process(n);
    // The flames breathe twice per loop, so the swell repeats with the loop.
    const float breath = 0.75f + 0.25f * breathing.Next();
    // Now and then a spark: a short, windowed snap rather than a hard click.
    if (popLeft == 0 && noise.Next() > 0.9993f) {
      popLength = popLeft = Samples(noise.Range(0.002f, 0.006f));
      popLevel = noise.Range(0.4f, 1.0f);
    }
    float pop = 0.0f;
    if (popLeft > 0) {
      const double x = 1.0 - static_cast<double>(popLeft) / static_cast<double>(popLength);
      pop = popLevel * static_cast<float>(std::sin(std::numbers::pi * x)) * noise.Next();
      --popLeft;
    }
    const float sparks = crackle.Process(pop);
    if (i >= warmUp) s[i - warmUp] = (2.0f * rumble + 0.3f * lick) * breath + 1.1f * sparks;
  }
  FoldIntoLoop(s, loopFrames);
  Normalise(s);
  return engine::AudioClip("fireLoop", kSampleRate, 1, std::move(s));
}

}  // namespace gyrel::sounds
