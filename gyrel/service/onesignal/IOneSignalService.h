#pragma once

namespace gyrel {

/// The push-notification client.
class IOneSignalService {
 public:
  virtual ~IOneSignalService() = default;
  /// Starts the push client.
  virtual void Init() = 0;
};

}  // namespace gyrel
