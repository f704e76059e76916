// Paints the game's icon: the tower seen from above and to the side, three
// tiers around the pole, one with a gap and an obstacle piece, and the white
// ball on the top tier. Run at build time for each icon size, so the icon is
// drawn by our own code and stays sharp at every size.
//
//   gyrel-icon SIZE OUT.png

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

struct Colour {
  float r, g, b, a;
};

constexpr Colour kSkyTop{0.17f, 0.23f, 0.34f, 1};
constexpr Colour kSkyBottom{0.09f, 0.12f, 0.19f, 1};
constexpr Colour kPole{0.07f, 0.10f, 0.16f, 1};
constexpr Colour kWall{0.30f, 0.45f, 0.68f, 1};
constexpr Colour kWallSide{0.18f, 0.28f, 0.45f, 1};
constexpr Colour kObstacle{0.91f, 0.27f, 0.33f, 1};
constexpr Colour kObstacleSide{0.60f, 0.14f, 0.20f, 1};
constexpr Colour kBall{0.97f, 0.97f, 0.99f, 1};
constexpr Colour kBallShade{0.70f, 0.74f, 0.82f, 1};
constexpr float kPi = 3.14159265f;

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// Paints `top` over `under` (straight alpha).
Colour Over(Colour under, Colour top) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  const auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

/// One tier seen at a slant: an ellipse (its top face) over a darker band
/// (its side). `gapFrom`..`gapTo` is the missing piece and
/// `obstacleFrom`..`obstacleTo` the obstacle, as angles in degrees around the
/// ring (0 points right, 90 towards the viewer).
struct Tier {
  float cx, cy, rx, thickness;
  float gapFrom, gapTo, obstacleFrom, obstacleTo;
};

constexpr float kSlant = 0.36f;  // ry / rx: how far the camera looks down
constexpr float kPoleHalfWidth = 0.055f;

bool InArc(float degrees, float from, float to) { return degrees >= from && degrees < to; }

/// The colour of `tier` at (x, y), or nothing (alpha 0).
Colour PaintTier(const Tier& t, float x, float y) {
  const float ry = t.rx * kSlant;
  const auto inside = [&](float oy, float& angle) {
    const float dx = (x - t.cx) / t.rx, dy = (y - t.cy - oy) / ry;
    angle = std::atan2(dy, dx) * 180 / kPi;
    if (angle < 0) angle += 360;
    return dx * dx + dy * dy <= 1;
  };
  float angle = 0;
  // The pole passes through the hole in the middle of the tier.
  if (inside(0, angle)) {
    const float dx = (x - t.cx) / kPoleHalfWidth, dy = (y - t.cy) / (kPoleHalfWidth * kSlant);
    if (dx * dx + dy * dy <= 1) return kPole;
    if (InArc(angle, t.gapFrom, t.gapTo)) return {0, 0, 0, 0};
    return InArc(angle, t.obstacleFrom, t.obstacleTo) ? kObstacle : kWall;
  }
  // The side band shows only on the near half (below the top face).
  for (float oy = 0; oy <= t.thickness; oy += t.thickness / 8) {
    if (inside(oy, angle) && angle <= 180) {
      if (InArc(angle, t.gapFrom, t.gapTo)) return {0, 0, 0, 0};
      return InArc(angle, t.obstacleFrom, t.obstacleTo) ? kObstacleSide : kWallSide;
    }
  }
  return {0, 0, 0, 0};
}

/// The icon's colour at (x, y), both 0..1 from the top left.
Colour Paint(float x, float y) {
  // A rounded square with a sky gradient; outside it the icon is clear.
  constexpr float kCorner = 0.19f, kMargin = 0.03f;
  const float qx = std::max(std::abs(x - 0.5f) - (0.5f - kMargin - kCorner), 0.0f);
  const float qy = std::max(std::abs(y - 0.5f) - (0.5f - kMargin - kCorner), 0.0f);
  if (qx * qx + qy * qy > kCorner * kCorner) return {0, 0, 0, 0};
  Colour c = Mix(kSkyTop, kSkyBottom, y);

  // The lowest tier first, so that the higher ones cover it.
  const Tier tiers[] = {
      {0.5f, 0.83f, 0.27f, 0.05f, 200, 250, 330, 360},
      {0.5f, 0.64f, 0.32f, 0.055f, 20, 70, 120, 150},
      {0.5f, 0.44f, 0.37f, 0.06f, 300, 345, 60, 85},
  };
  for (size_t i = 0; i < std::size(tiers); ++i) {
    const Tier& t = tiers[i];
    // The pole between this tier and the one below rises over the far half
    // of the lower tier; this tier then covers its own middle.
    const float below = i == 0 ? 1.0f : tiers[i - 1].cy;
    if (std::abs(x - t.cx) <= kPoleHalfWidth && y >= t.cy && y <= below) c = Over(c, kPole);
    const Colour face = PaintTier(t, x, y);
    if (face.a > 0) c = Over(c, face);
  }
  // The pole stands a little above the top tier.
  if (std::abs(x - 0.5f) <= kPoleHalfWidth && y >= 0.30f && y <= 0.44f) c = Over(c, kPole);

  // The ball rests on the top tier, left of the pole, with its shadow.
  constexpr float kBallX = 0.33f, kBallY = 0.365f, kBallR = 0.085f;
  {
    const float dx = (x - kBallX) / (kBallR * 1.1f), dy = (y - kBallY - kBallR * 0.8f) / (kBallR * 0.4f);
    if (dx * dx + dy * dy <= 1) c = Over(c, {0, 0, 0, 0.35f});
  }
  const float bx = x - kBallX, by = y - kBallY;
  if (bx * bx + by * by <= kBallR * kBallR) {
    // Lit from the top left: lighter there, shaded towards the bottom right.
    const float lx = (bx + kBallR * 0.35f) / kBallR, ly = (by + kBallR * 0.35f) / kBallR;
    c = Mix(kBall, kBallShade, std::clamp(std::sqrt(lx * lx + ly * ly) / 1.6f, 0.0f, 1.0f));
  }
  return c;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  if (argc == 3) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), size);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: gyrel-icon SIZE OUT.png (SIZE 16 to 1024)\n");
    return 2;
  }
  // Each pixel averages 4 x 4 samples, so the edges are smooth.
  constexpr int kSamples = 4;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Colour c = Paint((px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      constexpr float kCount = kSamples * kSamples;
      out[0] = ToByte(a > 0 ? r / a : 0), out[1] = ToByte(a > 0 ? g / a : 0), out[2] = ToByte(a > 0 ? b / a : 0);
      out[3] = ToByte(a / kCount);
    }
  }
  errno = 0;
  if (!stbi_write_png(argv[2], size, size, 4, rgba.data(), size * 4)) {
    std::fprintf(stderr, "gyrel-icon: cannot write %s: %s\n", argv[2], errno ? std::strerror(errno) : "PNG error");
    return 1;
  }
  return 0;
}
