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
  const auto samples = clip.samples();
  const size_t channels = static_cast<size_t>(clip.channels());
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
    const size_t next = i + 1 < length ? i + 1 : 0;
    const bool nextSilent = i + 1 >= length && !voice.loop;
    // The glide from the old gain to the new one across the first block.
    const float towardsNew =
        voice.starting || glideFrames == 0
            ? 1.0f
            : std::min(static_cast<float>(t) / static_cast<float>(glideFrames), 1.0f);
    const float oldPart = voice.starting ? 0.0f : voice.gainFrom * (1.0f - towardsNew);
    const float newPart = voice.gainTo * towardsNew;
    for (size_t c = 0; c < 2; ++c) {
      const size_t ch = channels == 1 ? 0 : c;
      const float a = samples[i * channels + ch];
      const float b = nextSilent ? 0.0f : samples[next * channels + ch];
      const float v = a + (b - a) * frac;
      _fixed[2 * t + c] += v * oldPart;
      if (voice.followsBus) {
        _scaled[2 * t + c] += v * newPart;
      } else {
        _fixed[2 * t + c] += v * newPart;
      }
    }
  }
}

float MasterBus::AllowedGain(std::span<const BusVoice> voices, size_t glideFrames) {
  std::fill(_fixed.begin(), _fixed.end(), 0.0f);
  std::fill(_scaled.begin(), _scaled.end(), 0.0f);
  for (const BusVoice& v : voices) {
    if (v.clip) Add(v, glideFrames);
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
