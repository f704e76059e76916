// Haptics: every request is recorded in the trace, and a connected pad
// rumbles a pulse for it; with no pad the request is still recorded.

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Trace.h"
#include "engine/input/Rumble.h"
#include "sdk/haptics/Haptics.h"

using sdk::Haptics;
using sdk::HapticType;

namespace {

// Checks haptic requests at two ends: the trace sink collects the kind of each "haptic" event, and
// FakePad stands in for the motor and keeps the pulses it was asked to play. Both hang on
// process-wide state, Trace::Get() and the installed Rumble motor, so TearDown has to clear both.
// Otherwise the sink would go on pointing at a dead fixture and the motor at a pad local to a
// finished test.
struct Pulse {
  float low, high;
  int ms;
};

class FakePad final : public engine::RumbleMotor {
 public:
  bool connected = true;
  std::vector<Pulse> played;
  bool Rumble(float low, float high, int ms) override {
    // A refused pulse is not recorded, so an empty list proves that nothing was played.
    if (!connected) return false;
    played.push_back({low, high, ms});
    return true;
  }
};

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Trace::Get().SetSink([this](const nlohmann::json& e) {
      // Other events reach the same sink and are skipped; a missing key reads as an empty string.
      if (e.value("event", "") == "haptic") kinds.push_back(e.value("kind", ""));
    });
  }
  void TearDown() override {
    engine::Trace::Get().SetSink({});
    engine::Rumble::Install(nullptr);
  }
  std::vector<std::string> kinds;
};

TEST_F(HapticsTest, EveryKindRumblesItsOwnPulseOnAPadAndIsTraced) {
  FakePad pad;
  engine::Rumble::Install(&pad);
  const HapticType all[] = {HapticType::LightImpact, HapticType::MediumImpact, HapticType::HeavyImpact,
                            HapticType::Warning};
  for (HapticType k : all) Haptics::Play(k, false);
  Haptics::Vibrate();

  EXPECT_EQ(kinds, (std::vector<std::string>{"LightImpact", "MediumImpact", "HeavyImpact", "Warning", "Vibrate"}));
  ASSERT_EQ(pad.played.size(), 5u);
  // Only the first four pulses come from a HapticType and can be looked up with PulseOf; the fifth
  // is Vibrate's.
  for (size_t i = 0; i < 4; ++i) {
    const sdk::RumblePulse want = Haptics::PulseOf(all[i]);
    EXPECT_EQ(pad.played[i].low, want.low) << i;
    EXPECT_EQ(pad.played[i].high, want.high) << i;
    EXPECT_EQ(pad.played[i].ms, want.milliseconds) << i;
    EXPECT_GT(want.milliseconds, 0);
  }
  // Harder kinds rumble harder and longer; the death's plain vibration most.
  const auto strength = [](const Pulse& p) { return (p.low + p.high) * static_cast<float>(p.ms); };
  // Warning, at index 3, is not ranked against the impacts, only against the plain vibration.
  EXPECT_LT(strength(pad.played[0]), strength(pad.played[1]));
  EXPECT_LT(strength(pad.played[1]), strength(pad.played[2]));
  for (size_t i = 0; i < 4; ++i) EXPECT_LT(strength(pad.played[i]), strength(pad.played[4]));
}

TEST_F(HapticsTest, WithoutAPadTheRequestIsStillTraced) {
  // No motor is installed yet, whereas the Vibrate below meets one that refuses; both cases must
  // leave a trace.
  Haptics::Play(HapticType::HeavyImpact, false);
  FakePad unplugged;
  unplugged.connected = false;
  engine::Rumble::Install(&unplugged);
  Haptics::Vibrate();
  // Calling the motor layer directly reports the refusal and adds no kind to the list below, so
  // the tracing belongs to Haptics.
  EXPECT_FALSE(engine::Rumble::Play(1, 1, 10));
  EXPECT_EQ(kinds, (std::vector<std::string>{"HeavyImpact", "Vibrate"}));
  EXPECT_TRUE(unplugged.played.empty());
}

}  // namespace
