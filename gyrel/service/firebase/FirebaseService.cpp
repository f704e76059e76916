#include "gyrel/service/firebase/FirebaseService.h"

#include "gyrel/service/StandIn.h"

namespace gyrel {

void FirebaseService::Init() {
  initialised = true;
  RecordServiceCall("FirebaseService", "Init");
}

void FirebaseService::LogEvent(const std::string& name,
                               const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [k, v] : parameters) params[k] = v;
  RecordServiceCall("FirebaseService", "LogEvent",
                    {{"name", name}, {"parameters", params}, {"delivered", initialised}});
}

}  // namespace gyrel
