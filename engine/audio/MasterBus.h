#pragma once
// The master bus: one gain shared by every voice, so that the sum of what
// plays never reaches full scale. OpenAL mixes the voices itself, on a device
// as on the loopback, so the bus cannot touch the mixed samples; instead it
// works ahead of the mixer. From each voice's clip, position, pitch and gain
// it works out the next twentieth of a second of the mix, and lowers the shared
// gain as far as that mix needs, before the loud part is mixed. A sound heard
// alone at a level that cannot clip plays at exactly its own level.
//
// The mixer glides a playing voice from its old gain to a new one across its
// next mixed block, while a voice that starts takes its gain at once; the
// working-out follows the same rule, so the block in which a loud sound starts
// does not clip either.

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

class AudioClip;

/// What the bus knows of one voice.
struct BusVoice {
  const AudioClip* clip = nullptr;
  /// Clip frames from its start (with the fraction).
  double position = 0;
  /// Clip frames per output frame: pitch times the clip's rate over the output's.
  double step = 1;
  bool loop = false;
  /// True when the voice has not been mixed yet: it starts at its gain, no glide.
  bool starting = false;
  /// The gain the mixer last used for it (the glide starts there).
  float gainFrom = 0;
  /// The gain it is going to, before the bus gain.
  float gainTo = 0;
  /// False for a voice gliding to silence whatever the bus does.
  bool followsBus = true;
};

/// Works out the highest shared gain that keeps the coming mix below its ceiling.
class MasterBus {
 public:
  /// The highest sample the mix may reach (about -0.5 dBFS): room for the
  /// mixer's resampling between the samples the working-out uses.
  static constexpr float kCeiling = 0.94f;
  /// How far ahead the mix is worked out, in seconds.
  static constexpr double kLookAheadSeconds = 0.05;

  /// A bus for output at `sampleRate` (sizes its working buffers once).
  explicit MasterBus(int sampleRate);

  /// The highest gain in [0, 1] at which the next look-ahead of `voices`
  /// stays within the ceiling, when the mixer glides playing voices to their
  /// new gain over `glideFrames` output frames.
  float AllowedGain(std::span<const BusVoice> voices, size_t glideFrames);

 private:
  void Add(const BusVoice& voice, size_t glideFrames);

  size_t _frames;
  // Per output frame and channel (interleaved stereo): the part of the mix
  // that does not follow the bus gain (what glides from the old gains), and
  // the part that is multiplied by it.
  std::vector<float> _fixed;
  std::vector<float> _scaled;
};

}  // namespace engine
