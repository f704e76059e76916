// The UI's screens on the real game scene: which panels each operation shows
// and hides, the message screen that resuming puts back, the revive offer's
// withdrawal, the progress bar that never goes back and the counting score.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gyrel/view/ui/UpperCase.h"
#include "tests/play/PlaySupport.h"

using namespace gyrel;
using namespace gyrel::play;
using State = UIController::MessageState;

namespace {

// A value no operation writes: a row that leaves the state alone keeps it.
constexpr State kUntouched = static_cast<State>(42);

// A blank cell, `__`, means the operation must leave that panel as it was. The enum is unscoped so
// that the table below can use the bare names and keep its columns narrow.
enum Fx { __, On, Off };

/// The panels of the screen table, in its column order.
std::vector<engine::Object*> Panels(UIController& ui) {
  // This order is a contract: the cells of a row and kPanelNames are matched to it by index alone,
  // so a panel added or moved here has to be added or moved in both of them too.
  return {ui.settingsUI, ui.messagePanel, ui.darkPanel,  ui.restartPanel, ui.nextLevelButton,
          ui.resumeButton, ui.adObj,      ui.restartObj, ui.ballsMenu};
}
// Used only to label failures. A name out of step with Panels would not fail a test, it would
// blame the wrong panel.
const char* const kPanelNames[] = {"settingsUI", "messagePanel", "darkPanel", "restartPanel", "nextLevelButton",
                                   "resumeButton", "adObj",      "restartObj", "ballsMenu"};

struct ScreenRow {
  const char* operation;
  std::function<void(UIController&)> run;
  // Needs exactly nine cells, since the check loop indexes it by panel without testing its length.
  std::vector<Fx> effects;  // one per panel, in Panels' order
  // Empty when the operation must not write lastActiveMessage; the check then expects kUntouched
  // to have survived.
  std::optional<State> state;
};

}  // namespace

// One game serves all rows. That works because the nine panels and the recorded message are
// overwritten before each run, so nothing checked here carries over from the row before.
TEST(Screens, EachOperationTurnsItsPanelsOnAndOffAndLeavesTheRest) {
  Game game;
  game.Start();
  UIController& ui = game.ui();
  // settings, message, dark, restart, next, resume, ad, restartObj, balls
  const std::vector<ScreenRow> rows = {
      {"ActivateSettings", [](UIController& u) { u.ActivateSettings(); }, {On, __, __, __, __, __, __, __, __}, {}},
      {"DisableTutorialMessage", [](UIController& u) { u.DisableTutorialMessage(); },
       {Off, Off, __, __, __, Off, __, __, Off}, State::NONE},
      {"StartGameButton", [](UIController& u) { u.StartGameButton(); }, {__, Off, Off, Off, Off, __, On, Off, __},
       State::NONE},
      {"NextLevelButton", [](UIController& u) { u.NextLevelButton(); }, {__, Off, Off, __, Off, __, On, Off, __},
       State::NONE},
      {"RestartButton", [](UIController& u) { u.RestartButton(); }, {__, Off, Off, Off, __, __, On, Off, __},
       State::NONE},
      {"WatchAdButton", [](UIController& u) { u.WatchAdButton(); }, {__, Off, Off, Off, __, __, Off, Off, __},
       State::NONE},
      {"Revived", [](UIController& u) { u.Revived(); }, {__, Off, Off, Off, __, __, Off, On, __}, {}},
      {"ActivateRestartButton", [](UIController& u) { u.ActivateRestartButton(); },
       {__, On, On, On, __, __, Off, On, __}, {}},
      {"ActivateRestartPanel", [](UIController& u) { u.ActivateRestartPanel(); },
       {__, On, On, On, __, __, __, __, __}, State::RESTART},
      {"EndLevel", [](UIController& u) { u.EndLevel(); }, {__, On, On, __, On, __, On, Off, __}, State::CONTINUE},
      {"PauseGame", [](UIController& u) { u.PauseGame(); }, {On, On, On, Off, Off, On, __, __, __}, {}},
      {"UpdateReviveTimer(0)", [](UIController& u) { u.UpdateReviveTimer(0); },
       {__, __, __, __, __, __, Off, On, __}, {}},
  };
  // Both passes are needed to tell a blank cell from a filled one. With the panels on beforehand,
  // On and blank both expect "on"; with them off, Off and blank both expect "off".
  // StartGameButton's blank settingsUI cell, for instance, expects on in the first pass and off in
  // the second.
  for (const ScreenRow& row : rows) {
    // Every panel on, then every panel off: a blank cell keeps either.
    for (const bool before : {true, false}) {
      const std::vector<engine::Object*> panels = Panels(ui);
      for (engine::Object* p : panels) p->SetActive(before);
      ui.lastActiveMessage = kUntouched;
      row.run(ui);
      for (size_t i = 0; i < panels.size(); ++i) {
        const bool expected = row.effects[i] == __ ? before : row.effects[i] == On;
        EXPECT_EQ(panels[i]->activeSelf(), expected)
            << row.operation << ": " << kPanelNames[i] << " (all " << (before ? "on" : "off") << " before)";
      }
      EXPECT_EQ(ui.lastActiveMessage, row.state.value_or(kUntouched)) << row.operation;
    }
  }
}

