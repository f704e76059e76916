#pragma once
// Delayed calls by name, repeating calls and timed routines, all hosted on a
// component and all counted in scaled game time: they stand still while the
// time scale is 0.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

/// A timed routine: called once per frame with the scaled frame time; returns
/// true while it wants to go on.
using Routine = std::function<bool(float scaledDeltaTime)>;

/// Runs callbacks after scaled-time delays, on the main thread.
class Scheduler {
 public:
  using Callback = std::function<void()>;

  Scheduler() { _calls.reserve(kCallsKept); }

  /// Calls `fn` once, `delay` scaled seconds from now.
  void Invoke(Component& host, std::string name, float delay, Callback fn);
  /// Calls `fn` after `delay`, then every `rate` scaled seconds.
  void InvokeRepeating(Component& host, std::string name, float delay, float rate, Callback fn);
  /// Cancels the host's pending calls of that name (all of them for an empty name).
  void CancelInvoke(const Component& host, std::string_view name = {});
  /// Whether the host has a pending call of that name.
  bool IsInvoking(const Component& host, std::string_view name) const;
  /// Starts a routine on the host; it stops when the host's object goes inactive.
  void StartRoutine(Component& host, Routine routine);
  /// Stops every routine of the host.
  void StopRoutines(const Component& host);
  /// Number of routines the host is running.
  int RoutineCount(const Component& host) const;
  /// Forgets everything of a host that is being destroyed.
  void ForgetHost(const Component& host);

  /// Runs what fell due in `scaledDeltaTime` (the frame loop calls this once a frame).
  void Advance(float scaledDeltaTime);

 private:
  // Room for this many pending calls is kept from the start: the game has a
  // few in flight at a time, and scheduling one in play takes nothing from
  // the heap then.
  static constexpr size_t kCallsKept = 16;
  struct Call {
    Component* host;
    std::string name;
    float remaining;
    float rate;  // < 0: once
    Callback fn;
    bool cancelled = false;
    // Scheduled since the last Advance: the time counts from the next frame.
    bool fresh = true;
  };
  struct RoutineEntry {
    Component* host;
    Routine routine;
    bool stopped = false;
    bool fresh = true;  // started since the last Advance: first step next frame
  };
  std::vector<Call> _calls;
  // Held by pointer so a running routine is never copied or moved.
  std::vector<std::unique_ptr<RoutineEntry>> _routines;
};

/// A routine that waits `delay` scaled seconds and then calls `fn` once.
Routine WaitThen(float delay, std::function<void()> fn);

}  // namespace engine
