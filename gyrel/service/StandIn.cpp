/*
 * Writes a service call to the log by name only, and to the trace with its details.
 */
#include "gyrel/service/StandIn.h"

#include <spdlog/spdlog.h>

#include "engine/app/Trace.h"

namespace gyrel {

void RecordServiceCall(const char* service, const char* call, nlohmann::json details) {
  spdlog::info("[{}] {} (desktop stand-in)", service, call);
  engine::Trace::Get().Emit("service_call", [&] {
    engine::Trace::Fields fields{{"service", service}, {"call", call}, {"standIn", true}};
    // Copied last, so a detail keyed "call" would replace the field set above.
    for (auto it = details.begin(); it != details.end(); ++it) fields[it.key()] = it.value();
    return fields;
  });
}

}  // namespace gyrel
