/*
 * Builds an event's attributes in one pass as log text and as a JSON object, which the trace and
 * the breadcrumb line share.
 */
#include "sdk/crashreport/CrashReportKit.h"

#include <spdlog/spdlog.h>

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "sdk/analytics/JsonLinesFile.h"

namespace sdk {

void CrashReportKit::LogCustomEvent(const std::string& name, const Attributes& attributes) {
  std::string text;
  nlohmann::json attrs = nlohmann::json::object();
  for (const auto& [k, v] : attributes) {
    text += " " + k + "=" + v;
    // A repeated key keeps only its last value here, while the text keeps both: a=1 then a=2 logs
    // " a=1 a=2" but stores a as "2".
    attrs[k] = v;
  }
  spdlog::info("[crash-report] custom event {}{}", name, text);
  engine::Trace::Get().Emit("crash_report_event", [&] {
    return engine::Trace::Fields{{"name", name}, {"attributes", attrs}};
  });
  const std::string& folder = engine::Application::persistentDataPath();
  // Without a save folder the event goes no further than the log and trace.
  if (folder.empty()) return;
  JsonLinesFile(folder + "/breadcrumbs.jsonl").Append({{"time", NowSeconds()}, {"name", name}, {"attributes", attrs}});
}

}  // namespace sdk
