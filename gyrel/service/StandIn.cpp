#include "gyrel/service/StandIn.h"

#include <spdlog/spdlog.h>

#include "engine/app/Trace.h"

namespace gyrel {

void RecordServiceCall(const char* service, const char* call, nlohmann::json details) {
  spdlog::info("[{}] {} (desktop stand-in)", service, call);
  nlohmann::json fields{{"service", service}, {"call", call}, {"standIn", true}};
  for (auto it = details.begin(); it != details.end(); ++it) fields[it.key()] = it.value();
  engine::Trace::Get().Emit("service_call", std::move(fields));
}

}  // namespace gyrel
