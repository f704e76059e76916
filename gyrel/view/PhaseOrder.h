#pragma once
// The order of the game's components within each phase and among first-frame
// steps (lower first). Kept in one place so the frame reads top to bottom:
// the game controller reads input and loads the progress before the UI reads
// the settings; the time-scale controller smooths after the controller's
// requests; the camera follows after everything has moved.

namespace gyrel::order {

inline constexpr int kGameRoot = -1000;
// The ad screen moves the ad network's clock before the game asks it whether ads are ready.
inline constexpr int kAds = -500;
inline constexpr int kGameController = -100;
inline constexpr int kBall = -50;
inline constexpr int kTimeSlow = -10;
inline constexpr int kUI = 0;
// The far tower's moving blocks are put to sleep or woken just before the pieces step.
inline constexpr int kFarBlocks = 9;
inline constexpr int kPieces = 10;
inline constexpr int kEffects = 20;
inline constexpr int kAudio = 30;
inline constexpr int kCamera = 100;
inline constexpr int kDiagnostics = 200;

}  // namespace gyrel::order
