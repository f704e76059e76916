#include "engine/app/Trace.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

#include "engine/core/Time.h"
#include "engine/io/FileSystem.h"

namespace engine {

Trace& Trace::Get() {
  static Trace trace;
  return trace;
}

bool Trace::Open(const std::string& path, std::string* error) {
  CloseFile();
  _writeError.clear();
  // Any kind of file will do: a pipe to a reader (`--trace /dev/stdout`) is a fair use of a trace.
  _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (_fd < 0) {
    if (error) *error = QuotePath(path) + ": " + std::strerror(errno);
    return false;
  }
  // Opening a pipe waits for its reader (a run may start before it); writes then never block, so a
  // reader that stops reading cannot hold a run that is asked to stop (see Flush).
  if (const int flags = ::fcntl(_fd, F_GETFL); flags >= 0) ::fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
  _path = path;
  _buffer.reserve(kBufferBytes);
  return true;
}

void Trace::Record(std::string_view event, Fields* fields) {
  nlohmann::json line = nlohmann::json::object();
  line["event"] = event;
  if (_time) {
    line["frame"] = _time->frameCount();
    line["time"] = std::round(_time->time() * 10000.0) / 10000.0;
    line["real"] = std::round(_time->realtimeSinceStartup() * 10000.0) / 10000.0;
  }
  if (fields) {
    // Moved, not copied: a tall tower's assembly carries a list of thousands of tiers.
    for (auto it = fields->begin(); it != fields->end(); ++it) line[it.key()] = std::move(it.value());
  }
  if (_fd >= 0 && _writeError.empty()) {
    _buffer += line.dump();
    _buffer += '\n';
    if (_buffer.size() >= kBufferBytes) Flush();
  }
  if (_sink) _sink(line);
}

void Trace::Flush() {
  // How long one wait for the reader lasts before the stop query is asked again.
  constexpr int kWaitMilliseconds = 100;
  std::size_t written = 0;
  while (written < _buffer.size() && _writeError.empty()) {
    const ssize_t n = ::write(_fd, _buffer.data() + written, _buffer.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A pipe whose reader has not taken the last lines yet: wait for it, unless the run is stopping.
      if (!_stopped || !_stopped()) {
        pollfd ready{_fd, POLLOUT, 0};
        ::poll(&ready, 1, kWaitMilliseconds);
        continue;
      }
      _writeError = QuotePath(_path) + ": its reader stopped taking lines";
    } else {
      _writeError = QuotePath(_path) + ": " + std::strerror(error);
    }
    spdlog::error("[trace] cannot write the trace file {}; the trace stops here", _writeError);
  }
  _buffer.clear();
}

void Trace::Close() {
  CloseFile();
  _sink = nullptr;
  _stopped = nullptr;
  _time = nullptr;
  _only.clear();
}

void Trace::CloseFile() {
  if (_fd >= 0) {
    Flush();
    if (::close(_fd) != 0 && _writeError.empty()) {
      _writeError = QuotePath(_path) + ": " + std::strerror(errno);
      spdlog::error("[trace] cannot write the trace file {}", _writeError);
    }
    _fd = -1;
  }
  _buffer.clear();
}

}  // namespace engine
