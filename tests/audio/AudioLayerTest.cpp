// The audio layer on the loopback device: what a source, a one-shot and a
// mixer group do to the samples that come out.

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "tests/audio/LoopbackFixture.h"

namespace {

using namespace audio_test;
using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::AudioSystem;

// A clip of 4800 samples at 48000 Hz lasts 0.1 s. Doubling the pitch reads it twice as fast, so
// 2400 output frames carry it. Each render asks for 9600 frames, well past the end, so that
// SoundingLength finds where the sound stops and not where the buffer does.
TEST_F(LoopbackTest, PitchTwoPlaysAClipInHalfItsLength) {
  const AudioClip clip = Constant("c", 4800, 0.5f);
  EXPECT_DOUBLE_EQ(clip.lengthSeconds(), 0.1);
  AudioSource& source = system->CreateSource();
  source.SetClip(&clip);

  source.Play();
  EXPECT_EQ(SoundingLength(Render(9600)), 4800u);

  source.SetPitch(2.0f);
  // The clip ran out during the render above, so this Play also shows that a finished source
  // starts again from the beginning, now at the new pitch.
  source.Play();
  EXPECT_EQ(SoundingLength(Render(9600)), 2400u);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(LoopbackTest, SourceVolumeScalesTheRenderedLevel) {
  const AudioClip clip = Constant("c", 4800, 0.8f);
  AudioSource& source = system->CreateSource();
  source.SetClip(&clip);
  struct Case {
    float volume, expected;
  };
  // Volume is a level in [0, 1]; asking for more plays at full level.
  for (Case c : {Case{1.0f, 0.8f}, Case{0.5f, 0.4f}, Case{0.25f, 0.2f}, Case{0.0f, 0.0f},
                 Case{1.25f, 0.8f}}) {
    source.SetVolume(c.volume);
    source.Play();
    // Only 1000 of the clip's 4800 frames are rendered, so the source is still sounding when Stop
    // is called and has to glide out.
    const auto out = Render(1000);
    EXPECT_NEAR(out[500], c.expected, 1e-5f) << "volume " << c.volume;
    source.Stop();
    Render(kFrameFrames);  // lets the stopped clip glide out before the next case
  }
}

// A source that cuts its own clip short does not drop it dead: the old clip fades over the next
// rendered frame while the new one already plays at full level. The test adds up both levels to
// see the overlap.
TEST_F(LoopbackTest, PlayRestartsFromTheStartAndCutsThePreviousClipWithoutAClick) {
  const AudioClip a = Constant("a", 48000, 0.3f);
  const AudioClip b = Constant("b", 2000, 0.6f);
  AudioSource& source = system->CreateSource();
  source.SetClip(&a);
  source.Play();
  Render(kFrameFrames);
  source.SetClip(&b);
  source.Play();
  auto out = Render(kFrameFrames);
  // b from its start, with a gliding from 0.3 to silence across the frame.
  EXPECT_NEAR(out[0], 0.6f + 0.3f, 1e-5f);
  // Close to b alone: a straight-line glide from 0.3 over 800 samples would have about 0.0004 left
  // here, well inside the tolerance.
  EXPECT_NEAR(out[799], 0.6f, 0.002f);
  // b is constant and a only falls, so the sum may never rise. A step upwards would mean a late
  // start of b or a break in the glide. The 1e-6 allows for float rounding.
  for (size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1] + 1e-6f) << "at " << i;
  out = Render(4000);
  EXPECT_NEAR(out[0], 0.6f, 1e-5f);
  // b has 2000 frames and 800 went into the frame before, which leaves 1200. Had a kept playing,
  // its 48000 frames would fill the whole buffer.
  EXPECT_EQ(SoundingLength(out), 1200u) << "a went on playing after Play of b";

  // Stop glides out the same way, and the source is at once no longer playing.
  source.SetClip(&a);
  // b has ended by now, so the levels below come from a alone.
  source.Play();
  Render(kFrameFrames);
  source.Stop();
  // Asked before anything more is rendered: isPlaying answers for the source's state, not for the
  // tail that is still to be heard.
  EXPECT_FALSE(source.isPlaying());
  out = Render(kFrameFrames);
  EXPECT_NEAR(out[0], 0.3f, 1e-5f);
  EXPECT_LT(out[799], 0.002f);
  // The glide takes exactly one frame, so the next one must be zero to the last sample, hence the
  // exact comparison.
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f);
}

