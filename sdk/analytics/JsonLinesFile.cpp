#include "sdk/analytics/JsonLinesFile.h"

#include <chrono>
#include <fstream>

#include <spdlog/spdlog.h>

namespace sdk {

bool JsonLinesFile::Append(const nlohmann::json& line) {
  std::lock_guard<std::mutex> lock(_mutex);
  std::ofstream out(_path, std::ios::app | std::ios::binary);
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
  if (out) return true;
  if (!_warned) spdlog::warn("[events] cannot write {}; events are not kept", _path);
  _warned = true;
  return false;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

}  // namespace sdk
