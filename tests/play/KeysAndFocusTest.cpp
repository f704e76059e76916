// The desktop's keys and the window's trips to the background, in the real
// game: held turn keys turn the tower at a steady rate and count as a finger
// on the glass for the let-go slow motion; a window that goes away pauses a
// run in play on its pause screen and silences the sound until it is back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PlaySupport.h"
#include "app/InputScript.h"
#include "engine/audio/AudioSystem.h"

using namespace gyrel;
using namespace gyrel::play;
using engine::Key;
using engine::Vector3;

namespace {

/// The tower's yaw about the world's up axis, in degrees.
float TowerYaw(Game& game) {
  const Vector3 ahead = game.controller().transform().rotation() * Vector3{0, 0, 1};
  return glm::degrees(std::atan2(ahead.x, ahead.z));
}

/// Runs frames `first` to `last` of `game` (started) with `text` as their input script.
void RunScript(Game& game, const std::string& text, long first, long last) {
  std::string error;
  std::optional<app::InputScript> script = app::InputScript::Parse(text, "keys.txt", error);
  ASSERT_TRUE(script) << error;
  for (long frame = first; frame <= last; ++frame) {
    game.Frame([&](engine::Input& in) { script->Feed(frame, in); });
  }
}

}  // namespace

TEST(Keys, HeldTurnKeysTurnTheTowerAt180DegreesASecondOfRealTime) {
  struct Case {
    const char* name;
    const char* script;  // frames 10 to 39: 30 frames of 1/60 s held
    float degrees;
  };
  const Case cases[] = {
      {"right turns as a drag to the right", "10 keydown right\n40 keyup right\n", -90},
      {"left the other way", "10 keydown left\n40 keyup left\n", 90},
      {"A and D are left and right", "10 keydown a\n25 keyup a\n25 keydown d\n40 keyup d\n", 0},
      {"both held cancel", "10 keydown left\n10 keydown right\n40 keyup left\n40 keyup right\n", 0},
      {"a tap turns nothing", "10 key right\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(TowerGame(12));
    game.Start();
    // Gaps under the ball: a quarter turn either way brings a wall or a
    // breakable piece there, never the obstacle.
    Arrange(game, {});
    const float before = TowerYaw(game);
    RunScript(game, c.script, 2, 50);
    ASSERT_TRUE(game.ball().IsGamePlaying());
    EXPECT_NEAR(TowerYaw(game) - before, c.degrees, 0.05f);
  }
}

TEST(Keys, ATurnKeyIsAFingerOnTheGlassForTheLetGoSlowMotion) {
  Game game(TowerGame(12, /*letGo=*/true));
  game.Start();
  ASSERT_TRUE(game.timeSlow().timeSlowActive()) << "the near-freeze before the first touch";
  RunScript(game, "5 keydown left\n", 2, 5);
  EXPECT_FALSE(game.timeSlow().timeSlowActive()) << "a turn key down ends it";
  RunScript(game, "6 keydown right\n7 keyup left\n", 6, 7);
  EXPECT_FALSE(game.timeSlow().timeSlowActive()) << "one turn key still held";
  RunScript(game, "8 keyup right\n", 8, 8);
  EXPECT_TRUE(game.timeSlow().timeSlowActive()) << "all let go: let-go slow motion";
  EXPECT_FLOAT_EQ(game.timeSlow().targetTimeScale(), game.timeSlow().letGoTimeScale);
  // A key and the finger together: time slows when the last of them lets go.
  RunScript(game, "9 keydown left\n10 press 300 480\n11 release 300 480\n", 9, 11);
  EXPECT_FALSE(game.timeSlow().timeSlowActive()) << "the key is still down";
  RunScript(game, "12 press 300 480\n13 keyup left\n", 12, 13);
  EXPECT_FALSE(game.timeSlow().timeSlowActive()) << "the finger is still down";
  RunScript(game, "14 release 300 480\n", 14, 14);
  EXPECT_TRUE(game.timeSlow().timeSlowActive());
}

TEST(Keys, TheScriptRefusesAnUnknownKeyWithItsLine) {
  std::string error;
  EXPECT_FALSE(app::InputScript::Parse("1 keydown left\n2 keyup tab\n", "k.txt", error));
  EXPECT_EQ(error, "k.txt:2: unknown key \"tab\" (escape, f3, f9, f11, f12, g, left, right, a, d, space or enter)");
  EXPECT_FALSE(app::InputScript::Parse("1 keyhold left\n", "k.txt", error));
  EXPECT_EQ(error, "k.txt:1: unknown event \"keyhold\" (press, move, release, key, keydown or keyup)");
}

namespace {

bool PauseScreenShown(Game& game) {
  return game.scene().Find("UI/ResumeButton")->activeInHierarchy();
}

}  // namespace

TEST(Focus, AWindowGoneAwayPausesARunInPlayAndSilencesTheSoundUntilItIsBack) {
  Game game(TowerGame(12));
  game.Start();
  game.Frames(10);
  ASSERT_TRUE(game.session->RunInPlay());
  engine::AudioSystem& audio = *game.session->audio();
  const size_t pausesBefore = game.Events("pause").size();

  game.session->SetInBackground(true);
  game.Frame();
  EXPECT_TRUE(game.controller().gamePaused);
  EXPECT_EQ(game.time().timeScale(), 0.0f);
  EXPECT_TRUE(PauseScreenShown(game));
  EXPECT_EQ(game.Events("pause").size(), pausesBefore + 1) << "the pause the Escape key makes";
  EXPECT_TRUE(audio.muted());
  EXPECT_FALSE(game.session->RunInPlay()) << "the screensaver may come";

  game.session->SetInBackground(false);
  game.Frames(5);
  EXPECT_FALSE(audio.muted()) << "the sound is back with the window";
  EXPECT_TRUE(game.controller().gamePaused) << "the player resumes from the pause screen";
  EXPECT_TRUE(PauseScreenShown(game));
  // Space presses the pause screen's main control: resume.
  const long next = game.time().frameCount() + 1;
  RunScript(game, std::to_string(next) + " key space\n", next, next + 1);
  EXPECT_FALSE(game.controller().gamePaused);
  EXPECT_TRUE(game.session->RunInPlay());
}

TEST(Focus, AwayWhileNotInPlayOnlySilences) {
  Game game(TowerGame(12));
  game.Start();
  game.Frame(KeyDown(Key::Escape));  // paused by the player
  ASSERT_TRUE(game.controller().gamePaused);
  const size_t pauses = game.Events("pause").size();
  game.session->SetInBackground(true);
  game.Frames(3);
  EXPECT_EQ(game.Events("pause").size(), pauses) << "no second pause";
  EXPECT_TRUE(game.session->audio()->muted());
  game.session->SetInBackground(false);
  game.Frame();
  EXPECT_FALSE(game.session->audio()->muted());
  EXPECT_TRUE(game.controller().gamePaused);
}

TEST(Focus, AMutedOutputRendersSilenceWhileItsSoundsPlayOn) {
  std::string error;
  std::unique_ptr<engine::AudioSystem> audio = engine::AudioSystem::OpenLoopback(48000, &error);
  ASSERT_TRUE(audio) << error;
  // One second of a loud square wave, looping.
  std::vector<float> samples(48000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 60) % 2 ? 0.5f : -0.5f;
  const engine::AudioClip clip("hum", 48000, 1, samples);
  engine::AudioSource& source = audio->CreateSource();
  source.SetClip(&clip);
  source.SetLoop(true);
  source.Play();
  std::vector<float> block(2 * 4800);
  auto loudest = [&] {
    audio->Render(block.data(), block.size() / 2);
    float peak = 0;
    for (float s : block) peak = std::max(peak, std::abs(s));
    return peak;
  };
  EXPECT_GT(loudest(), 0.1f);
  audio->SetMuted(true);
  loudest();  // the change may take one block to reach the output
  EXPECT_EQ(loudest(), 0.0f);
  EXPECT_TRUE(source.isPlaying()) << "the sound plays on, unheard";
  audio->SetMuted(false);
  loudest();
  EXPECT_GT(loudest(), 0.1f);
}