// The glide exists to hide the cut of something that was heard. Here three Plays follow each other
// with no render in between, so a and b never reached the output and have nothing to fade from.
TEST_F(LoopbackTest, PlaysCutBeforeAnyMixStayUnheard) {
  const AudioClip a = Constant("a", 48000, 0.3f);
  const AudioClip b = Constant("b", 48000, 0.2f);
  const AudioClip c = Constant("c", 1000, 0.6f);
  AudioSource& source = system->CreateSource();
  for (const AudioClip* clip : {&a, &b, &c}) {
    source.SetClip(clip);
    source.Play();
  }
  const auto out = Render(2000);
  // c alone. A glide left over from a or b would lift this first sample above 0.6, and either clip
  // playing on would show in the length below.
  EXPECT_NEAR(out[0], 0.6f, 1e-5f);
  EXPECT_EQ(SoundingLength(out), 1000u);
}

TEST_F(LoopbackTest, OneShotsOverlapWithWhatIsPlayingAndSurviveTheNextPlay) {
  const AudioClip longClip = Constant("long", 48000, 0.2f);
  const AudioClip shot = Constant("shot", 2000, 0.4f);
  AudioSource& source = system->CreateSource();
  source.SetClip(&longClip);
  source.SetVolume(0.5f);
  source.Play();
  source.PlayOneShot(shot);
  source.PlayOneShot(shot, 0.5f);
  auto out = Render(3000);
  // 0.5 x (0.2 + 0.4 + 0.5 x 0.4) while the shots last, then the long clip alone.
  EXPECT_NEAR(out[100], 0.4f, 1e-5f);
  EXPECT_NEAR(out[2500], 0.1f, 1e-5f);
  EXPECT_TRUE(source.isPlaying());

  // Play cuts what Play started, never a one-shot: after the cut clip's
  // glide (one frame), the new clip and the shot play together.
  source.PlayOneShot(shot);
  source.SetClip(&shot);
  source.Play();
  out = Render(kFrameFrames);
  // Three voices of one source at once: the long clip at the start of its glide, the one-shot, and
  // the same clip started by Play. That makes 0.5 x 1.0 = 0.5.
  EXPECT_NEAR(out[0], 0.5f * (0.2f + 0.4f + 0.4f), 1e-5f);
  out = Render(3000);
  // The long clip is gone, so 0.5 x (0.4 + 0.4) is left. The shot and the played clip began in the
  // same frame and end together, 800 of their 2000 frames already spent.
  EXPECT_NEAR(out[0], 0.4f, 1e-5f);
  EXPECT_EQ(SoundingLength(out), 2000u - kFrameFrames);
}

// With equal shots of 0.01 each, the output level counts the voices. Three more shots than there
// are voices must not add to it.
TEST_F(LoopbackTest, OneShotsBeyondTheVoiceCountTakeTheOldestVoice) {
  const AudioClip shot = Constant("shot", 4000, 0.01f);
  AudioSource& source = system->CreateSource();
  for (int i = 0; i < AudioSource::kOneShotVoices + 3; ++i) source.PlayOneShot(shot);
  // 100 frames are far fewer than the shot's 4000, so no voice has run out by itself when the
  // level is read.
  const auto out = Render(100);
  EXPECT_NEAR(out[50], 0.01f * AudioSource::kOneShotVoices, 1e-5f);
}

TEST_F(LoopbackTest, LoopingRepeatsUntilStopped) {
  const AudioClip clip = Constant("loop", 480, 0.5f);
  AudioSource& source = system->CreateSource();
  source.SetClip(&clip);
  source.SetLoop(true);
  source.Play();
  const auto out = Render(4800);
  EXPECT_EQ(SoundingLength(out), 4800u);
  // SoundingLength only finds the last audible sample and would miss a gap at the joins. Steps of
  // 97 do not divide the loop's 480 samples, so the checks land on different places in the loop
  // from one pass to the next.
  for (size_t i = 0; i < out.size(); i += 97) ASSERT_NEAR(out[i], 0.5f, 1e-5f) << "at " << i;
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  Render(kFrameFrames);  // the glide out
  EXPECT_EQ(SoundingLength(Render(1000)), 0u) << "the loop went on after Stop";
}

