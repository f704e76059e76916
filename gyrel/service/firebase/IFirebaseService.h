#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gyrel {

/// An analytics event parameter: a name and a text value.
using AnalyticsParameter = std::pair<std::string, std::string>;

/// The analytics client.
class IFirebaseService {
 public:
  virtual ~IFirebaseService() = default;
  /// Switches analytics on.
  virtual void Init() = 0;
  /// Logs one event with its parameters.
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace gyrel
