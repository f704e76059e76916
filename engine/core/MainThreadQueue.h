#pragma once
// Work that other threads hand to the main thread; the frame loop runs it
// once a frame, after the delayed calls.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// A thread-safe queue of callbacks drained on the main thread.
class MainThreadQueue {
 public:
  /// Hands `fn` to the main thread (callable from any thread).
  void Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.push_back(std::move(fn));
  }
  /// Runs everything posted so far (main thread only).
  void Drain() {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_pending.empty()) return;
      _running.swap(_pending);
    }
    for (auto& fn : _running) fn();
    _running.clear();
  }

 private:
  std::mutex _mutex;
  std::vector<std::function<void()>> _pending;
  std::vector<std::function<void()>> _running;
};

}  // namespace engine
