#pragma once
// Stands where a phone's crash-reporting kit would: its custom events, each
// appended as one JSON line to <save folder>/breadcrumbs.jsonl (the trail a
// crash report would carry), and recorded in the debug log and the trace.

#include <string>
#include <utility>
#include <vector>

namespace sdk {

/// The crash-report kit's custom events.
class CrashReportKit {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  /// Logs a custom event with text attributes, in the order given.
  static void LogCustomEvent(const std::string& name, const Attributes& attributes);
};

}  // namespace sdk
