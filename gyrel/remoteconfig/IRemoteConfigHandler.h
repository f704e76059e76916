#pragma once
// The remote settings: in-app defaults, fetched values and typed reads.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gyrel {

/// A boxed default value.
using RemoteValue = std::variant<int32_t, float, bool, std::string>;
/// Defaults by key, in the order they were added.
using RemoteDefaults = std::vector<std::pair<std::string, RemoteValue>>;

/// The remote-configuration handler's interface.
class IRemoteConfigHandler {
 public:
  virtual ~IRemoteConfigHandler() = default;
  virtual bool IsInitialized() const = 0;
  /// Registers the defaults, fetches and activates; the outcome comes later
  /// through one of the callbacks (either may be empty).
  virtual void Initialize(const RemoteDefaults& defaults, std::function<void()> onInitializeSuccess,
                          std::function<void()> onInitializeFail) = 0;
  virtual bool GetAsBool(const std::string& name) const = 0;
  virtual std::string GetAsString(const std::string& name) const = 0;
  virtual int32_t GetAsInt(const std::string& name) const = 0;
  virtual double GetAsDouble(const std::string& name) const = 0;
  virtual int64_t GetAsLong(const std::string& name) const = 0;
  virtual float GetAsFloat(const std::string& name) const = 0;
};

}  // namespace gyrel
