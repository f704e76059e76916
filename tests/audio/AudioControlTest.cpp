// The audio control in a small scene on the loopback device: what the ball's
// and the UI's calls make the game sound like.

#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/game/AudioControl.h"
#include "tests/audio/LoopbackFixture.h"

namespace {

using namespace audio_test;
using engine::AudioClip;
using engine::AudioSourceComponent;
using gyrel::AudioControl;

// The scene as content sets it up: a main source and a fire source that loops
// its clip from the start at volume 0, both through the "Master" group.
class AudioControlTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    system->CreateMixer("Master");
    system->RegisterClip(fireClip);
    scene.SetService<engine::AudioSystem>(system.get());
    scene.BeginLoading();
    engine::Object& root = scene.CreateObject("Audio");
    engine::Object& mainObject = scene.CreateObject("Main", &root.transform());
    engine::Object& fireObject = scene.CreateObject("Fire", &root.transform());
    main = &mainObject.AddComponent<AudioSourceComponent>();
    main->output = "Master";
    fire = &fireObject.AddComponent<AudioSourceComponent>();
    fire->clip = "fireLoop";
    fire->output = "Master";
    fire->loop = true;
    fire->volume = 0.0f;
    fire->playOnAwake = true;
    control = &root.AddComponent<AudioControl>();
    control->mainSource = main;
    control->fireLoopSource = fire;
    scene.EndLoading({&root});
  }
  // The frame loop's order: first-frame steps, then frame steps.
  void Frame() {
    scene.RunStarts();
    scene.RunUpdate();
  }

  // The fire loop is a steady 0.5, so its share of the mix shows its volume.
  const AudioClip fireClip = Constant("fireLoop", 480, 0.5f);
  const AudioClip a = Constant("a", 9600, 0.3f);
  const AudioClip b = Constant("b", 4800, 0.4f);
  engine::Scene scene;  // after the system: the scene goes first
  AudioSourceComponent* main = nullptr;
  AudioSourceComponent* fire = nullptr;
  AudioControl* control = nullptr;
};

TEST_F(AudioControlTest, TheFireLoopPlaysFromTheStartAtVolumeZero) {
  EXPECT_TRUE(fire->source().isPlaying());
  EXPECT_TRUE(fire->source().loop());
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);
  EXPECT_FALSE(control->fireLoopOn);
}

TEST_F(AudioControlTest, PlaySoundCutsWhatPlayedAndTakesItsOwnPitchAndVolume) {
  control->PlaySound(&a, 1.3f, 1.0f);
  control->PlaySound(&b, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(main->source().pitch(), 1.0f);
  EXPECT_FLOAT_EQ(main->source().volume(), 0.5f);
  const auto out = Render(12000);
  // Only b: its level times 0.5, for its full length at pitch 1.
  EXPECT_NEAR(out[0], 0.2f, 1e-5f);
  EXPECT_NEAR(out[4799], 0.2f, 1e-5f);
  EXPECT_EQ(SoundingLength(out), 4800u);
}

TEST_F(AudioControlTest, ForcePlaySoundPlaysOnTopAtTheLastPitchAndVolume) {
  control->PlaySound(&a, 1.3f, 0.8f);
  control->ForcePlaySound(&b);
  const auto out = Render(12000);
  // Both at 0.8, both 1.3 times fast: b ends after 4800 / 1.3 frames, a after 9600 / 1.3.
  EXPECT_NEAR(out[100], 0.8f * (0.3f + 0.4f), 1e-4f);
  EXPECT_NEAR(out[5000], 0.8f * 0.3f, 1e-4f);
  EXPECT_NEAR(static_cast<double>(SoundingLength(out)), 9600 / 1.3, 2.0);
  EXPECT_TRUE(main->source().isPlaying() == false);
}

TEST_F(AudioControlTest, TheFireLoopFadesByAFixedStepEachFrameThenRests) {
  control->PlayFireLoop();
  EXPECT_TRUE(control->fireLoopOn);
  EXPECT_FLOAT_EQ(fire->source().volume(), 0.7f);
  EXPECT_NEAR(Render(kFrameFrames)[400], 0.35f, 1e-5f);

  control->StopFireLoop();
  EXPECT_FALSE(control->fireLoopOn);
  for (int frame = 1; frame <= 27; ++frame) {
    Frame();
    ASSERT_NEAR(fire->source().volume(), 0.7f - 0.025f * frame, 1e-5f) << "frame " << frame;
  }
  Frame();
  EXPECT_EQ(fire->source().volume(), 0.0f) << "the 28th frame lands exactly on 0";
  const uint32_t writes = fire->source().volumeWrites();
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(fire->source().volumeWrites(), writes) << "at 0 the step writes nothing";
  Render(kFrameFrames);
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);
  EXPECT_TRUE(fire->source().isPlaying()) << "the loop keeps running, silent";

  // Raising is immediate, whatever the fade had reached.
  control->PlayFireLoop();
  Frame();
  EXPECT_FLOAT_EQ(fire->source().volume(), 0.7f);
}

