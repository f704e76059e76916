// The game's mixed sound rendered to a WAV file: bounces can be heard where
// the trace has them, and nothing is heard with the sound switched off.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "Support.h"
#include "engine/io/PosixFileSystem.h"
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

std::vector<long> BounceFrames(const std::string& trace) {
  std::ifstream in(trace);
  std::vector<long> frames;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["event"] == "bounce") frames.push_back(j["frame"]);
  }
  return frames;
}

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
