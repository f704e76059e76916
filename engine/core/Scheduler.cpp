/*
 * Keeps one list of timed calls and one of routines; Advance walks the calls first, then the
 * routines. Cancelling, stopping and finishing only set a flag, and Advance erases flagged entries
 * after each walk, so a callback can cancel or add entries without shifting those still to be
 * visited. The fresh flag makes an entry added between two Advances sit out the first of them.
 * Host pointers are compared here but never followed.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

void Scheduler::Invoke(Component& host, std::string name, float delay, Callback fn) {
  _calls.push_back({&host, std::move(name), delay, -1.0f, std::move(fn)});
}

void Scheduler::InvokeRepeating(Component& host, std::string name, float delay, float rate,
                                Callback fn) {
  _calls.push_back({&host, std::move(name), delay, rate, std::move(fn)});
}

void Scheduler::CancelInvoke(const Component& host, std::string_view name) {
  for (Call& c : _calls) {
    if (c.host == &host && (name.empty() || c.name == name)) c.cancelled = true;
  }
}

bool Scheduler::IsInvoking(const Component& host, std::string_view name) const {
  return std::any_of(_calls.begin(), _calls.end(), [&](const Call& c) {
    return !c.cancelled && c.host == &host && c.name == name;
  });
}

void Scheduler::StartRoutine(Component& host, Routine routine) {
  _routines.push_back(std::make_unique<RoutineEntry>(RoutineEntry{&host, std::move(routine), false, true}));
}

void Scheduler::StopRoutines(const Component& host) {
  for (auto& r : _routines) {
    if (r->host == &host) r->stopped = true;
  }
}

int Scheduler::RoutineCount(const Component& host) const {
  return static_cast<int>(std::count_if(_routines.begin(), _routines.end(), [&](const auto& r) {
    return !r->stopped && r->host == &host;
  }));
}

void Scheduler::ForgetHost(const Component& host) {
  CancelInvoke(host);
  StopRoutines(host);
}

void Scheduler::Advance(float dt) {
  // Calls scheduled while running these wait for the next frame: only the
  // entries present now are looked at.
  const size_t callCount = _calls.size();
  for (size_t i = 0; i < callCount; ++i) {
    if (_calls[i].cancelled || _calls[i].fresh) continue;
    _calls[i].remaining -= dt;
    if (_calls[i].remaining > 0) continue;
    // Copy what is needed: the callback may schedule more and grow the vector.
    Callback fn = _calls[i].fn;
    // The entry is settled before fn runs, so a repeating callback can cancel itself, and
    // IsInvoking no longer counts a one-shot call during its own callback.
    if (_calls[i].rate >= 0) {
      // Adding the rate keeps the overshoot: with rate 0.1, a call at -0.25 goes to -0.15 and
      // fires again in the next Advance, one firing per Advance until it has caught up.
      _calls[i].remaining += _calls[i].rate > 0 ? _calls[i].rate : dt;
    } else {
      _calls[i].cancelled = true;
    }
    fn();
  }
  std::erase_if(_calls, [](const Call& c) { return c.cancelled; });
  for (Call& c : _calls) c.fresh = false;

  const size_t routineCount = _routines.size();
  for (size_t i = 0; i < routineCount; ++i) {
    RoutineEntry* r = _routines[i].get();
    if (r->stopped || r->fresh) continue;
    if (!r->routine(dt)) r->stopped = true;
  }
  std::erase_if(_routines, [](const auto& r) { return r->stopped; });
  for (auto& r : _routines) r->fresh = false;
}

Routine WaitThen(float delay, std::function<void()> fn) {
  // The countdown is shared, so copies of the returned function run down the same time.
  auto left = std::make_shared<float>(delay);
  return [left, fn = std::move(fn)](float dt) {
    *left -= dt;
    if (*left > 0) return true;
    fn();
    return false;
  };
}

}  // namespace engine
