#pragma once
// Tells the player when the progress could not be saved: a short line on
// screen with the reason, shown when saving starts to fail and taken away by
// the next save that works. The store's log line says the same for whoever
// reads the log; this is the player's copy of it.

#include <cstddef>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Text;
}  // namespace engine

namespace gyrel {

struct SaveOutcome;

/// The "could not be saved" notice.
class SaveNotice : public engine::ComponentT<SaveNotice> {
 public:
  static constexpr const char* kTypeName = "SaveNotice";
  /// The reason is cut to this many characters, so the notice stays a line or two.
  static constexpr std::size_t kMaxReasonChars = 60;

  /// The notice; {0} stands for the reason, quoted and cut short.
  std::string message = "Your progress could not be saved: {0}";
  /// What shows the notice (a panel holding `text`); hidden while saves work.
  engine::Object* panel = nullptr;
  /// The label the notice is written into.
  engine::Text* text = nullptr;

  void VisitFields(engine::FieldVisitor& v) override;
  /// Needs the panel and its label.
  std::string CheckAuthored() const override;
  /// Starts listening to the save file's store (before the first save, which the game's first step makes).
  void Awake() override;
  /// Stops listening.
  void OnDestroy() override;

  /// Shows the notice for a failed save, unless it shows already; a save that worked takes it away.
  void OnSaveOutcome(const SaveOutcome& outcome);
  /// Whether the notice is up.
  bool shown() const { return _shown; }

 private:
  bool _shown = false;
};

}  // namespace gyrel
