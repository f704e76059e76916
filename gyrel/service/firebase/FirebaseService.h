#pragma once
// Desktop stand-in for the analytics client: records its start and events;
// events logged before the start are dropped, as the client would.

#include "gyrel/service/firebase/IFirebaseService.h"

namespace gyrel {

class FirebaseService : public IFirebaseService {
 public:
  void Init() override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  bool initialised = false;
};

}  // namespace gyrel