// The state is planted by hand between PauseGame and DisableMainMenu, so the test covers how
// resuming acts on a recorded state, not how the state came to be recorded.
TEST(Screens, ResumingPutsBackTheScreenRecordedBeforeThePause) {
  Game game;
  game.Start();
  UIController& ui = game.ui();
  // The label shows messages in upper case, so the candidate lists go through the same conversion
  // before they are compared.
  auto upper = [](const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string& s : list) out.push_back(ToUpperForLocale(s));
    return out;
  };
  // Which message of a list gets picked is left open; any entry of the right list passes.
  const std::vector<std::string> anyRestart = upper(ui.restartMessages);
  const std::vector<std::string> anyLevelEnd = upper(ui.levelEndMessages);
  struct Case {
    State state;
    std::vector<std::string> messages;  // the text shown is one of these
    bool settings, message, dark, resume, restartPanel, nextLevel;
  };
  // In the NONE row the pause text stays on the label, but its panel is hidden.
  const std::vector<Case> cases = {
      {State::TUTORIAL, {"DRAG RIGHT OR LEFT TO TURN BLOCKS"}, true, true, false, false, false, false},
      {State::RESTART, anyRestart, false, true, true, false, true, false},
      {State::CONTINUE, anyLevelEnd, false, true, true, false, false, true},
      {State::NONE, {"PAUSED\nTOUCH TO RESUME"}, false, false, false, false, false, false},
      // Any other value: only the common first steps.
      {kUntouched, {"PAUSED\nTOUCH TO RESUME"}, true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Printed as a number so that the made-up value 42 also gets a readable label in a failure.
    const int state = static_cast<int>(c.state);
    // The skins panel and the HUD start out opposite to what is expected after resuming, so the
    // checks at the end can't pass on leftovers.
    ui.ballsMenu->SetActive(true);
    ui.progressPanel->SetActive(false);
    // Pausing turns settings, message, dark and resume on, and restart and next level off. The
    // flags in the table are therefore changes resuming has to make or leave alone: TUTORIAL keeps
    // the first two on and must clear dark and resume.
    ui.PauseGame();
    EXPECT_EQ(ui.messageText->text(), "PAUSED\nTOUCH TO RESUME");
    ui.lastActiveMessage = c.state;
    // A part-filled, disabled offer is a marker: a refill shows as 1.0 and enabled, while a state
    // that leaves the offer alone keeps 0.3 and disabled.
    ui.reviveFill->SetFillAmount(0.3f);
    ui.reviveButton->interactable = false;
    game.ball().SetIsGamePlaying(false);

    ui.DisableMainMenu();
    EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), ui.messageText->text()), c.messages.end())
        << state << ": " << ui.messageText->text();
    EXPECT_EQ(ui.settingsUI->activeSelf(), c.settings) << state;
    EXPECT_EQ(ui.messagePanel->activeSelf(), c.message) << state;
    EXPECT_EQ(ui.darkPanel->activeSelf(), c.dark) << state;
    EXPECT_EQ(ui.resumeButton->activeSelf(), c.resume) << state;
    EXPECT_EQ(ui.restartPanel->activeSelf(), c.restartPanel) << state;
    EXPECT_EQ(ui.nextLevelButton->activeSelf(), c.nextLevel) << state;
    // Resuming reads the record without clearing it.
    EXPECT_EQ(ui.lastActiveMessage, c.state) << state;
    // Common to every state: play resumes, the HUD is back, the skins panel
    // closes, and no control of the pause screen stays (checked above).
    EXPECT_TRUE(game.ball().IsGamePlaying()) << state;
    EXPECT_TRUE(ui.progressPanel->activeSelf()) << state;
    EXPECT_FALSE(ui.ballsMenu->activeSelf()) << state;
    EXPECT_EQ(ui.ballsImage->color, (engine::Color{1, 1, 1, 1})) << state;
    // Only the restart screen refills the revive offer.
    const bool refilled = c.state == State::RESTART;
    EXPECT_FLOAT_EQ(ui.reviveFill->fillAmount(), refilled ? 1.0f : 0.3f) << state;
    EXPECT_EQ(ui.reviveButton->interactable, refilled) << state;
  }
}