TEST_F(AudioControlTest, TurningTheVolumeOffSilencesEverythingWithinTheFrame) {
  control->PlayFireLoop();
  control->PlaySound(&a, 1.0f, 1.0f);
  EXPECT_NEAR(Render(kFrameFrames)[400], 0.35f + 0.3f, 1e-5f);

  control->TurnOffVolume();
  float vol = 1.0f;
  ASSERT_TRUE(control->mixer->GetFloat("vol", vol));
  EXPECT_EQ(vol, -80.0f);
  EXPECT_LT(std::fabs(Render(kFrameFrames)[799]), 0.005f);
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);
  // The sound switch alone does not touch what plays: both keep running.
  EXPECT_TRUE(control->fireLoopOn);
  EXPECT_TRUE(main->source().isPlaying());

  control->TurnOnVolume();
  ASSERT_TRUE(control->mixer->GetFloat("vol", vol));
  EXPECT_EQ(vol, 0.0f);
  Render(kFrameFrames);
  EXPECT_NEAR(Render(kFrameFrames)[0], 0.35f + 0.3f, 1e-5f);
}

TEST_F(AudioControlTest, WithSoundOffNothingStartsAndTheFireLoopKeepsItsState) {
  control->soundOn = false;
  control->PlaySound(&a, 1.0f, 1.0f);
  control->ForcePlaySound(&b);
  control->PlayFireLoop();
  EXPECT_FALSE(control->fireLoopOn);
  EXPECT_EQ(fire->source().volume(), 0.0f);
  EXPECT_EQ(Peak(Render(12000)), 0.0f);

}

TEST_F(AudioControlTest, AStopWhileMutedStillStopsTheFireLoop) {
  // Super speed starts with the sound on; the player mutes (the UI turns the
  // group off alongside the switch); super speed ends while muted.
  control->PlayFireLoop();
  control->TurnOffVolume();
  control->soundOn = false;
  control->StopFireLoop();
  EXPECT_FALSE(control->fireLoopOn);
  for (int frame = 0; frame < 28; ++frame) Frame();
  EXPECT_EQ(fire->source().volume(), 0.0f) << "the fade runs while muted";
  Render(kFrameFrames);
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);

  // Unmuted, the loop stays silent until super speed comes back.
  control->TurnOnVolume();
  control->soundOn = true;
  for (int frame = 0; frame < 5; ++frame) Frame();
  Render(kFrameFrames);
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);
  control->PlayFireLoop();
  Render(kFrameFrames);
  EXPECT_NEAR(Render(kFrameFrames)[400], 0.35f, 1e-5f);
}

TEST_F(AudioControlTest, TheFireLoopFallsSilentWhileTimeStandsStillAndComesBackWhenItRuns) {
  // Super speed, then the pause screen (time scale 0) over it.
  control->PlayFireLoop();
  scene.time().SetTimeScale(0.0f);
  for (int frame = 1; frame <= 27; ++frame) {
    Frame();
    ASSERT_NEAR(fire->source().volume(), 0.7f - 0.025f * frame, 1e-5f) << "frame " << frame;
  }
  Frame();
  EXPECT_EQ(fire->source().volume(), 0.0f);
  Render(kFrameFrames);
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f) << "nothing roars over the pause screen";
  EXPECT_TRUE(control->fireLoopOn) << "super speed still lasts";

  // Resumed while super speed lasts: full level in the first frame.
  scene.time().SetTimeScale(1.0f);
  Frame();
  EXPECT_FLOAT_EQ(fire->source().volume(), 0.7f);
  Render(kFrameFrames);  // the device glides to a new level over a frame
  EXPECT_NEAR(Render(kFrameFrames)[400], 0.35f, 1e-5f);

  // Slow motion is not a pause: the loop holds its level.
  scene.time().SetTimeScale(0.2f);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_FLOAT_EQ(fire->source().volume(), 0.7f);

  // Super speed that ends during a pause stays silent after it.
  scene.time().SetTimeScale(0.0f);
  for (int frame = 0; frame < 3; ++frame) Frame();
  control->StopFireLoop();
  scene.time().SetTimeScale(1.0f);
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_EQ(fire->source().volume(), 0.0f);
}

TEST(AudioControlWithoutSound, RunsSilentlyWithoutAnAudioSystem) {
  engine::Scene scene;
  scene.BeginLoading();
  engine::Object& root = scene.CreateObject("Audio");
  auto& main = root.AddComponent<AudioSourceComponent>();
  auto& fire = root.AddComponent<AudioSourceComponent>();
  fire.loop = true;
  auto& control = root.AddComponent<AudioControl>();
  control.mainSource = &main;
  control.fireLoopSource = &fire;
  scene.EndLoading({&root});

  const AudioClip clip = Constant("c", 480, 0.5f);
  control.PlaySound(&clip, 1.2f, 0.6f);
  control.ForcePlaySound(&clip);
  EXPECT_FLOAT_EQ(main.source().pitch(), 1.2f);
  EXPECT_FALSE(main.source().isPlaying());
  control.PlayFireLoop();
  control.StopFireLoop();
  scene.RunStarts();
  scene.RunUpdate();
  EXPECT_NEAR(fire.source().volume(), 0.675f, 1e-6f);
  ASSERT_NE(control.mixer, nullptr);
  control.TurnOffVolume();
  float vol = 0.0f;
  EXPECT_TRUE(control.mixer->GetFloat("vol", vol));
  EXPECT_EQ(vol, -80.0f);
}

}  // namespace
