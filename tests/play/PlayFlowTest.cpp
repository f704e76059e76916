// The play flows around the pause screen, the skins panel, the death's panel
// and the level end, through the real scene, physics and UI and the pointer
// as the window feeds it: no pause-screen control over play, no ball left
// out of play, a death seen before its panel, a completed level kept on
// quit, and the keys that press a screen's controls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "PlaySupport.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/ui/UiEventSystem.h"
#include "gyrel/admob/AdmobService.h"
#include "gyrel/view/game/ProgressStore.h"

using namespace gyrel;
using namespace gyrel::play;

namespace {

// The layouts use a 540 by 960 window, and the pointer helpers take their coordinates from them,
// so the centre of a laid-out rectangle can go straight into a press.
const engine::UiCanvas kPhone = engine::UiCanvas::ForWindow(540, 960);

// Throws when the path is missing, so a renamed scene object ends the test with its path in the
// message instead of a null being dereferenced further on.
engine::Object& Find(Game& g, const std::string& path) {
  engine::Object* o = g.scene().Find(path);
  if (!o) throw std::runtime_error("no " + path + " in the scene");
  return *o;
}
// Asks about the whole chain of parents, so a control that is itself active still counts as hidden
// while its panel is closed. A path that isn't in the scene throws rather than reading as hidden.
bool Shown(Game& g, const std::string& path) { return Find(g, path).activeInHierarchy(); }
// The object at the path must carry a ScreenRect, since the result is used without a check.
engine::PixelRect RectOf(Game& g, const std::string& path) {
  return Find(g, path).GetComponent<engine::ScreenRect>()->Layout(kPhone);
}
// The press and the release go in on separate frames, so a tap moves the game on by two frames.
// Tests that count frames have to allow for that.
void TapAt(Game& g, float x, float y) {
  g.Frame(Press(x, y));
  g.Frame(Release(x, y));
}
// Aims at the control's place whether or not it is showing. The death test relies on this to tap
// the pause button while there should be nothing to press.
void Tap(Game& g, const std::string& path) {
  const engine::PixelRect r = RectOf(g, path);
  TapAt(g, r.centreX(), r.centreY());
}
/// A drag over open screen; true when it turned the tower.
bool DragTurnsTheTower(Game& g) {
  // The rotation is read before the press and compared after the release, so a turn on any of the
  // three frames counts. The finger goes 40 pixels to the right, from x 200 to 240, at one height.
  const engine::Quaternion before = g.controller().transform().rotation();
  g.Frame(Press(200, 600));
  g.Frame(DragTo(240, 600));
  g.Frame(Release(240, 600));
  return !SameRotation(before, g.controller().transform().rotation());
}
/// Runs `frames` frames; on each one in play no control of the pause screen shows.
void ExpectNoPauseControlsInPlay(Game& g, int frames) {
  // Counts the frames that were really checked. Without the count, a game that stayed paused or
  // out of play would skip each frame and pass with nothing looked at.
  int inPlay = 0;
  for (int i = 0; i < frames; ++i) {
    g.Frames(1);
    if (!g.ball().IsGamePlaying() || g.controller().gamePaused) continue;
    ++inPlay;
    ASSERT_FALSE(Shown(g, "UI/ResumeButton")) << "the resume control shows in play, frame " << i;
    ASSERT_FALSE(Shown(g, "UI/ResumeButton/QuitButton")) << "the quit control shows in play, frame " << i;
  }
  // More than half of the frames must have been in play: of 30 frames at least 16, of 120 at least
  // 61.
  EXPECT_GT(inPlay, frames / 2);
}
// Counts from the start of the game, so callers take the number before and after a step and
// compare the difference.
size_t Saves(Game& g) { return g.Events("progress_saved").size(); }
/// Starts the game with the given pieces under the ball and lets it play `frames` frames.
void StartOn(Game& g, const std::vector<Under>& kinds, int frames = 0) {
  g.Start();
  Arrange(g, kinds);
  g.Frames(frames);
}

}  // namespace

