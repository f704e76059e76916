#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"

#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/service/StandIn.h"

namespace gyrel {

namespace {

double AsDouble(const RemoteValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  const std::string& s = std::get<std::string>(v);
  try {
    return std::stod(s);
  } catch (...) {
    return 0.0;
  }
}

// A remote number that does not fit converts by saturation, NaN to 0.
template <class T>
T Saturate(double d) {
  if (std::isnan(d)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (d <= lo) return std::numeric_limits<T>::lowest();
  if (d >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

}  // namespace

void FirebaseRemoteConfigHandler::Initialize(const RemoteDefaults& defaults,
                                             std::function<void()> onInitializeSuccess,
                                             std::function<void()> onInitializeFail) {
  RecordServiceCall("FirebaseRemoteConfigHandler", "Initialize",
                    {{"defaults", static_cast<int>(defaults.size())}});
  if (!dependenciesAvailable) {
    _isInitialized = false;
    if (onInitializeFail) onInitializeFail();
    spdlog::warn("Could not resolve all Firebase dependencies. Firebase Remote Config will not be used.");
    return;
  }
  Activate(defaults);
  // The fetch's continuation would run on another thread: hand the outcome to
  // the main thread, where the pacing settings and the signal listeners live.
  auto finish = [this, onInitializeSuccess] {
    _isInitialized = true;
    if (onInitializeSuccess) onInitializeSuccess();
  };
  GameRoot* root = GameRoot::Instance();
  auto* queue = root ? root->scene().GetService<engine::MainThreadQueue>() : nullptr;
  if (queue) {
    queue->Post(std::move(finish));
  } else {
    finish();
  }
}

void FirebaseRemoteConfigHandler::Activate(const RemoteDefaults& defaults) {
  _active.clear();
  for (const auto& [k, v] : defaults) _active[k] = v;
  for (const auto& [k, v] : remoteValues) _active[k] = v;
}

bool FirebaseRemoteConfigHandler::GetAsBool(const std::string& name) const {
  auto it = _active.find(name);
  if (it == _active.end()) return false;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s == "true" || *s == "1";
  return AsDouble(it->second) != 0.0;
}

std::string FirebaseRemoteConfigHandler::GetAsString(const std::string& name) const {
  auto it = _active.find(name);
  if (it == _active.end()) return {};
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  if (auto* b = std::get_if<bool>(&it->second)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int32_t>(&it->second)) return std::to_string(*i);
  return std::to_string(std::get<float>(it->second));
}

double FirebaseRemoteConfigHandler::GetAsDouble(const std::string& name) const {
  auto it = _active.find(name);
  return it == _active.end() ? 0.0 : AsDouble(it->second);
}

int32_t FirebaseRemoteConfigHandler::GetAsInt(const std::string& name) const {
  // Truncation toward zero of the double reading.
  return Saturate<int32_t>(std::trunc(GetAsDouble(name)));
}

int64_t FirebaseRemoteConfigHandler::GetAsLong(const std::string& name) const {
  return Saturate<int64_t>(std::trunc(GetAsDouble(name)));
}

float FirebaseRemoteConfigHandler::GetAsFloat(const std::string& name) const {
  const double d = GetAsDouble(name);
  if (std::isnan(d)) return 0.0f;
  return Saturate<float>(d);
}

}  // namespace gyrel