// Two sources, one looping and one with a one-shot, share a mixer. Its volume has to reach voices
// that are already playing, not just those started afterwards.
TEST_F(LoopbackTest, MixerVolumeSilencesPlayingSoundsAndLoopsWithinTheFrame) {
  const AudioClip loopClip = Constant("loop", 480, 0.5f);
  const AudioClip shot = Constant("shot", 48000, 0.25f);
  AudioMixer& mixer = system->CreateMixer("Master");
  AudioSource& fire = system->CreateSource();
  AudioSource& main = system->CreateSource();
  fire.SetOutput(&mixer);
  main.SetOutput(&mixer);
  fire.SetClip(&loopClip);
  fire.SetLoop(true);
  fire.Play();
  main.PlayOneShot(shot);
  EXPECT_NEAR(Render(kFrameFrames)[400], 0.75f, 1e-5f);

  // The device glides a gain change across the next block it mixes, so the
  // mute is a click-free fade that ends with that frame; after it, nothing.
  ASSERT_TRUE(mixer.SetFloat("vol", -80.0f));
  auto out = Render(kFrameFrames);
  EXPECT_LT(std::fabs(out[799]), 0.005f) << "still sounding at the end of the muted frame";
  // Falling all the way down, without a step up, is what makes the mute a fade.
  for (size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1] + 1e-6f) << "at " << i;
  EXPECT_EQ(Peak(Render(kFrameFrames)), 0.0f) << "the frame after the mute must be silent";
  EXPECT_TRUE(fire.isPlaying()) << "a mute silences the loop, it does not stop it";

  // 0 dB is a gain of 1. The loop and the 48000-frame shot ran on unheard through the mute, so
  // both are there to return to 0.5 + 0.25 = 0.75.
  ASSERT_TRUE(mixer.SetFloat("vol", 0.0f));
  out = Render(kFrameFrames);
  // The way back up is a glide as well, so the full level is only nearly reached at the end of
  // this frame and holds from the first sample of the next.
  EXPECT_NEAR(out[799], 0.75f, 0.005f);
  out = Render(kFrameFrames);
  EXPECT_NEAR(out[0], 0.75f, 1e-5f);
  EXPECT_NEAR(out[799], 0.75f, 1e-5f);
}

// The gain is 10^(dB / 20), so -20 dB gives 0.1 and 6.0206 dB gives 2. From -80 dB down it is
// exactly 0 instead of the 0.0001 the formula would give, which is what makes a mute complete.
TEST(AudioMixer, VolumeParameterInDecibels) {
  AudioMixer mixer("Master");
  struct Case {
    float decibels, gain;
  };
  for (Case c : {Case{0.0f, 1.0f}, Case{-6.0206f, 0.5f}, Case{-20.0f, 0.1f}, Case{-79.9f, 1.0116e-4f},
                 Case{-80.0f, 0.0f}, Case{-120.0f, 0.0f}, Case{6.0206f, 2.0f}}) {
    ASSERT_TRUE(mixer.SetFloat("vol", c.decibels));
    // The tolerance follows the expected gain, one part in a thousand. For an expected 0 it
    // shrinks to 1e-9, so a leftover gain of 0.0001 at -80 dB would fail.
    EXPECT_NEAR(mixer.gain(), c.gain, c.gain * 1e-3f + 1e-9f) << c.decibels << " dB";
  }
  // NaN is neither above nor below the -80 dB limit; it has to end as silence and not as a NaN in
  // the samples.
  EXPECT_EQ(AudioMixer::DecibelsToGain(std::nanf("")), 0.0f);

  float value = 1.0f;
  EXPECT_TRUE(mixer.GetFloat("vol", value));
  // The parameter gives back the decibels of the last case above, as they were set, not the gain
  // made from them.
  EXPECT_EQ(value, 6.0206f);
  EXPECT_FALSE(mixer.SetFloat("volume", -80.0f)) << "only exposed parameters can be set";
  EXPECT_FALSE(mixer.GetFloat("volume", value));
  // The refused SetFloat must leave the gain where the last case put it, at 2.
  EXPECT_NEAR(mixer.gain(), 2.0f, 1e-3f);
  mixer.ExposeParameter("lowpass", 5000.0f);
  EXPECT_TRUE(mixer.GetFloat("lowpass", value));
  EXPECT_EQ(value, 5000.0f);
}

