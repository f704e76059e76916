#include "engine/app/Trace.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {

Trace& Trace::Get() {
  static Trace trace;
  return trace;
}

bool Trace::Open(const std::string& path) {
  _file.close();
  _file.open(path, std::ios::out | std::ios::trunc);
  return _file.is_open();
}

void Trace::Emit(std::string_view event, nlohmann::json fields) {
  if (!enabled()) return;
  nlohmann::json line = nlohmann::json::object();
  line["event"] = event;
  if (_time) {
    line["frame"] = _time->frameCount();
    line["time"] = std::round(_time->time() * 10000.0) / 10000.0;
    line["real"] = std::round(_time->realtimeSinceStartup() * 10000.0) / 10000.0;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (_file.is_open()) _file << line.dump() << '\n';
  if (_sink) _sink(line);
}

void Trace::Close() {
  if (_file.is_open()) _file.close();
  _sink = nullptr;
  _time = nullptr;
}

}  // namespace engine
