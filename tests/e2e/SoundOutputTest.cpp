// The game's mixed sound rendered to a WAV file: bounces can be heard where
// the trace has them, nothing is heard with the sound switched off, loud
// moments stay below full scale while quiet sounds keep their level; and the
// fire loop in play, through a mute and back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "../play/PlaySupport.h"
#include "Support.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/sounds/SoundBank.h"
#include "gyrel/view/game/AudioControl.h"
#include "gyrel/view/game/ProgressStore.h"

using gyrel::test::TempDir;

namespace {

struct Wav {
  int rate = 0, channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

Wav ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  Wav w;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return w;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (!std::memcmp(bytes.data() + at, "fmt ", 4)) {
      uint16_t ch;
      uint32_t rate;
      std::memcpy(&ch, bytes.data() + at + 10, 2);
      std::memcpy(&rate, bytes.data() + at + 12, 4);
      w.channels = ch;
      w.rate = static_cast<int>(rate);
    } else if (!std::memcmp(bytes.data() + at, "data", 4)) {
      w.samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(w.samples.data(), bytes.data() + at + 8, w.samples.size() * 2);
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

double Rms(const Wav& w, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate) * static_cast<size_t>(w.channels);
  const size_t b = std::min(w.samples.size(), static_cast<size_t>(to * w.rate) * static_cast<size_t>(w.channels));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(w.samples[i]) * w.samples[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) / 32768.0 : 0;
}

/// The loudest sample between two times, as a fraction of full scale.
double Peak(const Wav& w, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate) * static_cast<size_t>(w.channels);
  const size_t b = std::min(w.samples.size(), static_cast<size_t>(to * w.rate) * static_cast<size_t>(w.channels));
  int peak = 0;
  for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
  return peak / 32768.0;
}

std::vector<long> EventFrames(const std::string& trace, const std::string& name) {
  std::ifstream in(trace);
  std::vector<long> frames;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == name) frames.push_back(j["frame"]);
  }
  return frames;
}

std::vector<long> BounceFrames(const std::string& trace) { return EventFrames(trace, "bounce"); }