TEST(Screens, TheReviveOfferIsWithdrawnAtZeroOrBelowOnly) {
  Game game;
  game.Start();
  UIController& ui = game.ui();
  struct Case {
    float fraction, fill;
    bool withdrawn;
  };
  // The limit lies between 0.001, which keeps the offer, and 0. Negative zero compares equal to
  // zero and so withdraws it, and −0.4 shows as an empty fill, not a negative one.
  const Case cases[] = {{1.0f, 1.0f, false}, {0.001f, 0.001f, false}, {0.0f, 0.0f, true},
                        {-0.0f, 0.0f, true}, {-0.4f, 0.0f, true}};
  for (const Case& c : cases) {
    // Puts the offer back before each case; otherwise the cases after the first withdrawal would
    // pass even if the call did nothing.
    ui.adObj->SetActive(true);
    ui.restartObj->SetActive(false);
    ui.reviveButton->interactable = true;
    ui.UpdateReviveTimer(c.fraction);
    EXPECT_FLOAT_EQ(ui.reviveFill->fillAmount(), c.fill) << c.fraction;
    EXPECT_EQ(ui.reviveButton->interactable, !c.withdrawn) << c.fraction;
    EXPECT_EQ(ui.adObj->activeSelf(), !c.withdrawn) << c.fraction;
    EXPECT_EQ(ui.restartObj->activeSelf(), c.withdrawn) << c.fraction;
  }
}

TEST(ProgressBar, NeverMovesBackUntilReset) {
  Game game;
  game.Start();
  UIController& ui = game.ui();
  ui.ResetProgressBar();
  struct Step {
    float fed, shown;
  };
  // The steps build on one another: 0.4 after 0.5 still shows 0.5, 1.5 is capped at 1.0, and 0.2
  // then leaves the bar full. No frame runs in between, so the game itself feeds the bar nothing.
  const Step steps[] = {{0.5f, 0.5f}, {0.4f, 0.5f}, {0.5f, 0.5f}, {0.7f, 0.7f}, {1.5f, 1.0f}, {0.2f, 1.0f}};
  for (const Step& s : steps) {
    ui.UpdateProgressBar(s.fed);
    EXPECT_FLOAT_EQ(ui.progressBar->fillAmount(), s.shown) << s.fed;
  }
  ui.ResetProgressBar();
  EXPECT_FLOAT_EQ(ui.progressBar->fillAmount(), 0.0f);
  // A small value after a full bar shows that the reset also forgets the old highest fill.
  ui.UpdateProgressBar(0.1f);
  EXPECT_FLOAT_EQ(ui.progressBar->fillAmount(), 0.1f);
}