// Each case opens and closes a screen while the ball still bounces on the first tier's wall. The
// play that follows is watched twice, first on that tier and then through its gap onto the second,
// because a control left active could show up at either stage.
TEST(PauseScreen, NoneOfItsControlsStaysOverPlayAfterItOrTheSkinsPanelCloses) {
  struct Case {
    const char* name;
    std::function<void(Game&)> beforeTheFirstTier;
  };
  const Case cases[] = {
      {"paused and resumed by its control",
       [](Game& g) {
         Tap(g, "UI/HUD/PauseButton");
         ASSERT_TRUE(g.controller().gamePaused);
         Tap(g, "UI/ResumeButton");
       }},
      {"paused and resumed by Escape",
       [](Game& g) {
         g.Frame(KeyDown(engine::Key::Escape));
         ASSERT_TRUE(g.controller().gamePaused);
         g.Frame(KeyDown(engine::Key::Escape));
       }},
      {"skins panel opened and closed by its toggle",
       [](Game& g) {
         // The same control opens and closes the panel, so the second tap two lines down must find
         // it at the same place.
         Tap(g, "UI/SettingsUI/BallsToggle");
         ASSERT_TRUE(g.ui().ballsMenu->activeInHierarchy());
         Tap(g, "UI/SettingsUI/BallsToggle");
       }},
      {"skins panel closed by the resume control",
       [](Game& g) {
         Tap(g, "UI/SettingsUI/BallsToggle");
         // The open skins panel shows the pause screen's resume control too, which is why closing
         // the panel has to hide that control again.
         ASSERT_TRUE(Shown(g, "UI/ResumeButton"));
         Tap(g, "UI/ResumeButton");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    StartOn(game, {Under::Wall}, 10);
    c.beforeTheFirstTier(game);
    ASSERT_FALSE(game.controller().gamePaused);
    ASSERT_FALSE(game.ui().ballsMenu->activeInHierarchy());
    // The tutorial message still being the last one shows that no tier has been passed yet, so the
    // next frames cover play on the start screen.
    ASSERT_EQ(game.ui().lastActiveMessage, UIController::MessageState::TUTORIAL);
    // The start screen again, then play through the first tier onto the second.
    ExpectNoPauseControlsInPlay(game, 30);
    // Now the first tier has its gap under the ball and the second a wall, so the ball drops one
    // tier and goes on bouncing there instead of reaching the level end.
    Arrange(game, {Under::Gap, Under::Wall});
    ExpectNoPauseControlsInPlay(game, 120);
    EXPECT_EQ(game.ui().lastActiveMessage, UIController::MessageState::NONE) << "the first tier was not passed";
    // Where the quit control sat, a tap is only a tap.
    const engine::PixelRect quit = RectOf(game, "UI/ResumeButton/QuitButton");
    // The rectangle comes from the layout although the control is hidden by now. If the control
    // were still live, this tap would request a quit, and the flag and the trace below would both
    // show it.
    TapAt(game, quit.centreX(), quit.centreY());
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_TRUE(game.Events("quit_requested").empty());
  }
}

// Four ways of closing the panel share one set of checks afterwards, so a new way to close it
// needs just a new row in the table.
TEST(SkinsPanel, ClosingItAnyWayPutsTheBallBackInPlay) {
  struct Case {
    const char* name;
    std::function<void(Game&)> close;
  };
  const Case cases[] = {
      {"its toggle", [](Game& g) { Tap(g, "UI/SettingsUI/BallsToggle"); }},
      {"the resume control", [](Game& g) { Tap(g, "UI/ResumeButton"); }},
      {"Escape", [](Game& g) { g.Frame(KeyDown(engine::Key::Escape)); }},
      {"a score (the ball falls through a tier)",
       [](Game& g) {
         // Here nothing is pressed: the score itself has to close the panel. The run gives a null
         // event when 240 frames pass without a score, which fails the case, and one more frame
         // follows before the state is checked.
         Arrange(g, {Under::Gap, Under::Wall});
         ASSERT_FALSE(g.RunUntil("score", 240).is_null());
         g.Frames(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    StartOn(game, {Under::Wall, Under::Wall}, 10);
    Tap(game, "UI/SettingsUI/BallsToggle");
    ASSERT_TRUE(game.ui().ballsMenu->activeInHierarchy());
    ASSERT_FALSE(game.ball().IsGamePlaying()) << "the open panel holds the ball";

    c.close(game);
    EXPECT_FALSE(game.ui().ballsMenu->activeInHierarchy());
    EXPECT_FALSE(game.controller().gamePaused);
    EXPECT_TRUE(game.ball().IsGamePlaying());
    EXPECT_FALSE(Shown(game, "UI/ResumeButton"));
    // Opaque white means the toggle's picture carries no tint once the panel is closed.
    EXPECT_EQ(game.ui().ballsImage->color, (engine::Color{1, 1, 1, 1}));
    // Play answers the thumb and the keys again.
    EXPECT_TRUE(DragTurnsTheTower(game));
    // Escape also closes the panel in one of the cases, so this checks that the key has gone back
    // to pausing once play is on.
    game.Frame(KeyDown(engine::Key::Escape));
    EXPECT_TRUE(game.controller().gamePaused);
  }
}

// The pointer's press and release are varied separately. A tap counts where both land on the same
// target, and the two mixed rows must neither resume the game nor flip the switch.
TEST(PauseScreen, ATapOnTheDimmedScreenOutsideItsControlsResumes) {
  struct Case {
    const char* name;
    const char* pressOn;    // a control's path, or null for the open dimmed screen
    const char* releaseOn;  // likewise
    bool resumes;
    bool soundToggled;
  };
  const Case cases[] = {
      {"tap on the dimmed screen", nullptr, nullptr, true, false},
      {"tap on the sound switch", "UI/SettingsUI/SoundOn", "UI/SettingsUI/SoundOn", false, true},
      {"press on the screen, release on the switch", nullptr, "UI/SettingsUI/SoundOn", false, false},
      {"press on the switch, release on the screen", "UI/SettingsUI/SoundOn", nullptr, false, false},
  };
  // A spot in window pixels that should have nothing but the dimming overlay on it. The hit test
  // below checks this in each case, so a control later moved here fails with a clear message.
  const engine::Vector3 open{270, 700, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    StartOn(game, {Under::Wall}, 5);
    game.Frame(KeyDown(engine::Key::Escape));
    ASSERT_TRUE(game.controller().gamePaused);
    const auto* events = Find(game, "UI").GetComponent<engine::UiEventSystem>();
    // Must come after the pause, since the overlay is up only while a screen dims the game.
    // Comparing the hit rectangle itself rules out a control lying above the overlay.
    ASSERT_EQ(events->HitTest(open.x, open.y, kPhone).rect, game.ui().darkPanel->GetComponent<engine::ScreenRect>())
        << "the test's open spot must lie on the dimming overlay alone";
    const bool sound = game.controller().soundOn;
    const auto at = [&](const char* path) {
      // A null path stands for the open spot, so the first row presses and releases at 270, 700,
      // while a named control gives the centre of its rectangle.
      return path ? engine::Vector3{RectOf(game, path).centreX(), RectOf(game, path).centreY(), 0} : open;
    };
    const engine::Vector3 down = at(c.pressOn), up = at(c.releaseOn);
    game.Frame(Press(down.x, down.y));
    // The pointer travels to the release point before it lets go, as a real finger would. In the
    // first two rows both points are the same and this moves nothing.
    game.Frame(DragTo(up.x, up.y));
    game.Frame(Release(up.x, up.y));
    game.Frames(2);
    EXPECT_EQ(!game.controller().gamePaused, c.resumes);
    // Compares with the setting read before the press, so the check holds whichever way the sound
    // was switched at the start.
    EXPECT_EQ(game.controller().soundOn != sound, c.soundToggled);
    if (c.resumes) {
      EXPECT_EQ(game.time().timeScale(), 1.0f);
      EXPECT_TRUE(game.ball().IsGamePlaying());
      EXPECT_FALSE(game.ui().darkPanel->activeSelf());
    } else {
      EXPECT_TRUE(game.ui().darkPanel->activeSelf());
      // A game that stays paused must keep its clock stopped as well as its overlay up; the
      // resuming branch above checks the opposite of both.
      EXPECT_EQ(game.time().timeScale(), 0.0f);
    }
  }
}

// Brings a two-tier game to one of four places, sends the quit message and reads the save file
// back. Level 2 is expected just where level 1 was already completed.
TEST(LevelEnd, QuittingOnItsScreenKeepsTheCompletedLevelAndOtherQuitsWriteNothing) {
  enum class At { LevelEnd, PauseOverLevelEnd, InPlay, Dead };
  struct Case {
    const char* name;
    At at;
    int savedLevel;
  };
  const Case cases[] = {
      {"the level-end screen", At::LevelEnd, 2},
      {"the pause screen's quit over the level-end screen", At::PauseOverLevelEnd, 2},
      {"in play", At::InPlay, 1},
      {"the restart panel", At::Dead, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(2));
    game.Start();
    GameController& gc = game.controller();
    switch (c.at) {
      case At::LevelEnd:
      case At::PauseOverLevelEnd:
        // Both tiers have their gap under the ball, so it falls straight through to the level end
        // without a turn.
        Arrange(game, {Under::Gap, Under::Gap});
        ASSERT_FALSE(game.RunUntil("level_end").is_null());
        game.Frames(5);
        break;
      case At::InPlay:
        // The gap in the first tier gives the run a score before the ball settles on the second
        // tier's wall. The quit then has a score to compare with the file while the level is still
        // unfinished.
        Arrange(game, {Under::Gap, Under::Wall});
        game.Frames(90);
        break;
      case At::Dead:
        Arrange(game, {Under::Gap, Under::Obstacle});
        ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
        break;
    }
    const int score = gc.score;
    // Taken after the place is reached, so that saves made on the way there don't count as the
    // quit's own.
    const size_t savesBefore = Saves(game);
    if (c.at == At::PauseOverLevelEnd) {
      // Pausing by a direct call puts the pause screen over the level end, where its quit control
      // can be tapped. The tap only requests the quit; the save is checked after the quit message
      // sent below.
      gc.Pause();
      Tap(game, "UI/ResumeButton/QuitButton");
      ASSERT_TRUE(engine::Application::quitRequested());
    }
    // Every way out of the run loop (a closed window, a stop signal, a quit
    // request) ends in the scene's quit message.
    game.scene().SendApplicationQuit();
    const auto saved = game.session->store().Load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->level, c.savedLevel);
    // In play and on the restart panel the quit writes nothing, so the score must already be in
    // the file from an earlier save.
    EXPECT_EQ(saved->score, score);
    // One save at the level end, none elsewhere. A second write at the quit would fail here even
    // if the file's contents were right.
    EXPECT_EQ(Saves(game) - savesBefore, c.savedLevel == 2 ? 1u : 0u);
    // As the next-level control writes it: the unlocks follow the saved level.
    EXPECT_EQ(saved->unlockedSkins, gc._skinApplier->UpdateConditions(score, c.savedLevel));
  }
}

// A phone's browser closes a tab that went to the background without a word
// to the game: the level just completed is in the file by then, and the
// screen, the level in play and the next-level control's save stay as they were.
TEST(LevelEnd, GoingToTheBackgroundOnItsScreenSavesTheCompletedLevelOnceAndElsewhereWritesNothing) {
  struct Case {
    const char* name;
    bool atLevelEnd;
    int savedLevel;
  };
  const Case cases[] = {{"the level-end screen", true, 2}, {"in play", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(2));
    game.Start();
    GameController& gc = game.controller();
    Arrange(game, {Under::Gap, c.atLevelEnd ? Under::Gap : Under::Wall});
    if (c.atLevelEnd) {
      ASSERT_FALSE(game.RunUntil("level_end").is_null());
      game.Frames(5);
    } else {
      game.Frames(90);
    }
    const int score = gc.score;
    const size_t savesBefore = Saves(game);
    // The file is read right after this call with no frame run in between, so the save has to
    // happen inside the call and can't wait for the next frame.
    game.session->SetInBackground(true);
    const auto saved = game.session->store().Load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->level, c.savedLevel);
    EXPECT_EQ(saved->score, score);
    EXPECT_EQ(saved->unlockedSkins, gc._skinApplier->UpdateConditions(score, c.savedLevel));
    EXPECT_EQ(Saves(game) - savesBefore, c.atLevelEnd ? 1u : 0u);
    // The file already says level 2 while the running game still says 1. If the save moved the
    // game on as well, the next-level control would skip a level.
    EXPECT_EQ(gc.levelNo, 1) << "the level in play is the one just completed until the player moves on";
    game.session->SetInBackground(false);
    game.Frames(2);
    if (!c.atLevelEnd) continue;
    ASSERT_TRUE(Shown(game, "UI/NextLevelButton"));
    // Back, the next-level control saves that same level; a quit after it keeps it.
    Tap(game, "UI/NextLevelButton");
    game.Frames(2);
    EXPECT_EQ(gc.levelNo, 2);
    // The control must save level 2 again, not 3, although the trip to the background has already
    // written it.
    EXPECT_EQ(game.session->store().Load()->level, 2);
  }
}

// Runs the built program twice per comparison point: a long probe finds the frame of the bot's
// first level end, then runs of chosen lengths stop just before or just after it. This depends on
// the same seed giving the same frames each time.
TEST(LevelEnd, AGameStoppedOnItsScreenFromTheCommandLineStartsOnTheNextLevel) {
  // The bot's first level end, found from a longer run of the same seed.
  const auto run = [](const std::string& saveDir, int frames) {
    const std::string trace = saveDir + "/t.jsonl";
    const std::string cmd = std::string(GYREL_EXE) + " --headless --autoplay --seed 1 --frames " +
                            std::to_string(frames) + " --save-dir " + saveDir + " --trace " + trace + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    // The output is read and dropped until it ends, so the program can't stall on a full pipe
    // before it is waited for.
    while (p && fread(buf.data(), 1, buf.size(), p) > 0) {
    }
    // When the program could not be started there is no stream to close. The -1 then stands in for
    // a status and fails the check for a normal exit with code 0.
    const int status = p ? pclose(p) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::vector<json> events;
    std::ifstream in(trace);
    // The trace holds one JSON object per line.
    for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
    return events;
  };
  const auto first = [](const std::vector<json>& events, const char* name) -> long {
    for (const json& e : events) {
      if (e["event"] == name) return e["frame"].get<long>();
    }
    // Frames are not negative, so -1 can mean that the event never came. The later checks test for
    // zero or more.
    return -1;
  };
  TempDir probe;
  const std::vector<json> whole = run(probe.path(), 3000);
  const long end = first(whole, "level_end"), next = first(whole, "next_level");
  ASSERT_GT(end, 0);
  // The case below stops five frames after the level end, so the bot must still be on that screen
  // by then; the margin of ten leaves room to spare.
  ASSERT_GT(next, end + 10) << "the bot left the level-end screen too soon for this test";

  struct Case {
    const char* name;
    long frames;
    int savedLevel;
  };
  // With a level end at frame 1000, for example, the runs last 1005 and 995 frames: one stops on
  // the screen, the other before the level is done.
  const Case cases[] = {{"stopped on the level-end screen", end + 5, 2}, {"stopped in play", end - 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so the level read back can't come from the probe or from
    // the case before.
    TempDir saves;
    const std::vector<json> events = run(saves.path(), static_cast<int>(c.frames));
    EXPECT_EQ(first(events, "level_kept_on_quit") >= 0, c.savedLevel == 2);
    engine::PosixFileSystem files;
    ProgressStore store(files, saves.path());
    const auto saved = store.Load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->level, c.savedLevel);
  }
}

// A player who started the game from a terminal and closes it, or whose
// session ends, stops it by a signal: the level just finished is kept as a
// quit on its screen keeps it. Started with nohup, a hang-up goes unheard.
TEST(LevelEnd, AGameEndedByASignalOnItsScreenStartsOnTheNextLevel) {
  // The bot's first level end, and its pointer up to just after it, so the
  // run stays on the level-end screen until it is stopped.
  TempDir probe;
  // Lies in the probe's directory, which lives until the test ends, so each child started below
  // can still read it.
  const std::string script = probe.path() + "/to-level-end.input";
  {
    const std::string trace = probe.path() + "/t.jsonl";
    const std::string cmd = std::string(GYREL_EXE) + " --headless --autoplay --seed 1 --frames 3000 --save-dir " +
                            probe.path() + " --trace " + trace + " --record-input " + probe.path() + "/all.input 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (p && fread(buf.data(), 1, buf.size(), p) > 0) {
    }
    ASSERT_TRUE(p && pclose(p) == 0) << cmd;
    long end = -1;
    std::ifstream in(trace);
    // Stops reading at the first level end; a longer run may hold later ones, and the script must
    // end at the first.
    for (std::string line; end < 0 && std::getline(in, line);) {
      const json e = json::parse(line);
      if (e["event"] == "level_end") end = e["frame"].get<long>();
    }
    ASSERT_GT(end, 0);
    std::ifstream all(probe.path() + "/all.input");
    // Closed at the end of this block, so the whole script is on disk before the first child opens
    // it.
    std::ofstream out(script);
    for (std::string line; std::getline(all, line);) {
      // Keeps blank lines, comment lines and events up to the level end's frame. The order of the
      // tests matters: reading a frame number from a blank or comment line would throw.
      if (line.empty() || line[0] == '#' || std::stol(line) <= end) out << line << "\n";
    }
    // The finger comes off and stays off: nothing presses the next-level control.
    out << end + 1 << " release 270 480\n";
  }

  struct Case {
    const char* what;
    int signal;
    // When set, the first signal must be ignored, and a SIGTERM sent afterwards ends the game
    // instead.
    bool hangUpIgnored;  // started as nohup starts it
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"Ctrl+C", SIGINT, false},
      {"the terminal closed", SIGHUP, false},
      {"a hang-up under nohup, then SIGTERM", SIGHUP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir saves;
    const std::string trace = saves.path() + "/t.jsonl";
    const pid_t child = fork();
    if (child == 0) {
      // An ignored signal stays ignored across exec, whereas a handler would not survive it, so
      // this has to be set in the child before the program is started.
      if (c.hangUpIgnored) signal(SIGHUP, SIG_IGN);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      // The frame limit is far beyond what the test waits for, so the game ends by the signal and
      // not by running out. It plays from the recorded script instead of the bot.
      execl(GYREL_EXE, GYREL_EXE, "--headless", "--seed", "1", "--frames", "2000000000", "--input", script.c_str(),
            "--save-dir", saves.path().c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
      // Reached only when exec fails. It leaves the child at once, without running the rest of the
      // tests a second time, and the code 127 fails the exit check in the parent.
      _exit(127);
    }
    ASSERT_GT(child, 0);
    // On the level-end screen: the ball resting on the end object's floor keeps the trace growing.
    const auto seen = [&trace](const char* text) {
      // Reads the whole trace again on each call, because the running game keeps adding to it.
      std::ifstream in(trace);
      const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return all.find(text) != std::string::npos;
    };
    // After a minute the wait is given up and the signal is sent anyway, so a game that never gets
    // there fails the later checks instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen("\"event\":\"level_end\"") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, c.signal);
    if (c.hangUpIgnored) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      // With WNOHANG a result of 0 means that the child is still running half a second after the
      // hang-up.
      EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "a hang-up ignored at start stays ignored";
      kill(child, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The game has to catch the signal and leave by its normal path with code 0. A process killed
    // by the signal itself would not count as exited, and would have had no chance to save.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(seen("\"event\":\"level_kept_on_quit\"")) << "the quit path ran";
    engine::PosixFileSystem files;
    ProgressStore store(files, saves.path());
    const auto saved = store.Load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->level, 2);
  }
}

// Counts the frames between the death and the restart panel, checks on each that nothing is
// dimmed, and tries the pause button and two keys partway through.
TEST(DeathPanel, TheDeathPlaysOutUndimmedBeforeTheRestartPanelShows) {
  Game game(TowerGame(3));
  game.Start();
  GameController& gc = game.controller();
  Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
  ASSERT_FALSE(game.RunUntil("death").is_null());
  // At 60 frames a second, 0.2 s is 12 frames. The tries below start at frame 3 and take 4, so
  // they are over by frame 7, well inside the wait.
  ASSERT_GT(gc.deathPanelDelay, 0.2f);
  const double diedAt = game.time().realtimeSinceStartup();
  // Events are looked up from this point on, so an offer is counted only if it comes after the
  // death.
  size_t mark = game.events.size();
  int undimmed = 0;
  while (game.Events("ui_restart_offer", mark).empty()) {
    // Ten seconds of frames at most, so a panel that never shows ends the test instead of looping
    // forever.
    ASSERT_LT(undimmed, 600) << "the panel never came";
    EXPECT_FALSE(game.ui().darkPanel->activeInHierarchy());
    EXPECT_FALSE(game.ui().restartPanel->activeInHierarchy());
    if (undimmed == 3) {
      // Nothing to pause or press meanwhile: the screen has no control yet.
      Tap(game, "UI/HUD/PauseButton");
      game.Frame(KeyDown(engine::Key::Escape));
      game.Frame(KeyDown(engine::Key::Confirm));
      EXPECT_FALSE(gc.gamePaused);
      // The tap took two frames and the keys one each, which keeps the count in step with the
      // frames run.
      undimmed += 4;
      continue;
    }
    game.Frames(1);
    ++undimmed;
  }
  // The frame of the death counts the first part of the wait.
  EXPECT_GE(game.time().realtimeSinceStartup() - diedAt, gc.deathPanelDelay - 1.5 / 60);
  // Together with the line above, this leaves a window of about 0.025 s before the set delay to
  // 0.033 s after it, since the offer can only fall on a whole frame.
  EXPECT_LE(game.time().realtimeSinceStartup() - diedAt, gc.deathPanelDelay + 2.0 / 60);
  EXPECT_TRUE(game.ui().darkPanel->activeInHierarchy());
  EXPECT_TRUE(game.ui().adObj->activeInHierarchy());
  // The countdown starts full when the offer shows.
  EXPECT_NEAR(gc.reviveTimer, gc.reviveTime, 1.5f / 60);
  EXPECT_FALSE(gc._ball->IsGamePlaying());
  mark = game.events.size();
  game.Frames(10);
  EXPECT_TRUE(game.Events("ui_restart_offer", mark).empty()) << "shown once";
}

// Dies twice in one run. The first offer has the revive and it is taken; the second must leave it
// out, on the screen and in the trace alike.
TEST(DeathPanel, TheRestartOffersTraceSaysWhetherTheReviveIsOffered) {
  Game game(TowerGame(4));
  game.Start();
  GameController& gc = game.controller();
  Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall, Under::Wall});
  json offer = game.RunUntil("ui_restart_offer");
  ASSERT_FALSE(offer.is_null());
  EXPECT_EQ(offer["revive"], true);
  Tap(game, "UI/RestartPanel/AdObj/ReviveButton");
  ASSERT_FALSE(game.RunUntil("revive", 1200).is_null());
  // The second death of the run: the video is ready, but the revive is used.
  ASSERT_TRUE(gc.admobService->IsRewardedVideoReady());
  // Turns each tier so that its obstacle lies under the ball, so the revived ball meets one
  // wherever it comes down.
  for (engine::Object* tier : gc._gyrelList) {
    tier->transform().SetLocalRotation(engine::math::Euler(0, YawFor(Under::Obstacle), 0));
  }
  offer = game.RunUntil("ui_restart_offer", 900);
  ASSERT_FALSE(offer.is_null());
  EXPECT_FALSE(game.ui().adObj->activeInHierarchy());
  EXPECT_EQ(offer["revive"], false);
}

// Both ways of declining must give the same result on the very next check, with no wait for the
// countdown: the offer gone, the restart control up, one decline in the trace and no video
// watched.
TEST(DeathPanel, TheReviveOfferIsDeclinedByItsNoThanksControlOrEscapeAndTheRestartShowsAtOnce) {
  struct Case {
    const char* name;
    std::function<void(Game&)> decline;
  };
  const Case cases[] = {
      {"no thanks", [](Game& g) { Tap(g, "UI/RestartPanel/AdObj/NoThanksButton"); }},
      {"Escape", [](Game& g) { g.Frame(KeyDown(engine::Key::Escape)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(3));
    game.Start();
    GameController& gc = game.controller();
    Arrange(game, {Under::Gap, Under::Obstacle, Under::Wall});
    ASSERT_FALSE(game.RunUntil("ui_restart_offer").is_null());
    ASSERT_TRUE(Shown(game, "UI/RestartPanel/AdObj/NoThanksButton"));
    c.decline(game);
    EXPECT_FALSE(game.ui().adObj->activeInHierarchy());
    EXPECT_TRUE(Shown(game, "UI/RestartPanel/RestartObj/RestartButton"));
    EXPECT_EQ(game.Events("revive_declined").size(), 1u);
    EXPECT_TRUE(game.Events("watch_ad").empty());
    // The countdown is over; a further Escape neither pauses nor brings the offer back.
    game.Frames(30);
    // A negative timer marks a countdown that is over. After 30 more frames it must still be so,
    // or the offer could run out a second time.
    EXPECT_LT(gc.reviveTimer, 0);
    game.Frame(KeyDown(engine::Key::Escape));
    EXPECT_FALSE(gc.gamePaused);
    EXPECT_FALSE(game.ui().adObj->activeInHierarchy());
    // The restart has to work after the decline and the extra Escape, and must put the ball back
    // in play.
    Tap(game, "UI/RestartPanel/RestartObj/RestartButton");
    EXPECT_EQ(game.Events("restart").size(), 1u);
    EXPECT_TRUE(gc._ball->IsGamePlaying());
  }
}

// Each row brings the game to a screen, presses the confirm key once and names the one event that
// must follow. The row in play expects none.
TEST(MainControlKey, PressesTheControlTheScreenOffersAndNothingInPlay) {
  struct Case {
    const char* name;
    std::vector<Under> tiers;
    std::function<void(Game&)> reach;
    const char* expectEvent;  // what the press leads to (null: nothing)
  };
  const Case cases[] = {
      {"paused", {Under::Wall}, [](Game& g) { g.controller().Pause(); }, "resume"},
      {"skins panel open", {Under::Wall}, [](Game& g) { Tap(g, "UI/SettingsUI/BallsToggle"); }, "resume"},
      {"level end", {Under::Gap}, [](Game& g) { ASSERT_FALSE(g.RunUntil("level_end").is_null()); }, "next_level"},
      {"revive offer", {Under::Gap, Under::Obstacle},
       [](Game& g) { ASSERT_FALSE(g.RunUntil("ui_restart_offer").is_null()); }, "watch_ad"},
      {"restart offer", {Under::Gap, Under::Obstacle},
       [](Game& g) {
         // Without a video the revive can't be offered, so the same death leads to the restart
         // offer, and the key must press that instead.
         NoVideo(g);
         ASSERT_FALSE(g.RunUntil("ui_restart_offer").is_null());
       },
       "restart"},
      {"in play", {Under::Wall}, [](Game& g) { g.Frames(5); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A one-tier tower lets a single gap lead straight to the level end. The death rows need an
    // obstacle below a gap and get three tiers.
    Game game(TowerGame(c.tiers.size() == 1 ? 1 : 3));
    game.Start();
    std::vector<Under> tiers = c.tiers;
    tiers.push_back(Under::Wall);
    Arrange(game, tiers);
    c.reach(game);
    // Taken after the screen is reached, so the events that led there don't count as outcomes of
    // the key.
    const size_t mark = game.events.size();
    game.Frame(KeyDown(engine::Key::Confirm));
    game.Frames(1);
    const std::vector<std::string> outcomes = {"resume", "next_level", "watch_ad", "restart", "pause"};
    for (const std::string& e : outcomes) {
      // Checks each possible outcome, not just the expected one, so a key that resumed and paused
      // again, or pressed two controls, would fail.
      const bool expected = c.expectEvent && e == c.expectEvent;
      EXPECT_EQ(game.Events(e, mark).size(), expected ? 1u : 0u) << e;
    }
    // The video row is left out because the ball comes back into play only with the revive that
    // follows the video, not with the key press.
    if (!c.expectEvent || std::string(c.expectEvent) != "watch_ad") {
      EXPECT_TRUE(game.ball().IsGamePlaying());
      EXPECT_FALSE(game.controller().gamePaused);
    }
  }
}

TEST(LevelEnd, TheLastLevelsScorePopUpStaysDownWhenTheNextLevelStarts) {
  Game game(TowerGame(2));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap});
  ASSERT_FALSE(game.RunUntil("level_end").is_null());
  // The same object is held across the level change, so the checks before and after it look at one
  // pop-up.
  engine::Object& popUp = game.ui().addedScoreText->gameObject();
  ASSERT_TRUE(popUp.activeInHierarchy()) << "the last score's pop-up shows over the level end";
  Tap(game, "UI/NextLevelButton");
  ASSERT_EQ(game.controller().levelNo, 2);
  EXPECT_FALSE(popUp.activeInHierarchy());
  // The next score raises it again.
  Arrange(game, {Under::Gap, Under::Gap});
  // A new score must show the pop-up again, so hiding it at the level change can't be lasting.
  ASSERT_FALSE(game.RunUntil("score", 240).is_null());
  EXPECT_TRUE(popUp.activeInHierarchy());
  // The text is compared with the points of the latest score in the trace: a score of 3 points
  // must read "+3".
  EXPECT_EQ(game.ui().addedScoreText->text(), "+" + game.Events("score").back()["points"].dump());
}
