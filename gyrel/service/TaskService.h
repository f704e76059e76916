#pragma once
// Runs a callback once after a delay in scaled game time, hosted on a scene
// component (so it stands still while the game is paused).

#include <functional>

namespace engine {
class Component;
}

namespace gyrel {

/// One-shot delayed tasks in scaled time.
class TaskService {
 public:
  using Task = std::function<void()>;
  /// Waits `delay` scaled seconds on `host`, then calls `task` once.
  void Add(engine::Component& host, float delay, Task task);

  /// The host last passed to Add.
  engine::Component* _behaviour = nullptr;
};

}  // namespace gyrel
