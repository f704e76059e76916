#pragma once
// The recipes of the ball's sounds and the fire loop. Each one builds its clip
// from oscillators, seeded noise and filters, then gives it click-free edges
// and a peak of -1 dBFS. The same recipe always makes the same samples.

#include "engine/audio/AudioClip.h"

namespace gyrel::sounds {

/// A plain bounce on a tier: a round, quickly falling "bop".
engine::AudioClip MakeBounce();
/// A breakable piece crumbling: a spray of short gritty grains over a soft thud.
engine::AudioClip MakeCrumble();
/// A blast: a thump and a burst of noise darkening as it dies away.
engine::AudioClip MakePlosion();
/// A whoosh of air, rising then falling (the ball plays it faster as it speeds up).
engine::AudioClip MakeWoosh();
/// Breaking the sound barrier: a crack and a deep, rolling boom.
engine::AudioClip MakeSoundBarrier();
/// A boost block: a bright rising power-up sweep.
engine::AudioClip MakeBoost();
/// Death: a falling, wobbling tone.
engine::AudioClip MakeDeath();
/// Level end: a bright rising major arpeggio of bell tones.
engine::AudioClip MakeWin();
/// The super-speed fire: crackle and roar, looping without a seam.
engine::AudioClip MakeFireLoop();

}  // namespace gyrel::sounds
