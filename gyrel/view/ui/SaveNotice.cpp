/*
 * Shows or hides a panel when the save outcomes reported by the ProgressStore change between
 * working and failing. Awake registers a listener, OnSaveOutcome compares each outcome with
 * _shown, and OnDestroy removes the listener.
 */
#include "gyrel/view/ui/SaveNotice.h"

#include "engine/app/Trace.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "gyrel/view/game/ProgressStore.h"

namespace gyrel {

namespace {

// The reason in quotes, cut at a character boundary when it is long.
std::string QuotedReason(const std::string& reason) {
  std::string cut = reason;
  if (cut.size() > SaveNotice::kMaxReasonChars) {
    // The limit counts bytes, and cut[end] is the first byte dropped. If a two-byte character
    // fills bytes 59 and 60, end steps back to 59 and the whole character goes.
    std::size_t end = SaveNotice::kMaxReasonChars;
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;  // not inside a UTF-8 sequence
    cut = cut.substr(0, end) + "\u2026";
  }
  return "\"" + cut + "\"";
}

}  // namespace

void SaveNotice::VisitFields(engine::FieldVisitor& v) {
  v.Field("message", message);
  v.ObjectRef("panel", panel, engine::kRequired);
  v.Ref("text", text, engine::kRequired);
}

std::string SaveNotice::CheckAuthored() const {
  if (std::string fault = CheckRequired(); !fault.empty()) return fault;
  if (message.find("{0}") == std::string::npos) return "SaveNotice's message needs {0} where the reason goes";
  return {};
}

void SaveNotice::Awake() {
  if (ProgressStore* store = scene().GetService<ProgressStore>()) {
    store->SetOutcomeListener([this](const SaveOutcome& outcome) { OnSaveOutcome(outcome); });
  }
  if (panel) panel->SetActive(false);
}

void SaveNotice::OnDestroy() {
  // The listener captured this, so the store must not keep it once the notice is gone.
  if (ProgressStore* store = scene().GetService<ProgressStore>()) store->SetOutcomeListener({});
}

void SaveNotice::OnSaveOutcome(const SaveOutcome& outcome) {
  if (outcome.saved == !_shown) return;  // a working save with nothing shown, or a failure already shown
  _shown = !outcome.saved;
  if (_shown) {
    std::string line = message;
    // CheckAuthored refuses a message without {0}; replace would throw if find failed here.
    line.replace(line.find("{0}"), 3, QuotedReason(outcome.reason));
    text->SetText(line);
  }
  panel->SetActive(_shown);
  engine::Trace::Get().Emit("save_notice", [&] {
    return engine::Trace::Fields{{"shown", _shown}, {"text", _shown ? text->text() : std::string()}};
  });
}

}  // namespace gyrel
