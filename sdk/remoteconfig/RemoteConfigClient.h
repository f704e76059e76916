#pragma once
// Stands where a phone's remote-configuration client would: in-app
// defaults, values fetched from the game's settings server over HTTP(S) as
// one JSON object of key -> value, an activation step that makes the
// fetched values the active ones, and typed readings of a key.
//
// The fetch runs on a worker thread and calls its continuation there; the
// caller decides where the outcome goes next. Nothing is cached: every fetch
// asks the server.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace sdk {

/// Whether the client can reach what it needs (the HTTP library, with TLS).
enum class DependencyStatus { Available, UnavailableOther };

/// One value as the client holds it: a number, a boolean or a text.
using ConfigValue = std::variant<double, bool, std::string>;

/// How a fetch ended (the caller's continuation runs in any case).
struct FetchOutcome {
  bool ok = false;
  /// Why it failed, for the debug log; empty when it worked.
  std::string error;
};

/// The remote-configuration client.
class RemoteConfigClient {
 public:
  struct Options {
    /// The server's address (http:// or https://); empty: no server, every
    /// fetch fails at once.
    std::string url;
    /// The longest a fetch may take, connection included.
    double timeoutSeconds = 10;
  };

  RemoteConfigClient() = default;
  explicit RemoteConfigClient(Options options) : _options(std::move(options)) {}
  /// Gives up a fetch still running and waits for its thread.
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  void SetOptions(Options options) { _options = std::move(options); }
  const Options& options() const { return _options; }

  /// Synchronous check of the HTTP library and its TLS support.
  DependencyStatus CheckDependencies();
  /// Tries to set the HTTP library up again on a worker thread, then calls
  /// `done` there.
  void FixDependenciesAsync(std::function<void()> done);
  /// Tests: answer the dependency check with this status instead.
  void ForceDependencyStatus(std::optional<DependencyStatus> status) { _forced = status; }

  /// Registers the in-app defaults (replacing earlier ones).
  void SetDefaults(std::map<std::string, ConfigValue> defaults);
  /// Starts a fetch; values older than `cacheExpirationSeconds` are never
  /// taken from a cache (the client keeps none, so any value asks the
  /// server). `done` runs on the worker thread, or at once without a URL.
  void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done);
  /// Makes the last fetched values active; false when nothing new was fetched.
  bool ActivateFetched();

  /// Typed readings of the active value of `key` (a fetched value if one was
  /// activated, else the default, else the reading of a missing key: false,
  /// 0, empty).
  bool GetBool(const std::string& key) const;
  /// A text reads as the number it holds; a text that holds none reads as
  /// the in-app default's number, with a warning.
  double GetDouble(const std::string& key) const;
  int64_t GetLong(const std::string& key) const;
  std::string GetString(const std::string& key) const;

  /// Reads a server's answer: one JSON object of key -> number, boolean or
  /// text. Nothing with `error` set when it is not that.
  static std::optional<std::map<std::string, ConfigValue>> ParseValues(const std::string& body,
                                                                        std::string& error);

 private:
  std::optional<ConfigValue> Find(const std::string& key) const;
  void JoinWorker();

  Options _options;
  std::optional<DependencyStatus> _forced;
  mutable std::mutex _mutex;
  std::map<std::string, ConfigValue> _defaults, _fetched, _active;
  bool _fetchedPending = false;
  /// Set as the client goes: a fetch on its way is given up, its outcome dropped.
  std::atomic<bool> _closing{false};
  std::thread _worker;
};

/// A remote number as a 64-bit integer: truncated toward zero, saturated at
/// the type's ends, NaN to 0.
int64_t SaturateToInt64(double d);
/// The same for 32-bit integers.
int32_t SaturateToInt32(double d);
/// A double narrowed to float (nearest), saturated at float's ends, NaN to 0.
float SaturateToFloat(double d);

}  // namespace sdk