TEST(ProgressBar, HoldsItsHighestFillWhileTheBallBouncesBackUp) {
  Game game(TowerGame(4));
  game.Start();
  Arrange(game, {Under::Wall});
  GameController& controller = game.controller();
  const engine::Image& bar = *game.ui().progressBar;
  game.ball().SetIsGamePlaying(true);
  // Bouncing on the first tier: the distance fed each frame rises and falls.
  float previous = bar.fillAmount();
  // Guards against an empty success: if the ball never rose, the bar would hold its fill without
  // being put to the test.
  bool fedLess = false;
  for (int frame = 0; frame < 150; ++frame) {
    game.Frame();
    const float d = game.ballPosition().y - controller.endCollider->transform().position().y;
    // Share of the way already covered. With a maximum of 20, a distance of 15 gives 0.25; when
    // the ball bounces up to 16 it gives 0.2, and the bar has to stay at 0.25.
    const float fed = (controller.maxDistanceToEnd - d) / controller.maxDistanceToEnd;
    if (fed < bar.fillAmount() - 1e-4f) fedLess = true;
    ASSERT_GE(bar.fillAmount(), previous) << "frame " << frame;
    previous = bar.fillAmount();
  }
  EXPECT_TRUE(fedLess) << "the ball never rose above its lowest point";
  // Through the gaps the bar moves on.
  const float held = bar.fillAmount();
  // Opens the way down, to show that the bar was holding its fill and not simply stuck.
  Arrange(game, {Under::Gap});
  game.Frames(60);
  EXPECT_GT(bar.fillAmount(), held + 0.1f);
}

TEST(ScoreCounter, CountsTowardsItsTargetAndRewritesNothingOnceThere) {
  struct Case {
    const char* name;
    int from, to;
    bool paused;
    std::vector<std::string> shown;  // one per frame until the target
  };
  // The figures fit 250 points a second at 1/60 s a frame, about 4.17, with the fraction dropped
  // on each frame: 120 + 4.17 shows 124, while 145 − 4.17 = 140.83 shows 140. That is why counting
  // up moves by 4 and down by 5. The last step up, from 144, stops at 145 and does not overshoot.
  const Case cases[] = {
      {"up", 120, 145, false, {"124", "128", "132", "136", "140", "144", "145"}},
      {"down", 145, 120, false, {"140", "135", "130", "125", "120"}},
      // Unscaled time: a paused game counts at the same pace.
      {"up while paused", 120, 145, true, {"124", "128", "132", "136", "140", "144", "145"}},
  };
  for (const Case& c : cases) {
    Game game;
    game.Start();
    UIController& ui = game.ui();
    if (c.paused) game.controller().Pause();
    // SetScoreText writes the label at once, whereas UpdateScoreText only sets the target that
    // later frames count towards.
    ui.SetScoreText(c.from);
    EXPECT_EQ(ui.scoreText->text(), std::to_string(c.from)) << c.name;
    ui.UpdateScoreText(c.to);
    EXPECT_EQ(ui.scoreText->text(), std::to_string(c.from)) << c.name << ": the target alone shows nothing";
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // Counting rebuilds as well as comparing text catches a label written twice in one frame,
      // which the text alone would not reveal.
      const unsigned before = ui.scoreText->changes();
      game.Frame();
      EXPECT_EQ(ui.scoreText->text(), c.shown[i]) << c.name << ", frame " << i;
      EXPECT_EQ(ui.scoreText->changes(), before + 1) << c.name << ", frame " << i;
    }
    EXPECT_EQ(ui.writtenScore, c.to) << c.name;
    const unsigned settled = ui.scoreText->changes();
    game.Frames(30);
    EXPECT_EQ(ui.scoreText->changes(), settled) << c.name << ": the label was rebuilt while equal";
  }
}
