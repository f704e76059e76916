#pragma once
// The game's event trace: one JSON object per line for each game event, so
// headless runs can be read and tested. Off unless a file or sink is set.
// A write that fails (a full disk, /dev/full) is logged once and remembered:
// the run then ends with an error instead of leaving a cut trace behind it
// unannounced.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Time;

/// Process-wide writer of trace events.
class Trace {
 public:
  /// An event's fields: a JSON object of names and values.
  using Fields = nlohmann::json;

  /// Lines are gathered up to this size before they are written.
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  /// The trace of this process.
  static Trace& Get();

  /// Writes events to `path` (replacing it); false with `error` set when it cannot be opened.
  bool Open(const std::string& path, std::string* error = nullptr);
  /// Also hands every event to `sink` (tests).
  void SetSink(std::function<void(const nlohmann::json&)> sink) { _sink = std::move(sink); }
  /// Stamps events with this clock's frame number and times.
  void SetClock(const Time* time) { _time = time; }
  /// Whether anything listens; callers skip building fields when not.
  bool enabled() const { return _fd >= 0 || static_cast<bool>(_sink); }
  /// Records only the events named here from now on (empty: every event).
  void RecordOnly(std::vector<std::string> events) { _only = std::move(events); }
  /// Whether `event` would be recorded now; callers skip building its fields when not.
  bool Wants(std::string_view event) const {
    return enabled() && (_only.empty() || std::find(_only.begin(), _only.end(), event) != _only.end());
  }
  /// Records one event without fields; nothing is built while no one listens.
  void Emit(std::string_view event) {
    if (Wants(event)) Record(event, nullptr);
  }
  /// Records one event with the fields `fields()` returns. The fields are made only while
  /// something listens, so an untraced event costs a check and nothing more.
  template <class MakeFields>
    requires std::is_invocable_r_v<Fields, MakeFields&>
  void Emit(std::string_view event, MakeFields&& fields) {
    if (Wants(event)) {
      Fields made = fields();
      Record(event, &made);
    }
  }
  /// Asked while a write waits for the trace's reader (a pipe no one empties): once it answers true
  /// (the run was asked to stop), the trace ends there instead of waiting on.
  void SetStopQuery(std::function<bool()> stopped) { _stopped = std::move(stopped); }
  /// Writes the gathered lines now (the browser page does after each frame, so its trace can be
  /// read while the game runs); on failure remembers the first fault and stops writing.
  void Flush();
  /// Writes what is gathered, closes the file and drops the sink and clock.
  void Close();
  /// Why a write to the trace file failed ("\"PATH\": reason"); empty while every write worked.
  const std::string& writeError() const { return _writeError; }

 private:
  // Stamps the event with the clock, moves its fields (if any) into the line, and writes the line
  // and hands it on.
  void Record(std::string_view event, Fields* fields);
  // Writes what is gathered and closes the file, if one is open.
  void CloseFile();

  int _fd = -1;
  std::string _path;
  std::string _buffer;
  std::string _writeError;
  std::function<void(const nlohmann::json&)> _sink;
  std::function<bool()> _stopped;
  std::vector<std::string> _only;
  const Time* _time = nullptr;
};

}  // namespace engine
