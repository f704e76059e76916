// The synthesised sounds: all there by name, at the agreed level, without
// clicks at their edges, the fire loop without a seam, and each one clearly
// unlike the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "gyrel/sounds/SoundBank.h"

namespace {

using engine::AudioClip;

const char* const kOneShots[] = {"bounceClip", "gyrelCrumbleClip", "gyrelplosionClip",
                                 "wooshClip",  "soundBarrierClip", "boostClip",
                                 "deathClip",  "winClip"};

const gyrel::SoundBank& Bank() {
  static const gyrel::SoundBank bank;
  return bank;
}

std::vector<float> Samples(const AudioClip& c) { return {c.samples().begin(), c.samples().end()}; }

// Share of the clip's energy in each of eight octave-wide bands, from an
// averaged, windowed spectrum.
std::vector<double> BandProfile(const std::vector<float>& s, int rate) {
  constexpr size_t kN = 1024;
  const double edges[] = {0, 150, 300, 600, 1200, 2400, 4800, 9600, 24000};
  std::vector<double> bands(8, 0.0);
  for (size_t at = 0; at + kN <= s.size(); at += kN / 2) {
    std::vector<std::complex<double>> x(kN);
    for (size_t i = 0; i < kN; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kN);
      x[i] = s[at + i] * w;
    }
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < kN; ++i) {
      size_t bit = kN >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= kN; len <<= 1) {
      const auto step = std::polar(1.0, -2.0 * std::numbers::pi / len);
      for (size_t i = 0; i < kN; i += len) {
        std::complex<double> w(1.0);
        for (size_t k = 0; k < len / 2; ++k, w *= step) {
          const auto u = x[i + k], v = x[i + k + len / 2] * w;
          x[i + k] = u + v;
          x[i + k + len / 2] = u - v;
        }
      }
    }
    for (size_t k = 1; k < kN / 2; ++k) {
      const double hz = static_cast<double>(k) * rate / kN;
      for (int b = 0; b < 8; ++b) {
        if (hz >= edges[b] && hz < edges[b + 1]) bands[b] += std::norm(x[k]);
      }
    }
  }
  double total = 0.0;
  for (double e : bands) total += e;
  for (double& e : bands) e /= total;
  return bands;
}

TEST(SoundBank, HandsOutEverySoundByName) {
  for (const char* name : kOneShots) {
    const AudioClip* clip = Bank().Find(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(&Bank().Get(name), clip);
  }
  ASSERT_NE(Bank().Find("fireLoop"), nullptr);
  EXPECT_EQ(Bank().Find("noSuchClip"), nullptr);
  EXPECT_EQ(Bank().clips().size(), 9u);
}

// The browser's bank names its clips first and makes them one at a time
// afterwards: in the end the same clips, each where it was handed out.
TEST(SoundBank, ClipsMadeOneAtATimeMatchThoseMadeAtOnce) {
  gyrel::SoundBank later(gyrel::SoundBank::Making::OneAtATime);
  ASSERT_EQ(later.clips().size(), Bank().clips().size());
  std::vector<const AudioClip*> handedOut;
  for (const AudioClip& c : Bank().clips()) {
    const AudioClip* early = later.Find(c.name());
    ASSERT_NE(early, nullptr) << c.name() << " has no name before it is made";
    EXPECT_EQ(early->peak(), 0.0f) << c.name() << " sounds before it is made";
    handedOut.push_back(early);
  }
  size_t made = 0;
  while (later.MakeNext(nullptr)) ++made;
  EXPECT_EQ(made, Bank().clips().size());
  EXPECT_FALSE(later.MakeNext(nullptr));
  for (size_t i = 0; i < handedOut.size(); ++i) {
    const AudioClip& want = Bank().clips()[i];
    EXPECT_EQ(handedOut[i], later.Find(want.name())) << want.name() << " moved";
    EXPECT_EQ(handedOut[i]->sampleRate(), want.sampleRate()) << want.name();
    EXPECT_EQ(Samples(*handedOut[i]), Samples(want)) << want.name();
  }
}

TEST(SoundBank, EverySoundIsShortMonoAndPeaksAtMinusOneDecibel) {
  for (const AudioClip& clip : Bank().clips()) {
    SCOPED_TRACE(clip.name());
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.sampleRate(), 48000);
    EXPECT_GE(clip.lengthSeconds(), 0.15);
    EXPECT_LE(clip.lengthSeconds(), 2.0);
    float peak = 0.0f;
    for (float s : clip.samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.05);
  }
}

