#include "sdk/remoteconfig/RemoteConfigClient.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/QuoteText.h"

#include "sdk/remoteconfig/HttpGet.h"

namespace sdk {

namespace {

template <class T>
T SaturateTruncated(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  // The integer's ends as doubles: the low end is exact, the high end rounds
  // up to 2^(bits-1), which no value of T reaches.
  const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  const double hi = -lo;
  if (d <= lo) return std::numeric_limits<T>::lowest();
  if (d >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

// The number a text holds: the whole text, blanks around it aside. A number
// past a double's range reads as an infinity of its sign, which the typed
// readings then saturate, as they do a number sent past a type's range.
// Nothing when the text is no number ("", "5x", "ten").
std::optional<double> TextToDouble(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  // A zero byte inside the text ends strtod's reading short of the text's end.
  if (end != begin + s.size()) return std::nullopt;
  return d;
}

double NumberOf(const ConfigValue& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return TextToDouble(std::get<std::string>(v)).value_or(0.0);
}

}  // namespace

int64_t SaturateToInt64(double d) { return SaturateTruncated<int64_t>(d); }
int32_t SaturateToInt32(double d) { return SaturateTruncated<int32_t>(d); }

float SaturateToFloat(double d) {
  if (std::isnan(d)) return 0.0f;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d >= kMax) return std::numeric_limits<float>::max();
  if (d <= -kMax) return std::numeric_limits<float>::lowest();
  return static_cast<float>(d);
}

RemoteConfigClient::~RemoteConfigClient() {
  _closing = true;
  JoinWorker();
}

void RemoteConfigClient::JoinWorker() {
  if (_worker.joinable()) _worker.join();
}

DependencyStatus RemoteConfigClient::CheckDependencies() {
  if (_forced) return *_forced;
  // With no settings server there is nothing to fetch and nothing to set up:
  // the HTTP library is not even opened (the fetch then says no server is set).
  if (_options.url.empty()) return DependencyStatus::Available;
  return HttpAvailable() ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
}

void RemoteConfigClient::FixDependenciesAsync(std::function<void()> done) {
  JoinWorker();
  // The HTTP library sets itself up once per process; a second try can only
  // look again, which the caller's check after this does.
#ifdef __EMSCRIPTEN__
  // The browser's fetch needs no setting up.
  if (done) done();
#else
  _worker = std::thread([done = std::move(done)] {
    HttpAvailable();
    if (done) done();
  });
#endif
}

void RemoteConfigClient::SetDefaults(std::map<std::string, ConfigValue> defaults) {
  std::lock_guard<std::mutex> lock(_mutex);
  _defaults = std::move(defaults);
}

void RemoteConfigClient::FetchAsync(double /*cacheExpirationSeconds*/, std::function<void(FetchOutcome)> done) {
  JoinWorker();
  if (_options.url.empty()) {
    if (done) done({false, "no settings server is set"});
    return;
  }
  auto finish = [this, done = std::move(done)](const HttpResult& http) {
    FetchOutcome outcome;
    if (!http.ok) {
      outcome.error = http.error;
    } else if (auto values = ParseValues(http.body, outcome.error)) {
      std::lock_guard<std::mutex> lock(_mutex);
      _fetched = std::move(*values);
      _fetchedPending = true;
      outcome.ok = true;
    }
    if (done) done(outcome);
  };
#ifdef __EMSCRIPTEN__
  // The browser fetches without a thread; `finish` runs on the main thread
  // between frames. The client lives as long as the page.
  HttpGetAsync(_options.url, _options.timeoutSeconds, std::move(finish));
#else
  _worker = std::thread([this, url = _options.url, timeout = _options.timeoutSeconds, finish = std::move(finish)] {
    const HttpResult http = HttpGet(url, timeout, &_closing);
    if (!_closing) finish(http);
  });
#endif
}

bool RemoteConfigClient::ActivateFetched() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_fetchedPending) return false;
  _active = _fetched;
  _fetchedPending = false;
  return true;
}

std::optional<std::map<std::string, ConfigValue>> RemoteConfigClient::ParseValues(const std::string& body,
                                                                                  std::string& error) {
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    error = "the answer is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "the answer is not a JSON object of key -> value";
    return std::nullopt;
  }
  std::map<std::string, ConfigValue> values;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const nlohmann::json& v = it.value();
    if (v.is_boolean()) {
      values[it.key()] = v.get<bool>();
    } else if (v.is_number()) {
      values[it.key()] = v.get<double>();
    } else if (v.is_string()) {
      values[it.key()] = v.get<std::string>();
    } else {
      error = "the value of \"" + it.key() + "\" is not a number, a boolean or a text";
      return std::nullopt;
    }
  }
  return values;
}

std::optional<ConfigValue> RemoteConfigClient::Find(const std::string& key) const {
  std::lock_guard<std::mutex> lock(_mutex);
  if (auto it = _active.find(key); it != _active.end()) return it->second;
  if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
  return std::nullopt;
}

bool RemoteConfigClient::GetBool(const std::string& key) const {
  const auto v = Find(key);
  if (!v) return false;
  if (auto* b = std::get_if<bool>(&*v)) return *b;
  if (auto* d = std::get_if<double>(&*v)) return *d != 0.0 && !std::isnan(*d);
  const std::string& s = std::get<std::string>(*v);
  return s == "true" || s == "1" || s == "yes" || s == "on";
}

double RemoteConfigClient::GetDouble(const std::string& key) const {
  const auto v = Find(key);
  if (!v) return 0.0;
  const auto* text = std::get_if<std::string>(&*v);
  if (!text || TextToDouble(*text)) return NumberOf(*v);
  // A text that holds no number says nothing about the number wanted: the
  // in-app default stands, as for a key the server does not send (read as 0,
  // a count or a period would turn the ads' pacing up to every frame).
  std::optional<ConfigValue> fallback;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (auto it = _defaults.find(key); it != _defaults.end()) fallback = it->second;
  }
  const double d = fallback ? NumberOf(*fallback) : 0.0;
  spdlog::warn("[remote-config] \"{}\" is {}, not a number; it reads as {}", key, engine::QuoteForMessage(*text, 40),
               fallback ? "its in-app default" : "0 (no in-app default)");
  return d;
}

int64_t RemoteConfigClient::GetLong(const std::string& key) const { return SaturateToInt64(GetDouble(key)); }

std::string RemoteConfigClient::GetString(const std::string& key) const {
  const auto v = Find(key);
  if (!v) return {};
  if (auto* s = std::get_if<std::string>(&*v)) return *s;
  if (auto* b = std::get_if<bool>(&*v)) return *b ? "true" : "false";
  const double d = std::get<double>(*v);
  if (std::trunc(d) == d && std::abs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
  return nlohmann::json(d).dump();
}

}  // namespace sdk
