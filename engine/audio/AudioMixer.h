#pragma once
// A mixer group: sources routed through it are scaled by its volume, which is
// an exposed parameter in decibels ("vol" unless named otherwise). A change of
// the volume reaches every routed source at once, those already playing and
// loops included, so a mute takes effect within the same frame.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioSource;

/// A named mixer group with exposed float parameters.
class AudioMixer {
 public:
  /// The level at and below which a group is silent (gain exactly 0).
  static constexpr float kSilentDecibels = -80.0f;

  /// A group whose volume parameter is `volumeParameter`, starting at 0 dB.
  explicit AudioMixer(std::string name, std::string volumeParameter = "vol");
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  /// Sources still routed here play on unrouted, at full group level.
  ~AudioMixer();

  const std::string& name() const { return _name; }

  /// Exposes another parameter (at load time); re-exposing sets its value.
  void ExposeParameter(std::string name, float value);
  /// Sets an exposed parameter; false (and nothing changes) if it is not exposed.
  bool SetFloat(std::string_view name, float value);
  /// Reads an exposed parameter into `value`; false if it is not exposed.
  bool GetFloat(std::string_view name, float& value) const;

  /// The linear gain of the volume parameter: 10^(dB/20), 0 at -80 dB and below.
  float gain() const { return _gain; }
  /// Decibels to linear gain, with -80 dB and below (and NaN) as silence.
  static float DecibelsToGain(float decibels);

 private:
  struct Parameter {
    std::string name;
    float value;
  };

  void Route(AudioSource& source);
  void Unroute(AudioSource& source);

  std::string _name;
  std::vector<Parameter> _parameters;  // [0] is the volume
  std::vector<AudioSource*> _routed;
  float _gain = 1.0f;

  friend class AudioSource;
};

}  // namespace engine
