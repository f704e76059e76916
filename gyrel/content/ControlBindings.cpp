/*
 * Turns the operation names written in scene content into callable button handlers. BindControls
 * builds a fixed table from name to lambda over the two controllers, then BindTree walks each root
 * depth first and fills every button's handlers from its onClick names. A name outside the table
 * and outside the numbered skin form ends the walk with a ContentError, so content can reach just
 * what is listed here. The handlers keep references to the controllers, which must therefore
 * outlive the buttons.
 */
#include "gyrel/content/ControlBindings.h"

#include <charconv>
#include <functional>
#include <map>

#include "engine/content/ContentError.h"
#include "engine/core/Object.h"
#include "engine/core/QuoteText.h"
#include "engine/ui/Button.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

namespace {

// The object's path of names from the scene root, each escaped and cut.
std::string PathOf(const engine::Object& o) {
  // Built from the object upwards: each ancestor's name is put in front, so a button in a panel
  // under a canvas reads canvas/panel/button.
  std::string path = engine::EscapeForMessage(o.name(), 64);
  for (const engine::Transform* p = o.transform().parent(); p; p = p->parent()) {
    path = engine::EscapeForMessage(p->object().name(), 64) + "/" + path;
  }
  return path;
}

void BindTree(engine::Object& o, const std::map<std::string, std::function<void()>>& ops,
              UIController& ui, const std::string& file) {
  if (auto* button = o.GetComponent<engine::Button>()) {
    // Clearing first means that binding the same tree again replaces the handlers instead of
    // making one press run them twice.
    button->handlers.clear();
    for (const std::string& name : button->onClick) {
      auto it = ops.find(name);
      if (it != ops.end()) {
        button->handlers.push_back(it->second);
        continue;
      }
      // A skin button passes its own index, which must name one of the
      // panel's buttons (and so, one per skin, a skin).
      const std::string skin = "UIController.SkinButton:";
      if (name.rfind(skin, 0) == 0) {
        // For "UIController.SkinButton:3" the prefix takes 24 characters, so parsing starts at the
        // "3". The whole rest must be a number: "3x" stops before last, an empty rest is a parse
        // error, and "-1" parses but fails the index >= 0 test.
        const char* first = name.data() + skin.size();
        const char* last = name.data() + name.size();
        int index = -1;
        const auto [end, error] = std::from_chars(first, last, index);
        if (error == std::errc() && end == last && first != last && index >= 0 &&
            static_cast<size_t>(index) < ui.ballSkinRectTransforms.size()) {
          // The index is captured by value because the local is gone by the time the button is
          // pressed.
          button->handlers.push_back([&ui, index] { ui.SkinButton(index); });
          continue;
        }
        throw engine::ContentError(file, PathOf(o),
                                   "no skin button " + engine::QuoteForMessage(name.substr(skin.size())) + " (0…" +
                                       std::to_string(static_cast<int>(ui.ballSkinRectTransforms.size()) - 1) + ")");
      }
      throw engine::ContentError(file, PathOf(o), "no control may run " + engine::QuoteForMessage(name));
    }
  }
  for (engine::Transform* child : o.transform().children()) BindTree(child->object(), ops, ui, file);
}

}  // namespace

void BindControls(const std::vector<engine::Object*>& roots, GameController& game, UIController& ui,
                  const std::string& file) {
  GameController* g = &game;
  UIController* u = &ui;
  // A new button operation needs an entry here before content may name it. The lookup is exact,
  // including case.
  const std::map<std::string, std::function<void()>> ops{
      {"UIController.ToggleSound", [u] { u->ToggleSound(); }},
      {"UIController.ToggleVibrate", [u] { u->ToggleVibrate(); }},
      {"UIController.ToggleBallsPanel", [u] { u->ToggleBallsPanel(); }},
      {"UIController.RestartButton", [u] { u->RestartButton(); }},
      {"UIController.NextLevelButton", [u] { u->NextLevelButton(); }},
      {"UIController.QuitGameButton", [u] { u->QuitGameButton(); }},
      {"UIController.StartGameButton", [u] { u->StartGameButton(); }},
      {"GameController.Pause", [g] { g->Pause(); }},
      {"GameController.ResumeGame", [g] { g->ResumeGame(); }},
      {"GameController.RestartLevel", [g] { g->RestartLevel(); }},
      {"GameController.NextLevel", [g] { g->NextLevel(); }},
      {"GameController.WatchAd", [g] { g->WatchAd(); }},
      {"GameController.DeclineRevive", [g] { g->DeclineRevive(); }},
      {"GameController.GoToPrivacy", [g] { g->GoToPrivacy(); }},
      {"GameController.ToEndCollider", [g] { g->ToEndCollider(); }},
  };
  for (engine::Object* r : roots) BindTree(*r, ops, ui, file);
}

}  // namespace gyrel
