#include "gyrel/view/FarBlocks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/PhaseOrder.h"
#include "gyrel/view/PlayFocus.h"
#include "gyrel/view/gyrel/component/Obstacle.h"

namespace gyrel {

namespace {
// A slice of the tower is one tier's height.
constexpr float kSliceMetres = 5;
// A slice falls asleep only this far beyond where it may be seen or reached.
constexpr float kLullMetres = 10;
// Room for the rounding in OutOfSight's own sums.
constexpr float kRoundingMetres = 1;
// Slice numbers stay far inside the integer range whatever the heights.
constexpr float kFarthestSlice = 1e15f;
}  // namespace

int FarBlocks::Order() const { return order::kFarBlocks; }

void FarBlocks::Awake() {
  scene().SetService<FarBlocks>(this);
  // Room for the frame lengths of a long level's sleep (a minute and more at
  // 60 a second), so keeping them takes nothing from the heap in play.
  _frameSeconds.reserve(kKeptFrames);
}

void FarBlocks::OnDestroy() {
  // The blocks are the tower's, under the same root: they go with it, and
  // owe nothing.
  for (auto& [key, slice] : _slices) {
    for (Obstacle* block : slice) block->_far = Obstacle::FarPlace{};
  }
  _slices.clear();
  _newcomers.clear();
  _sleeping = _joined = 0;
  if (scene().GetService<FarBlocks>() == this) scene().SetService<FarBlocks>(nullptr);
}

// --- Per-frame step -----------------------------------------------------------

void FarBlocks::Update() {
  engine::Scene& s = scene();
  ++_frame;
  // Every frame's length is kept from the first frame any block slept through.
  if (_sleeping == 0) {
    _frameSeconds.clear();
    _firstFrame = _frame;
  }
  _frameSeconds.push_back(s.time().deltaTime());

  PlayFocus* focus = s.GetService<PlayFocus>();
  float low = 0, high = 0;
  if (focus) focus->SightBand(s, _reach, low, high);
  if (!focus || !std::isfinite(low) || !std::isfinite(high)) {
    // Nothing says where the play is: every block steps, this frame's step
    // as its own would have been.
    if (_sleeping > 0) Wake(INT64_MIN, INT64_MAX, -INFINITY, INFINITY);
    _awakeLo = INT64_MIN;
    _awakeHi = INT64_MAX;
    return;
  }
  low -= kRoundingMetres;
  high += kRoundingMetres;
  // The slices that may be seen or reached now stay awake, and those that
  // are awake stay so until they are a little further off.
  const int64_t needLo = SliceOf(low), needHi = SliceOf(high);
  const int64_t lo = _awakeLo < SliceOf(low - kLullMetres) ? needLo : std::min(_awakeLo, needLo);
  const int64_t hi = _awakeHi > SliceOf(high + kLullMetres) ? needHi : std::max(_awakeHi, needHi);
  if (_awakeLo < lo) Lull(_awakeLo, std::min(_awakeHi, lo - 1));
  if (_awakeHi > hi) Lull(std::max(_awakeLo, hi + 1), _awakeHi);
  if (lo < _awakeLo) Wake(lo, std::min(hi, _awakeLo - 1), low, high);
  if (hi > _awakeHi) Wake(std::max(lo, _awakeHi + 1), hi, low, high);
  _awakeLo = lo;
  _awakeHi = hi;

  // Blocks that came in a sleeping slice, or could not sleep yet.
  if (_newcomers.empty()) return;
  _checking.swap(_newcomers);
  for (Obstacle* block : _checking) {
    block->_far.newcomer = false;
    if (block->_far.slice < _awakeLo || block->_far.slice > _awakeHi) Sleep(*block);
  }
  _checking.clear();
}

void FarBlocks::Lull(int64_t lo, int64_t hi) {
  for (auto it = _slices.lower_bound(lo); it != _slices.end() && it->first <= hi; ++it) {
    for (Obstacle* block : it->second) {
      if (block->_far.asleepSince < 0 && !block->_far.newcomer) Sleep(*block);
    }
  }
}

void FarBlocks::Wake(int64_t lo, int64_t hi, float low, float high) {
  engine::Scene& s = scene();
  const float seconds = _frameSeconds.back();
  for (auto it = _slices.lower_bound(lo); it != _slices.end() && it->first <= hi; ++it) {
    for (Obstacle* block : it->second) {
      if (block->_far.asleepSince < 0) continue;
      // Its frame step joins the others from the next frame on; this
      // frame's step it takes now, unseen if it surely is out of sight,
      // otherwise as its own frame step would have taken it.
      const bool maybeSeen = block->_far.y >= low && block->_far.y <= high;
      Replay(*block, maybeSeen ? _frame - 1 : _frame);
      if (maybeSeen) block->Step(seconds);
      block->_far.asleepSince = -1;
      --_sleeping;
      s.PauseFrameStep(*block, false);
    }
  }
}

void FarBlocks::Sleep(Obstacle& block) {
  // A block that came back during this frame may not step in it: it sleeps
  // from the next frame on.
  if (scene().time().frameCount() < block._far.eligibleFrom) {
    if (!block._far.newcomer) {
      block._far.newcomer = true;
      _newcomers.push_back(&block);
    }
    return;
  }
  block._far.asleepSince = _frame;
  ++_sleeping;
  scene().PauseFrameStep(block, true);
}

void FarBlocks::Replay(Obstacle& block, int64_t last) {
  const int64_t first = block._far.asleepSince;
  if (last < first) return;
  const auto from = static_cast<size_t>(first - _firstFrame);
  block.CatchUpUnseen(std::span<const float>(_frameSeconds).subspan(from, static_cast<size_t>(last - first + 1)));
}

int64_t FarBlocks::SliceOf(float y) {
  return static_cast<int64_t>(std::clamp(std::floor(y / kSliceMetres), -kFarthestSlice, kFarthestSlice));
}

// --- Joining and leaving ------------------------------------------------------------

void FarBlocks::Join(Obstacle& block, bool atFirstStep) {
  Obstacle::FarPlace& place = block._far;
  if (place.joined) return;
  place.joined = true;
  place.y = block.transform().position().y;
  place.slice = SliceOf(place.y);
  // At its first frame step a block is surely among this frame's steps.
  place.eligibleFrom = scene().time().frameCount() + (atFirstStep ? 0 : 1);
  _reach = std::max(_reach, block.Reach());
  Slice& slice = _slices[place.slice];
  place.slot = static_cast<uint32_t>(slice.size());
  slice.push_back(&block);
  ++_joined;
  if (place.slice < _awakeLo || place.slice > _awakeHi) {
    place.newcomer = true;
    _newcomers.push_back(&block);
  }
}

void FarBlocks::Leave(Obstacle& block, bool catchUp) {
  Obstacle::FarPlace& place = block._far;
  if (!place.joined) return;
  if (place.asleepSince >= 0) {
    --_sleeping;
    // A block that is going stays paused: its steps no longer matter.
    if (catchUp) {
      Replay(block, _frame);
      scene().PauseFrameStep(block, false);
    }
  }
  if (place.newcomer) std::erase(_newcomers, &block);
  auto it = _slices.find(place.slice);
  Slice& slice = it->second;
  slice[place.slot] = slice.back();
  slice[place.slot]->_far.slot = place.slot;
  slice.pop_back();
  if (slice.empty()) _slices.erase(it);
  place = Obstacle::FarPlace{};
  --_joined;
}

}  // namespace gyrel
