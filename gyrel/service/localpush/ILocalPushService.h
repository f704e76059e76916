#pragma once

namespace gyrel {

/// The local-notification manager.
class ILocalPushService {
 public:
  virtual ~ILocalPushService() = default;
  /// Starts the notification manager.
  virtual void Init() = 0;
};

}  // namespace gyrel