int RunGyrel(const std::string& args) {
  const int status = std::system((std::string(GYREL_EXE) + " " + args + " > /dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SoundOutput, BouncesAreHeardWhereTheTraceHasThemAndSoundOffIsSilent) {
  TempDir dir;
  // Press once (ending the start's slow motion) and hold still: the ball
  // bounces on the start tier again and again.
  const std::string input = dir.path() + "/hold.txt";
  std::ofstream(input) << "2 press 270 480\n";
  const std::string wav = dir.path() + "/on.wav", trace = dir.path() + "/on.jsonl";
  ASSERT_EQ(RunGyrel("--headless --frames 420 --seed 1 --input " + input + " --audio-out " + wav + " --trace " + trace +
                " --save-dir " + dir.path() + "/on"),
            0);
  const Wav on = ReadWav(wav);
  ASSERT_EQ(on.rate, 48000);
  ASSERT_EQ(on.channels, 2);
  EXPECT_NEAR(static_cast<double>(on.samples.size()) / (2.0 * 48000), 420 / 60.0, 0.02) << "the sound lines up with the frames";
  const auto bounces = BounceFrames(trace);
  ASSERT_GE(bounces.size(), 3u);
  for (long f : bounces) {
    const double t = static_cast<double>(f) / 60.0;
    const double before = Rms(on, t - 0.2, t - 0.05);
    const double after = Rms(on, t, t + 0.12);
    EXPECT_GT(after, 0.01) << "a bounce at frame " << f << " is heard";
    EXPECT_GT(after, 4 * before) << "frame " << f;
  }

  // The same run with the sound switched off in the save file renders silence.
  const std::string offDir = dir.path() + "/off";
  std::filesystem::create_directories(offDir);
  engine::PosixFileSystem fs;
  gyrel::GyrelProgress p;
  p.soundOn = false;
  ASSERT_TRUE(gyrel::ProgressStore(fs, offDir).Save(p));
  const std::string quiet = dir.path() + "/off.wav";
  ASSERT_EQ(RunGyrel("--headless --frames 420 --seed 1 --input " + input + " --audio-out " + quiet + " --trace " +
                dir.path() + "/off.jsonl --save-dir " + offDir),
            0);
  const Wav off = ReadWav(quiet);
  ASSERT_EQ(off.samples.size(), on.samples.size());
  EXPECT_GE(BounceFrames(dir.path() + "/off.jsonl").size(), 3u);
  int peak = 0;
  for (int16_t s : off.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_EQ(peak, 0);
}

TEST(SoundOutput, LoudMomentsStayBelowFullScaleAndQuietSoundsKeepTheirLevel) {
  TempDir dir;
  // A played run: sound barriers, blasts, boosts and a level end, with the
  // fire loop under them.
  const std::string wav = dir.path() + "/run.wav", trace = dir.path() + "/run.jsonl";
  ASSERT_EQ(RunGyrel("--headless --autoplay --seed 1 --frames 3000 --audio-out " + wav + " --trace " + trace +
                " --save-dir " + dir.path() + "/run"),
            0);
  const Wav run = ReadWav(wav);
  ASSERT_EQ(run.samples.size(), 3000u * 800 * 2);
  ASSERT_FALSE(EventFrames(trace, "sound_barrier").empty());
  ASSERT_FALSE(EventFrames(trace, "blast").empty());
  size_t clipped = 0;
  for (int16_t s : run.samples) clipped += std::abs(static_cast<int>(s)) >= 32735 ? 1 : 0;  // 0.999 of full scale
  EXPECT_EQ(clipped, 0u) << "of " << run.samples.size() << " samples";
  EXPECT_GT(Peak(run, 0, 50), 0.9) << "the loud moments are still loud";

  // Bounces on their own, as in the first seconds of a run: each one peaks at
  // its own level, half the clip's, as it did before any limiting.
  const std::string input = dir.path() + "/hold.txt";
  std::ofstream(input) << "2 press 270 480\n";
  const std::string hold = dir.path() + "/hold.wav", holdTrace = dir.path() + "/hold.jsonl";
  ASSERT_EQ(RunGyrel("--headless --frames 420 --seed 1 --input " + input + " --audio-out " + hold + " --trace " +
                holdTrace + " --save-dir " + dir.path() + "/hold"),
            0);
  const Wav bounces = ReadWav(hold);
  gyrel::SoundBank bank;
  float clipPeak = 0;
  for (float v : bank.Get("bounceClip").samples()) clipPeak = std::max(clipPeak, std::fabs(v));
  const auto frames = BounceFrames(holdTrace);
  ASSERT_GE(frames.size(), 3u);
  for (long f : frames) {
    // Frame f's sound is the file's (f - 1)th sixtieth of a second.
    const double t = static_cast<double>(f - 1) / 60.0;
    EXPECT_NEAR(Peak(bounces, t, t + 0.12), 0.5 * clipPeak, 0.01) << "the bounce at frame " << f;
  }
}

TEST(SoundOutput, SuperSpeedEndingWhileMutedLeavesNoFireLoopBehind) {
  using namespace gyrel::play;
  // Three openings bring super speed; the wall under them ends it.
  Game game(TowerGame(6));
  game.Start();
  Arrange(game, {Under::Gap, Under::Gap, Under::Gap, Under::Wall, Under::Wall});
  auto& audio = game.Get<gyrel::AudioControl>();
  engine::AudioSource& fire = audio.fireLoopSource->source();
  ASSERT_FALSE(game.RunUntil("sound_barrier", 600).is_null());
  ASSERT_TRUE(audio.fireLoopOn);
  ASSERT_FLOAT_EQ(fire.volume(), gyrel::AudioControl::kFireLoopVolume);

  // The player pauses, switches the sound off and plays on.
  game.controller().Pause();
  game.ui().ToggleSound();
  game.controller().ResumeGame();
  ASSERT_FALSE(audio.soundOn);
  const size_t from = game.events.size();
  ASSERT_FALSE(game.RunUntil("bounce", 600).is_null()) << "super speed ends on the wall";
  bool ended = false;
  for (const json& e : game.Events("super_speed", from)) ended = ended || e["on"] == false;
  ASSERT_TRUE(ended);
  game.Frames(60);

  // The sound comes back on: the fire is silent from the first frame, not
  // only from the next bounce that turns it down, and stays so.
  game.controller().Pause();
  game.ui().ToggleSound();
  game.controller().ResumeGame();
  float vol = -1;
  ASSERT_TRUE(audio.mixer->GetFloat("vol", vol));
  ASSERT_EQ(vol, 0.0f);
  game.Frame();
  EXPECT_FALSE(audio.fireLoopOn);
  EXPECT_EQ(fire.volume(), 0.0f);
  game.Frames(60);
  EXPECT_EQ(fire.volume(), 0.0f);
}
