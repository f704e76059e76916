#pragma once
// The small toolbox the game's sounds are made from: a seeded noise source,
// filters, envelopes, and the finishing steps every clip goes through
// (click-free edges, peak normalisation, seamless loop ends).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gyrel::synth {

/// The sample rate every synthesised clip is made at.
inline constexpr int kSampleRate = 48000;
/// The peak every clip is normalised to: -1 dBFS.
inline constexpr float kPeak = 0.891251f;

/// Seconds to a whole number of samples at kSampleRate.
size_t Samples(double seconds);

/// A deterministic noise source (xorshift), so every start-up makes the same sounds.
class Noise {
 public:
  explicit Noise(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
  /// Uniform in [-1, 1].
  float Next();
  /// Uniform in [lo, hi].
  float Range(float lo, float hi);

 private:
  uint32_t _state;
};

/// A second-order filter (the well-known "cookbook" biquads).
class Biquad {
 public:
  /// Passes below `hz`.
  void SetLowpass(float hz, float q);
  /// Passes above `hz`.
  void SetHighpass(float hz, float q);
  /// Passes a band around `hz` (peak gain 1).
  void SetBandpass(float hz, float q);
  /// Filters one sample.
  float Process(float x);

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
  double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

/// exp(-t / tau) sample by sample, by one multiplication each.
class Decayer {
 public:
  /// Starts at `start` and falls by e every `tau` seconds.
  Decayer(double tau, double start = 1.0);
  /// The current value; then one sample on.
  float Next();

 private:
  double _value, _factor;
};

/// A sine of fixed frequency, by rotating a phasor (no sin() per sample).
class Partial {
 public:
  explicit Partial(double hz);
  /// The current sample; then one sample on.
  float Next();

 private:
  double _c = 1, _s = 0, _cw, _sw;
  int _sinceRenorm = 0;
};

/// exp(-t / tau): the decay of a struck or fading sound.
float Decay(double t, double tau);
/// A raised-cosine rise from 0 at t = 0 to 1 at t = length.
float Rise(double t, double length);

/// Raised-cosine fade-in and fade-out, ending exactly on 0 at both ends.
void FadeEdges(std::vector<float>& samples, double fadeInSeconds, double fadeOutSeconds);
/// Scales so the largest magnitude is `peak` (silence stays silence).
void Normalise(std::vector<float>& samples, float peak = kPeak);
/// Turns `loopFrames + crossfade` samples into `loopFrames` that repeat with no
/// seam: the overhang is cross-faded (equal power) into the start.
void FoldIntoLoop(std::vector<float>& samples, size_t loopFrames);

}  // namespace gyrel::synth
