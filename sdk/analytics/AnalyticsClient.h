#pragma once
// Stands where a phone's analytics client would. Collection is off until it
// is enabled; each event is then appended as one JSON line to
// <save folder>/analytics.jsonl. When a collection address is set, events
// also wait in an offline queue (<save folder>/analytics-queue.jsonl, kept
// across runs, at most `maxQueued` events: the oldest go first) and are sent
// in batches over HTTP(S) on a worker thread; a batch leaves the queue only
// once the server has taken it.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/analytics/JsonLinesFile.h"

namespace sdk {

class AnalyticsClient {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  struct Options {
    /// Where batches go; empty: events stay on disk only.
    std::string url;
    /// Events sent in one request.
    size_t batchSize = 20;
    /// The offline queue's bound, in events.
    size_t maxQueued = 1000;
    double timeoutSeconds = 10;
  };

  AnalyticsClient(std::string saveFolder, Options options);
  /// Gives up a batch still being sent (its events stay queued) and waits for its thread.
  ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  void SetAnalyticsCollectionEnabled(bool enabled);
  bool collectionEnabled() const { return _enabled; }
  /// Logs an event without parameters.
  void LogEvent(const std::string& name);
  /// Logs an event with its parameters.
  void LogEvent(const std::string& name, const Parameters& parameters);

  /// Starts sending the next batch if there is one and none is on its way.
  void SendPending();
  /// Waits until the batch on its way (if any) is done.
  void WaitForSend();
  /// Events waiting to be sent.
  size_t queued() const;

 private:
  void Record(nlohmann::json event);
  void LoadQueue();
  void SaveQueue();  // with _mutex held

  Options _options;
  JsonLinesFile _log;
  std::string _queuePath;
  bool _enabled = false;
  mutable std::mutex _mutex;
  std::deque<nlohmann::json> _queue;
  bool _sending = false;
  size_t _droppedWhileSending = 0;
  /// Set as the client goes: a batch on its way is given up.
  std::atomic<bool> _closing{false};
  std::thread _worker;
};

}  // namespace sdk
