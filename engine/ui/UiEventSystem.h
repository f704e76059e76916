#pragma once
// Hands the primary pointer to the UI before anything of the game reads it.
// A press over a button (or over an element that takes presses, such as a
// dimming overlay) is the UI's: the game sees no pointer until it is
// released, so pressing a control never also turns the tower. Releasing that
// press over the same button clicks it once; a press that began elsewhere, or
// that ends off the button, clicks nothing. Presses reach only what is shown:
// the topmost active element under the pointer in draw order. Every press
// and release of a frame is routed where and in the order it happened, so a
// quick tap on a control followed by a press elsewhere in the same frame
// clicks the control and leaves the new press to the game. Sits on the UI's
// root object and looks only below it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class Button;
class Input;

/// The UI's pointer router.
class UiEventSystem : public ComponentT<UiEventSystem> {
 public:
  static constexpr const char* kTypeName = "UiEventSystem";
  /// Runs ahead of every game component's frame step (they read the pointer there).
  static constexpr int kOrder = -1000000;

  /// What a press at a point reaches.
  struct Hit {
    /// The topmost element that takes presses there (null: none, the press is the game's).
    const ScreenRect* rect = nullptr;
    /// The button that element belongs to (null: the press is only blocked).
    Button* button = nullptr;
  };

  uint32_t Phases() const override { return kPhaseUpdate; }
  int Order() const override { return kOrder; }
  void Update() override;
  void OnDisable() override;

  /// Routes this frame's pointer of `input` (what Update does with the scene's input).
  void Route(Input& input);
  /// What a press at (x, y) window pixels on `canvas` reaches now.
  Hit HitTest(float x, float y, const UiCanvas& canvas) const;
  /// The button held down by the current press, if any.
  Button* heldButton() const;

 private:
  void Collect(const Object& o) const;
  bool Shown(const ScreenRect* rect) const;
  // Lets go of the held button without a click.
  void Release();
  // The current press ends at (x, y): a click when it is over its button.
  void EndPress(float x, float y, const UiCanvas& canvas);

  // The element the current press began on (a button's or inside one).
  const ScreenRect* _held = nullptr;
  mutable std::vector<const ScreenRect*> _targets;  // reused scratch list
};

}  // namespace engine
