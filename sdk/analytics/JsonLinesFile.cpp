#include "sdk/analytics/JsonLinesFile.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

namespace sdk {

bool JsonLinesFile::Append(const nlohmann::json& line) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_path.empty()) return false;
  std::error_code ec;
  const bool existed = std::filesystem::exists(_path, ec);
  bool written = false;
  if (PlainFileOrNone(_path)) {
    std::ofstream out(_path, std::ios::app | std::ios::binary);
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    written = static_cast<bool>(out);
  }
  if (written) return true;
  // A file this write made and could not fill goes again (a full disk).
  if (!existed && std::filesystem::is_regular_file(_path, ec) && std::filesystem::file_size(_path, ec) == 0) {
    std::filesystem::remove(_path, ec);
  }
  // Losing an event record is no fault of the player's game: the save's own
  // complaints say what is wrong with the folder.
  if (!_warned) spdlog::info("[events] cannot write {}; events are not kept", _path);
  _warned = true;
  return false;
}

bool PlainFileOrNone(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  return status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

}  // namespace sdk
