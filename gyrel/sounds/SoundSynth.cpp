/*
 * Makes sound one sample at a time and finishes whole buffers in place. Noise, Decayer and Partial
 * each carry their own state and move on by one sample per Next, while Biquad remembers two past
 * inputs and outputs, so calls must come in time order and one instance serves one stream.
 * FadeEdges, Normalise and FoldIntoLoop then work on a filled vector. Fading and folding change
 * sample values, so a peak set by Normalise is only sure to hold if it runs after them.
 */
#include "gyrel/sounds/SoundSynth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace gyrel::synth {

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

// The shifts and xors turn a non-zero state into another non-zero one, which is why the
// constructor replaces a zero seed. Dividing by 2^31 gives 0 to 2, so a state of 2147483648 comes
// out as 0.
float Noise::Next() {
  _state ^= _state << 13;
  _state ^= _state >> 17;
  _state ^= _state << 5;
  return static_cast<float>(_state) / 2147483648.0f - 1.0f;
}

float Noise::Range(float lo, float hi) { return lo + (hi - lo) * 0.5f * (Next() + 1.0f); }

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  // Dividing by a0 once here spares Process a division per sample. The history is left alone, so a
  // filter can be retuned in mid-stream.
  _b0 = b0 / a0;
  _b1 = b1 / a0;
  _b2 = b2 / a0;
  _a1 = a1 / a0;
  _a2 = a2 / a0;
}

void Biquad::SetLowpass(float hz, float q) {
  const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetHighpass(float hz, float q) {
  const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandpass(float hz, float q) {
  const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::Process(float x) {
  const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
  // The older value must be moved along before the newer one overwrites it.
  _x2 = _x1;
  _x1 = x;
  _y2 = _y1;
  _y1 = y;
  return static_cast<float>(y);
}

// The factor is the fall over one sample: with tau = 0.5 the value reaches 1/e of its start after
// 24000 calls.
Decayer::Decayer(double tau, double start)
    : _value(start), _factor(std::exp(-1.0 / (tau * kSampleRate))) {}

float Decayer::Next() {
  const double v = _value;
  _value *= _factor;
  return static_cast<float>(v);
}

Partial::Partial(double hz)
    : _cw(std::cos(2.0 * std::numbers::pi * hz / kSampleRate)),
      _sw(std::sin(2.0 * std::numbers::pi * hz / kSampleRate)) {}

float Partial::Next() {
  const double out = _s;
  // Held in a local because the next line still needs the old cosine.
  const double c = _c * _cw - _s * _sw;
  _s = _s * _cw + _c * _sw;
  _c = c;
  // Pull the phasor back onto the unit circle now and then, against drift.
  if (++_sinceRenorm == 4096) {
    _sinceRenorm = 0;
    const double r = 1.0 / std::sqrt(_c * _c + _s * _s);
    _c *= r;
    _s *= r;
  }
  return static_cast<float>(out);
}

float Decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }

float Rise(double t, double length) {
  if (t <= 0.0) return 0.0f;
  if (t >= length) return 1.0f;
  return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / length));
}

void FadeEdges(std::vector<float>& samples, double fadeInSeconds, double fadeOutSeconds) {
  const size_t n = samples.size();
  if (n == 0) return;
  const size_t fadeIn = std::min(n, Samples(fadeInSeconds));
  const size_t fadeOut = std::min(n, Samples(fadeOutSeconds));
  for (size_t i = 0; i < fadeIn; ++i) {
    samples[i] *= Rise(static_cast<double>(i), static_cast<double>(fadeIn));
  }
  for (size_t i = 0; i < fadeOut; ++i) {
    // Counts back from the last sample, which is multiplied by Rise(0) = 0. In a clip shorter than
    // both fades together, the middle samples get both gains.
    samples[n - 1 - i] *= Rise(static_cast<double>(i), static_cast<double>(fadeOut));
  }
}

void Normalise(std::vector<float>& samples, float peak) {
  float largest = 0.0f;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  if (largest <= 0.0f) return;
  const float scale = peak / largest;
  for (float& s : samples) s *= scale;
}

void FoldIntoLoop(std::vector<float>& samples, size_t loopFrames) {
  assert(samples.size() > loopFrames && "FoldIntoLoop: no overhang to fold");
  // An overhang longer than the loop is used only up to the loop's length; the resize drops the
  // rest.
  const size_t overlap = std::min(samples.size() - loopFrames, loopFrames);
  // The start becomes the overhang fading out over the old start fading in, so
  // the last sample of the loop runs straight on into its first.
  for (size_t i = 0; i < overlap; ++i) {
    // Taken at the middle of each step, so an overlap of 4 gives 0.125, 0.375, 0.625 and 0.875.
    const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
    const float fadeIn = static_cast<float>(std::sin(0.5 * std::numbers::pi * x));
    const float fadeOut = static_cast<float>(std::cos(0.5 * std::numbers::pi * x));
    samples[i] = samples[i] * fadeIn + samples[loopFrames + i] * fadeOut;
  }
  samples.resize(loopFrames);
}

}  // namespace gyrel::synth