// One frame is 800 samples at 48000 Hz and 735 at 44100 Hz, but 1/60 has no exact binary value. An
// error rounded away in each call could add up, so 600 calls are summed and must give ten seconds
// to the sample.
TEST_F(LoopbackTest, RenderFrameKeepsSixtyFramesToTheSecond) {
  for (int rate : {48000, 44100}) {
    std::string error;
    auto loopback = AudioSystem::OpenLoopback(rate, &error);
    ASSERT_NE(loopback, nullptr) << error;
    size_t total = 0;
    for (int f = 0; f < 600; ++f) total += loopback->RenderFrame(1.0 / 60.0);
    EXPECT_EQ(total, static_cast<size_t>(rate) * 10) << rate << " Hz";
  }
}

// --- The WAV that --audio-out writes --------------------------------------------

uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  // The top byte is widened to unsigned first: bytes promote to int, and shifting one of 0x80 or
  // more by 24 would run into the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(LoopbackWav, RecordsTheMixAsSixteenBitStereo) {
  const std::string path = std::string(GYREL_BINARY_DIR) + "/audio_test_record.wav";
  std::string error;
  auto system = AudioSystem::OpenLoopbackToWav(path, 48000, &error);
  ASSERT_NE(system, nullptr) << error;
  const AudioClip clip = Constant("c", 1200, 0.5f);
  AudioSource& source = system->CreateSource();
  source.SetClip(&clip);
  source.Play();
  for (int f = 0; f < 3; ++f) system->RenderFrame(1.0 / 60.0);
  // Finishing comes before the file is read, since the sizes in the header depend on how much was
  // rendered.
  ASSERT_TRUE(system->FinishWav(&error)) << error;

  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Three frames of 800 samples, at 4 bytes for a stereo pair of 16-bit samples: 9600 bytes after
  // a 44-byte header.
  const uint32_t dataBytes = 3 * 800 * 4;
  ASSERT_EQ(bytes.size(), 44u + dataBytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out the tag and the size field themselves, 8 bytes, so it is 44 - 8 = 36
  // plus the data.
  EXPECT_EQ(Le32(bytes, 4), 36u + dataBytes);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le16(bytes, 20), 1u);       // PCM
  EXPECT_EQ(Le16(bytes, 22), 2u);       // stereo
  EXPECT_EQ(Le32(bytes, 24), 48000u);
  EXPECT_EQ(Le32(bytes, 28), 48000u * 4);
  EXPECT_EQ(Le16(bytes, 32), 4u);
  EXPECT_EQ(Le16(bytes, 34), 16u);
  EXPECT_EQ(Le32(bytes, 40), dataBytes);
  auto sampleAt = [&](size_t frame, int channel) {
    return static_cast<int16_t>(Le16(bytes, 44 + frame * 4 + channel * 2));
  };
  // 0.5 x 32767 = 16383.5, rounded to 16384. The mono clip's last frame, 1199, is read from the
  // right channel to show that it reaches both sides.
  EXPECT_EQ(sampleAt(0, 0), 16384);
  EXPECT_EQ(sampleAt(1199, 1), 16384);
  EXPECT_EQ(sampleAt(1200, 0), 0);
  std::remove(path.c_str());
}

TEST(LoopbackWav, ClipsLoudSamplesAndReportsAnUnwritablePath) {
  const std::string path = std::string(GYREL_BINARY_DIR) + "/audio_test_clip.wav";
  engine::WavWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, 48000, 1, &error)) << error;
  const float samples[] = {2.0f, -2.0f, 0.25f};
  ASSERT_TRUE(writer.Write(samples, 3));
  ASSERT_TRUE(writer.Close(&error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 50u);
  EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 44)), 32767);
  // Both ends clip to the same magnitude, so the lowest 16-bit value, -32768, is not used. The
  // third sample is 0.25 x 32767 = 8191.75, rounded to 8192.
  EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 46)), -32767);
  EXPECT_EQ(static_cast<int16_t>(Le16(bytes, 48)), 8192);
  std::remove(path.c_str());

  EXPECT_EQ(AudioSystem::OpenLoopbackToWav("/nonexistent-dir/run.wav", 48000, &error), nullptr);
  EXPECT_NE(error.find("/nonexistent-dir/run.wav"), std::string::npos) << error;
}

// --- Without a device -------------------------------------------------------------

class CountingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int warnings = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Counts the warning level alone; information and errors pass uncounted. The base class holds
    // its mutex around this call.
    if (msg.level == spdlog::level::warn) ++warnings;
  }
  void flush_() override {}
};

