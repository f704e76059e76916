#include "engine/audio/MasterBus.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

MasterBus::MasterBus(int sampleRate)
    : _frames(static_cast<size_t>(std::ceil(kLookAheadSeconds * std::max(sampleRate, 1)))),
      _fixed(_frames * 2),
      _scaled(_frames * 2) {}

void MasterBus::Add(const BusVoice& voice, size_t glideFrames) {
  const AudioClip& clip = *voice.clip;
  const size_t length = clip.frameCount();
  if (length == 0 || !(voice.step > 0.0)) return;
  const float* samples = clip.samples().data();
  const bool mono = clip.channels() == 1;
  const size_t channels = mono ? 1 : 2;
  // A voice that starts takes its gain at once; one that plays glides there
  // across the first block.
  const size_t glide = voice.starting ? 0 : std::min(glideFrames, _frames);
  double position = voice.position;
  if (voice.loop) position = std::fmod(position, static_cast<double>(length));
  for (size_t t = 0; t < _frames; ++t, position += voice.step) {
    if (position >= static_cast<double>(length)) {
      if (!voice.loop) break;
      position -= static_cast<double>(length);
    }
    // Linear interpolation, as the mixer resamples; past the end of a clip
    // that does not loop comes silence.
    const size_t i = static_cast<size_t>(position);
    const float frac = static_cast<float>(position - static_cast<double>(i));
    const bool last = i + 1 >= length;
    const size_t next = last ? 0 : i + 1;
    const float keep = last && !voice.loop ? 0.0f : 1.0f;
    const float* a = samples + i * channels;
    const float* b = samples + next * channels;
    const float left = a[0] + (keep * b[0] - a[0]) * frac;
    const float right = mono ? left : a[1] + (keep * b[1] - a[1]) * frac;
    float oldPart = 0.0f, newPart = voice.gainTo;
    if (t < glide) {
      const float towardsNew = static_cast<float>(t) / static_cast<float>(glide);
      oldPart = voice.gainFrom * (1.0f - towardsNew);
      newPart = voice.gainTo * towardsNew;
    }
    float* fixed = &_fixed[2 * t];
    float* scaled = voice.followsBus ? &_scaled[2 * t] : fixed;
    fixed[0] += left * oldPart;
    fixed[1] += right * oldPart;
    scaled[0] += left * newPart;
    scaled[1] += right * newPart;
  }
}

float MasterBus::AllowedGain(std::span<const BusVoice> voices, size_t glideFrames) {
  // Most of the time the voices' peaks added up cannot reach the ceiling, in
  // whatever step they come: then nothing needs working out.
  float bound = 0.0f;
  for (const BusVoice& v : voices) {
    if (!v.clip) continue;
    bound += v.clip->peak() * std::max(v.starting ? 0.0f : v.gainFrom, v.gainTo);
  }
  if (bound <= kCeiling) return 1.0f;
  std::fill(_fixed.begin(), _fixed.end(), 0.0f);
  std::fill(_scaled.begin(), _scaled.end(), 0.0f);
  for (const BusVoice& v : voices) {
    // A voice at 0 on both ends of its glide adds nothing (the fire loop at rest).
    const bool silent = v.gainTo == 0.0f && (v.starting || v.gainFrom == 0.0f);
    if (v.clip && !silent) Add(v, glideFrames);
  }
  // Each sample asks |fixed + g × scaled| <= ceiling of the shared gain g.
  float gain = 1.0f;
  for (size_t k = 0; k < _fixed.size(); ++k) {
    const float scaled = _scaled[k];
    if (std::fabs(scaled) < 1e-9f) continue;
    const float fixed = scaled > 0 ? _fixed[k] : -_fixed[k];
    gain = std::min(gain, (kCeiling - fixed) / std::fabs(scaled));
  }
  return std::max(gain, 0.0f);
}

}  // namespace engine