TEST(SoundBank, OneShotsStartAndEndOnSilenceWithoutAClick) {
  for (const char* name : kOneShots) {
    SCOPED_TRACE(name);
    const auto s = Samples(Bank().Get(name));
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
    // Faded, not cut: an attack that takes at least a millisecond (still
    // quiet after half of one), and a tail that dies out over the last one.
    for (size_t i = 0; i < 24; ++i) ASSERT_LT(std::fabs(s[i]), 0.25f) << "sample " << i;
    for (size_t i = 0; i < 48; ++i) {
      ASSERT_LT(std::fabs(s[s.size() - 1 - i]), 0.05f) << "sample " << i << " from the end";
    }
  }
}

TEST(SoundBank, FireLoopRunsOnIntoItsStartWithoutASeam) {
  const auto s = Samples(Bank().Get("fireLoop"));
  double meanStep = 0.0;
  float largestStep = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) {
    const float step = std::fabs(s[i] - s[i - 1]);
    meanStep += step;
    largestStep = std::max(largestStep, step);
  }
  meanStep /= static_cast<double>(s.size() - 1);
  const float wrap = std::fabs(s.front() - s.back());
  // Joining two unrelated points of the noise would jump by far more than
  // the sound ever moves in one sample on average.
  EXPECT_LT(wrap, 4.0 * meanStep) << "mean step " << meanStep;
  EXPECT_LE(wrap, largestStep);

  // Neither half of the loop is louder: no swell that would pulse at the seam.
  auto rms = [&](size_t from, size_t to) {
    double e = 0.0;
    for (size_t i = from; i < to; ++i) e += s[i] * s[i];
    return std::sqrt(e / static_cast<double>(to - from));
  };
  const size_t edge = 4800;  // 0.1 s at each end
  const double head = rms(0, edge), tail = rms(s.size() - edge, s.size());
  EXPECT_NEAR(head / tail, 1.0, 0.35);
}

TEST(SoundBank, EverySoundIsClearlyUnlikeTheOthers) {
  const auto& clips = Bank().clips();
  std::vector<std::vector<double>> profiles;
  for (const AudioClip& c : clips) profiles.push_back(BandProfile(Samples(c), c.sampleRate()));
  for (size_t a = 0; a < clips.size(); ++a) {
    for (size_t b = a + 1; b < clips.size(); ++b) {
      double distance = 0.0;
      for (int k = 0; k < 8; ++k) distance += std::fabs(profiles[a][k] - profiles[b][k]);
      const double lengths = std::max(clips[a].lengthSeconds(), clips[b].lengthSeconds()) /
                             std::min(clips[a].lengthSeconds(), clips[b].lengthSeconds());
      EXPECT_TRUE(distance > 0.3 || lengths > 1.25)
          << clips[a].name() << " and " << clips[b].name() << ": spectral distance " << distance
          << ", length ratio " << lengths;
    }
  }
}

TEST(SoundBank, EveryStartUpMakesTheSameSounds) {
  const gyrel::SoundBank again;
  for (size_t i = 0; i < again.clips().size(); ++i) {
    EXPECT_EQ(Samples(again.clips()[i]), Samples(Bank().clips()[i])) << again.clips()[i].name();
  }
}

}  // namespace
