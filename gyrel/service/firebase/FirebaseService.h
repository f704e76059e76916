#pragma once
// Analytics over the analytics client: inert until Init, which switches
// collection on; every event before it is dropped.

#include <atomic>
#include <memory>

#include "gyrel/service/firebase/IFirebaseService.h"

namespace sdk {
class AnalyticsClient;
}

namespace gyrel {

class FirebaseService : public IFirebaseService {
 public:
  FirebaseService();
  ~FirebaseService() override;
  void Init() override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

  /// The analytics client (made at Init, in the save folder of that moment).
  sdk::AnalyticsClient* client() { return _client.get(); }

 private:
  // The analytics client's dependency status: 7, unavailable for another
  // reason, until something looks (nothing does).
  int _dependencyStatus = 7;
  bool _isInitalized = false;
  std::atomic<bool> _isAnalitcsInitalized{false};
  std::unique_ptr<sdk::AnalyticsClient> _client;
};

}  // namespace gyrel
