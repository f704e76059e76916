#pragma once
// Shared by the service stand-ins that take the place of phone SDK wrappers
// on the desktop: each call is written to the debug log and the trace.

#include <string>

#include <nlohmann/json.hpp>

namespace gyrel {

/// Records one call of a stand-in service.
void RecordServiceCall(const char* service, const char* call,
                       nlohmann::json details = nlohmann::json::object());

}  // namespace gyrel