TEST(NullAudio, NoDeviceRunsSilentlyAfterOneWarning) {
  auto sink = std::make_shared<CountingSink>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));

  // A device that does not exist still yields a working system, so the game can go on making
  // sources and mixers without checking for one.
  auto system = AudioSystem::OpenDefault("no-such-audio-device");
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->silent());
  const AudioClip clip = Constant("c", 4800, 0.5f);
  AudioMixer& mixer = system->CreateMixer("Master");
  AudioSource& source = system->CreateSource();
  source.SetOutput(&mixer);
  source.SetClip(&clip);
  source.SetPitch(1.3f);
  source.SetVolume(0.4f);
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(clip);
  EXPECT_TRUE(mixer.SetFloat("vol", -80.0f));
  // Even a looping source reports that it is not playing when there is no device, while the
  // settings read back below are kept.
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.clip(), &clip);
  EXPECT_FLOAT_EQ(source.pitch(), 1.3f);
  EXPECT_FLOAT_EQ(source.volume(), 0.4f);
  EXPECT_EQ(system->RenderFrame(1.0 / 60.0), 0u);
  // Filled with ones so that the zero peak proves Render wrote silence over the buffer and did not
  // just leave it alone.
  std::vector<float> out(20, 1.0f);
  system->Render(out.data(), 10);
  EXPECT_EQ(Peak(out), 0.0f);
  system->DestroySource(source);
  // Torn down while the counting logger is still in place, so a warning from the shutdown would be
  // counted too.
  system.reset();

  spdlog::set_default_logger(previous);
  EXPECT_EQ(sink->warnings, 1);
}

TEST(NullAudio, SilentByChoiceLogsNothing) {
  auto sink = std::make_shared<CountingSink>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));
  auto system = AudioSystem::CreateSilent();
  system->CreateSource().Play();
  system.reset();
  spdlog::set_default_logger(previous);
  EXPECT_EQ(sink->warnings, 0);
}

// A device opened later (the browser opens it after the first frame) gives
// the sources made before it their voices: they play on it.
TEST(DeferredAudio, SourcesMadeBeforeTheDeviceOpensPlayOnIt) {
  // OpenAL Soft's null output mixes into nothing, on any machine.
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto system = AudioSystem::OpenDeferred();
  EXPECT_TRUE(system->silent());
  EXPECT_TRUE(system->deviceDeferred());
  const AudioClip clip = Constant("c", 48000, 0.5f);
  system->RegisterClip(clip);
  AudioMixer& mixer = system->CreateMixer("Master");
  AudioSource& source = system->CreateSource();
  source.SetOutput(&mixer);
  source.SetClip(&clip);
  source.SetLoop(true);
  source.SetPitch(0.5f);
  source.Play();
  EXPECT_FALSE(source.isPlaying()) << "nothing plays before the device opens";

  // True says that this call made the attempt, not that a device is there: the test with an
  // unknown device name gets true as well and stays silent.
  EXPECT_TRUE(system->OpenDeferredDevice());
  EXPECT_FALSE(system->OpenDeferredDevice()) << "the device opens once";
  if (system->silent()) GTEST_SKIP() << "no OpenAL output here, not even the null one";
  // The Play from before the opening is not caught up on, so the source is started again here. Its
  // pitch and loop, set before there was a device, must still hold.
  source.Play();
  EXPECT_TRUE(source.isPlaying()) << "the source made before the device has no voice on it";
  EXPECT_FLOAT_EQ(source.pitch(), 0.5f);
  EXPECT_TRUE(source.loop());
  system->DestroySource(source);
}

TEST(DeferredAudio, ADeviceThatCannotOpenLeavesTheGameSilentAfterOneWarning) {
  auto sink = std::make_shared<CountingSink>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));
  auto system = AudioSystem::OpenDeferred("no-such-audio-device");
  AudioSource& source = system->CreateSource();
  // Deferring puts off the warning along with the device: it comes with the attempt to open, and
  // only once.
  EXPECT_EQ(sink->warnings, 0) << "nothing is opened yet";
  EXPECT_TRUE(system->OpenDeferredDevice());
  EXPECT_TRUE(system->silent());
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  system.reset();
  spdlog::set_default_logger(previous);
  EXPECT_EQ(sink->warnings, 1);
}

}  // namespace
