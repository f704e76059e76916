/*
 * Drives a remote-settings client from dependency check to activated values, then serves typed
 * reads from it. Initialize goes straight on when the dependencies are available, or asks for a
 * repair first; after that the defaults are registered, the fetch runs, and its continuation
 * activates the result and reports success. The fail callback is kept for dependencies that stay
 * unavailable after the repair, so a failed fetch still ends in the success callback.
 */
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"

#include <spdlog/spdlog.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/StandIn.h"

namespace gyrel {

namespace {

// Both number types widen to double, which GetAsInt and GetAsFloat later narrow again. An int32_t
// survives that round trip exactly: 7 becomes 7.0 and reads back as 7.
sdk::ConfigValue ToClientValue(const RemoteValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return static_cast<double>(*i);
  if (auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return std::get<std::string>(v);
}

}  // namespace

void FirebaseRemoteConfigHandler::OnMainThread(std::function<void()> fn) {
  if (!_mainThread) {
    fn();
    return;
  }
  // The posted work captures this, and the queue may run it after the handler is destroyed. The
  // weak pointer has expired by then, so the work is dropped instead of touching a dead object.
  _mainThread->Post([alive = std::weak_ptr<bool>(_alive), fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

void FirebaseRemoteConfigHandler::Initialize(const RemoteDefaults& defaults,
                                             std::function<void()> onInitializeSuccess,
                                             std::function<void()> onInitializeFail) {
  // The queue is looked up here, on the main thread, never from the worker.
  if (!_mainThread) {
    // A queue given through SetMainThread beforehand is kept; without a root the pointer stays
    // null and OnMainThread calls its work directly.
    GameRoot* root = GameRoot::Instance();
    _mainThread = root ? root->scene().GetService<engine::MainThreadQueue>() : nullptr;
  }
  RecordServiceCall("FirebaseRemoteConfigHandler", "Initialize",
                    {{"defaults", static_cast<int>(defaults.size())}, {"server", !_client.options().url.empty()}});
  if (_client.CheckDependencies() == sdk::DependencyStatus::Available) {
    AttemptToInializeRemoteConfig(defaults, std::move(onInitializeSuccess));
    return;
  }
  // Everything is captured by value because the repair may finish after Initialize has returned,
  // when the caller's defaults could be gone.
  _client.FixDependenciesAsync([this, defaults, onInitializeSuccess, onInitializeFail] {
    OnMainThread([this, defaults, onInitializeSuccess, onInitializeFail] {
      // The repair callback carries no result, so the status is asked for again.
      if (_client.CheckDependencies() == sdk::DependencyStatus::Available) {
        AttemptToInializeRemoteConfig(defaults, onInitializeSuccess);
        return;
      }
      _isInitialized = false;
      if (onInitializeFail) onInitializeFail();
      spdlog::warn("Could not resolve all Firebase dependencies. Firebase Remote Config will not be used.");
    });
  });
}

void FirebaseRemoteConfigHandler::AttemptToInializeRemoteConfig(const RemoteDefaults& defaults,
                                                                std::function<void()> onInitializeSuccess) {
  // Whatever the fetch's outcome, what the client then activates applies.
  InitializeRemoteConfig(defaults, [this, onInitializeSuccess] {
    _client.ActivateFetched();
    // Set after activation and before the callback, so a listener that checks IsInitialized or
    // reads a key sees the finished state.
    _isInitialized = true;
    if (onInitializeSuccess) onInitializeSuccess();
  });
}

void FirebaseRemoteConfigHandler::InitializeRemoteConfig(const RemoteDefaults& defaults,
                                                         std::function<void()> continuation) {
  std::map<std::string, sdk::ConfigValue> values;
  // Assignment in list order means a key that appears twice keeps its last value.
  for (const auto& [k, v] : defaults) values[k] = ToClientValue(v);
  _client.SetDefaults(std::move(values));
  // A cache expiration of zero: always the server's values, never cached ones.
  _client.FetchAsync(0.0, [this, continuation = std::move(continuation)](sdk::FetchOutcome outcome) {
    // The outcome only selects the log line. The missing address is tested first so that running
    // without a server isn't logged as a failed fetch.
    if (_client.options().url.empty()) {
      spdlog::info("[remote-config] no settings server is set; the in-app defaults stay");
    } else if (!outcome.ok) {
      spdlog::warn("[remote-config] fetch failed ({}); the in-app defaults stay", outcome.error);
    }
    OnMainThread(continuation);
  });
}

bool FirebaseRemoteConfigHandler::GetAsBool(const std::string& name) const { return _client.GetBool(name); }

std::string FirebaseRemoteConfigHandler::GetAsString(const std::string& name) const {
  return _client.GetString(name);
}

double FirebaseRemoteConfigHandler::GetAsDouble(const std::string& name) const { return _client.GetDouble(name); }

int32_t FirebaseRemoteConfigHandler::GetAsInt(const std::string& name) const {
  // The double reading, truncated toward zero (saturated, NaN to 0).
  return sdk::SaturateToInt32(GetAsDouble(name));
}

int64_t FirebaseRemoteConfigHandler::GetAsLong(const std::string& name) const { return _client.GetLong(name); }

float FirebaseRemoteConfigHandler::GetAsFloat(const std::string& name) const {
  return sdk::SaturateToFloat(GetAsDouble(name));
}

}  // namespace gyrel
