/*
 * Builds clips from float samples, or from 16-bit ones scaled to floats first; both end in one
 * constructor, which checks the layout, numbers the clip and measures its peak.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace engine {

namespace {
// The atomic increment gives clips built on different threads distinct ids, from 1 up.
std::atomic<uint64_t> gNextClipId{1};
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate),
      _channels(channels),
      _samples(std::move(samples)),
      _id(gNextClipId.fetch_add(1)) {
  assert(sampleRate > 0 && "AudioClip: the sample rate must be positive");
  assert((channels == 1 || channels == 2) && "AudioClip: only mono and stereo clips exist");
  assert(_samples.size() % static_cast<size_t>(channels) == 0 &&
         "AudioClip: stereo samples come in pairs");
  for (float v : _samples) _peak = std::max(_peak, std::fabs(v));
}

AudioClip AudioClip::FromPcm16(std::string name, int sampleRate, int channels,
                               std::span<const int16_t> samples) {
  std::vector<float> floats(samples.size());
  // Maps -32768 to exactly -1.0 and 32767 to just under 1.0, so the peak cannot exceed 1.
  for (size_t i = 0; i < samples.size(); ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0f;
  return AudioClip(std::move(name), sampleRate, channels, std::move(floats));
}

}  // namespace engine
