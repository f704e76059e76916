#pragma once
// Every sound the game plays, made once at start-up by our own recipes and
// handed out by name ("bounceClip", "wooshClip", …, "fireLoop").

#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {
class AudioSystem;
}

namespace gyrel {

/// Owns the synthesised clips for the life of the game.
class SoundBank {
 public:
  /// When the clips are synthesised: all at once here, or one a call of
  /// MakeNext() (each clip a moment of silence until then, under its name).
  enum class Making { Now, OneAtATime };

  /// Synthesises every clip (a few milliseconds), or with OneAtATime only
  /// names them.
  explicit SoundBank(Making making = Making::Now);
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  /// A clip by name, or nullptr.
  const engine::AudioClip* Find(std::string_view name) const;
  /// A clip that must exist (asserts otherwise).
  const engine::AudioClip& Get(std::string_view name) const;
  /// All clips, in the order of the ball's sound table, the fire loop last.
  const std::vector<engine::AudioClip>& clips() const { return _clips; }
  /// Registers every clip by name with `system` and uploads it, so plays allocate nothing.
  void RegisterWith(engine::AudioSystem& system) const;
  /// Synthesises the next clip still silent in its place (it keeps its
  /// address, so whoever holds it plays the real sound from then on) and
  /// uploads it to `system` (if any); false when every clip is made.
  bool MakeNext(engine::AudioSystem* system);

 private:
  std::vector<engine::AudioClip> _clips;
  size_t _made = 0;
};

}  // namespace gyrel
