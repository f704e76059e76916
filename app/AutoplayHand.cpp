#include "app/AutoplayHand.h"

#include <cmath>

namespace gyrel::app {

namespace {
// A person's aim drifts: a turn that lasts keeps one error this many frames, then aims again.
constexpr int kAimHoldFrames = 20;
// Keeps the bot's stream apart from the game's, which the same seed starts.
constexpr uint32_t kOwnStream = 0x9E3779B9u;
}  // namespace

AutoplayHand::AutoplayHand(float skill, std::optional<uint32_t> seed)
    : _delayFrames(static_cast<int>(std::lround((1.0f - skill) * kMaxDelayFrames))),
      _aimDegrees((1.0f - skill) * kMaxAimDegrees) {
  if (seed) _random.Seed(*seed ^ kOwnStream);
}

float AutoplayHand::AimError(bool turning) {
  if (_aimDegrees <= 0) return 0;
  if (turning && (!_wasTurning || ++_aimFrames >= kAimHoldFrames)) {
    // Two rolls averaged: small misses are common, wide ones rare.
    _aimError = (_random.Range(-_aimDegrees, _aimDegrees) + _random.Range(-_aimDegrees, _aimDegrees)) / 2;
    _aimFrames = 0;
  }
  _wasTurning = turning;
  return turning ? _aimError : 0;
}

AutoplayTurn AutoplayHand::Carry(const AutoplayTurn& decided) {
  if (_delayFrames == 0) return decided;
  const int size = static_cast<int>(_waiting.size());
  _waiting[(_oldest + _count) % size] = decided;
  if (_count < _delayFrames) {
    ++_count;
    return {};
  }
  const AutoplayTurn due = _waiting[_oldest];
  _oldest = (_oldest + 1) % size;
  return due;
}

void AutoplayHand::Forget() {
  _count = 0;
  _wasTurning = false;
}

}  // namespace gyrel::app
