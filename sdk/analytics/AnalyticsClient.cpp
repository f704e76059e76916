#include "sdk/analytics/AnalyticsClient.h"

#include <cstdio>
#include <fstream>

#include <spdlog/spdlog.h>

#include "sdk/remoteconfig/HttpGet.h"

namespace sdk {

AnalyticsClient::AnalyticsClient(std::string saveFolder, Options options)
    : _options(std::move(options)),
      // Without a save folder events are kept in memory only.
      _log(saveFolder.empty() ? "" : saveFolder + "/analytics.jsonl"),
      _queuePath(saveFolder.empty() ? "" : saveFolder + "/analytics-queue.jsonl") {
  if (_options.batchSize == 0) _options.batchSize = 1;
  LoadQueue();
}

AnalyticsClient::~AnalyticsClient() {
  _closing = true;
  WaitForSend();
}

void AnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
  _enabled = enabled;
  // What an earlier run could not send goes out now.
  if (enabled) SendPending();
}

void AnalyticsClient::LogEvent(const std::string& name) { Record({{"time", NowSeconds()}, {"name", name}}); }

void AnalyticsClient::LogEvent(const std::string& name, const Parameters& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [k, v] : parameters) params[k] = v;
  Record({{"time", NowSeconds()}, {"name", name}, {"parameters", params}});
}

void AnalyticsClient::Record(nlohmann::json event) {
  if (!_enabled) return;
  _log.Append(event);
  if (_options.url.empty()) return;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(std::move(event));
    size_t dropped = 0;
    while (_queue.size() > _options.maxQueued) {
      _queue.pop_front();
      ++dropped;
    }
    if (_sending) _droppedWhileSending += dropped;
    if (dropped) spdlog::warn("[analytics] the offline queue is full; {} oldest event(s) dropped", dropped);
    SaveQueue();
  }
  SendPending();
}

void AnalyticsClient::LoadQueue() {
  if (_queuePath.empty()) return;
  if (!PlainFileOrNone(_queuePath)) {
    spdlog::warn("[analytics] {} is not a file; the queue starts empty", _queuePath);
    return;
  }
  std::ifstream in(_queuePath);
  std::string line;
  size_t bad = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object()) {
      ++bad;
      continue;
    }
    _queue.push_back(std::move(e));
  }
  if (bad) spdlog::warn("[analytics] {} unreadable line(s) in {} skipped", bad, _queuePath);
  while (_queue.size() > _options.maxQueued) _queue.pop_front();
}

void AnalyticsClient::SaveQueue() {
  if (_queuePath.empty()) return;
  // Written beside and renamed over the old queue, so a crash leaves one whole.
  const std::string temp = _queuePath + ".tmp";
  // A pipe or a folder in either place is someone's: it stays, and the queue lives in memory.
  if (!PlainFileOrNone(_queuePath) || !PlainFileOrNone(temp)) return;
  {
    std::ofstream out(temp, std::ios::trunc | std::ios::binary);
    for (const auto& e : _queue) out << e.dump() << '\n';
    out.flush();
    if (!out) {
      spdlog::warn("[analytics] cannot write {}; the queue lives in memory only", temp);
      return;
    }
  }
  if (std::rename(temp.c_str(), _queuePath.c_str()) != 0) {
    spdlog::warn("[analytics] cannot replace {}", _queuePath);
  }
}

void AnalyticsClient::SendPending() {
  if (_options.url.empty() || !_enabled) return;
  std::lock_guard<std::mutex> lock(_mutex);
  if (_sending || _queue.size() < 1) return;
  if (_worker.joinable()) _worker.join();
  const size_t n = std::min(_queue.size(), _options.batchSize);
  nlohmann::json batch = {{"events", nlohmann::json::array()}};
  for (size_t i = 0; i < n; ++i) batch["events"].push_back(_queue[i]);
  _sending = true;
  _droppedWhileSending = 0;
  auto sent = [this, n](const HttpResult& r) {
    std::lock_guard<std::mutex> lock(_mutex);
    _sending = false;
    if (!r.ok) {
      // Kept for a later try (the next event, or the next run).
      spdlog::info("[analytics] batch not sent ({}); {} event(s) stay queued", r.error, _queue.size());
      return;
    }
    // Only the events that were sent leave; ones queued meanwhile stay. Some
    // of the batch may already have been dropped as the oldest meanwhile.
    const size_t left = n - std::min(n, _droppedWhileSending);
    for (size_t i = 0; i < left && !_queue.empty(); ++i) _queue.pop_front();
    SaveQueue();
  };
#ifdef __EMSCRIPTEN__
  // The browser posts without a thread; `sent` runs on the main thread
  // between frames. The client lives as long as the page.
  HttpPostJsonAsync(_options.url, batch.dump(), _options.timeoutSeconds, std::move(sent));
#else
  _worker = std::thread([this, body = batch.dump(), sent = std::move(sent)] {
    sent(HttpPostJson(_options.url, body, _options.timeoutSeconds, &_closing));
  });
#endif
}

void AnalyticsClient::WaitForSend() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    t = std::move(_worker);
  }
  if (t.joinable()) t.join();
}

size_t AnalyticsClient::queued() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.size();
}

}  // namespace sdk
