/*
 * Passes analytics events to a client that Init creates, and mirrors them through
 * RecordServiceCall. LogEvent relies on the flag Init sets, which also guards its use of the
 * client.
 */
#include "gyrel/service/firebase/FirebaseService.h"

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/root/GameSettings.h"
#include "gyrel/service/StandIn.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace gyrel {

FirebaseService::FirebaseService() = default;
FirebaseService::~FirebaseService() = default;

void FirebaseService::Init() {
  sdk::AnalyticsClient::Options options;
  if (GameRoot* root = GameRoot::Instance(); root && root->Settings) options.url = root->Settings->analyticsUrl;
  _client = std::make_unique<sdk::AnalyticsClient>(engine::Application::persistentDataPath(), options);
  _client->SetAnalyticsCollectionEnabled(true);
  // Set only once the client exists, so a LogEvent that sees true also finds a client.
  _isAnalitcsInitalized = true;
  RecordServiceCall("FirebaseService", "Init", {{"sending", !options.url.empty()}});
}

void FirebaseService::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  if (!_isAnalitcsInitalized) return;
  // In the editor the event ends in the log; neither the client nor the trace gets it.
  if (engine::Application::isEditor()) {
    spdlog::info("Attempted to send event to Firebase. {}", name);
    return;
  }
  if (parameters.empty()) {
    _client->LogEvent(name);
  } else {
    _client->LogEvent(name, parameters);
  }
  nlohmann::json params = nlohmann::json::object();
  // Keyed by name, so a repeated parameter keeps its last value here: a=1 then a=2 is recorded as
  // a=2, while the client is given the full list.
  for (const auto& [k, v] : parameters) params[k] = v;
  RecordServiceCall("FirebaseService", "LogEvent", {{"name", name}, {"parameters", params}});
}

}  // namespace gyrel
