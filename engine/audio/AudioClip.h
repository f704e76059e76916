#pragma once
// A sound held in memory: PCM samples, mono or stereo, at a sample rate.
// Clips are immutable once made; sources and devices only read them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// An immutable PCM sound: interleaved float samples in [-1, 1].
class AudioClip {
 public:
  /// A clip from float samples (interleaved when stereo).
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  /// A clip from signed 16-bit samples (interleaved when stereo).
  static AudioClip FromPcm16(std::string name, int sampleRate, int channels,
                             std::span<const int16_t> samples);

  AudioClip(AudioClip&&) noexcept = default;
  AudioClip& operator=(AudioClip&&) noexcept = default;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// The clip's name, as content and sound banks know it.
  const std::string& name() const { return _name; }
  /// Sample frames per second.
  int sampleRate() const { return _sampleRate; }
  /// 1 (mono) or 2 (stereo).
  int channels() const { return _channels; }
  /// Number of sample frames (one sample per channel each).
  size_t frameCount() const { return _samples.size() / static_cast<size_t>(_channels); }
  /// Length at pitch 1, in seconds.
  double lengthSeconds() const { return static_cast<double>(frameCount()) / _sampleRate; }
  /// The interleaved samples.
  std::span<const float> samples() const { return _samples; }
  /// Unique within the process; devices key their uploaded buffers by it.
  uint64_t id() const { return _id; }
  /// The largest sample magnitude.
  float peak() const { return _peak; }

 private:
  std::string _name;
  int _sampleRate;
  int _channels;
  std::vector<float> _samples;
  uint64_t _id;
  float _peak = 0.0f;
};

}  // namespace engine
