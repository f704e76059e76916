#pragma once
// The game's event trace: one JSON object per line for each game event, so
// headless runs can be read and tested. Off unless a file or sink is set.

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Time;

/// Process-wide writer of trace events.
class Trace {
 public:
  /// The trace of this process.
  static Trace& Get();

  /// Writes events to `path` (replacing it); false when it cannot be opened.
  bool Open(const std::string& path);
  /// Also hands every event to `sink` (tests).
  void SetSink(std::function<void(const nlohmann::json&)> sink) { _sink = std::move(sink); }
  /// Stamps events with this clock's frame number and times.
  void SetClock(const Time* time) { _time = time; }
  /// Whether anything listens; callers skip building fields when not.
  bool enabled() const { return _file.is_open() || static_cast<bool>(_sink); }
  /// Records one event with its fields.
  void Emit(std::string_view event, nlohmann::json fields = nlohmann::json::object());
  /// Closes the file and drops the sink and clock.
  void Close();

 private:
  std::ofstream _file;
  std::function<void(const nlohmann::json&)> _sink;
  const Time* _time = nullptr;
};

}  // namespace engine
