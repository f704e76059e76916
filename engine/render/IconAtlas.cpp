#include "engine/render/IconAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// --- Distance functions -------------------------------------------------------------
// Cell coordinates run from −1 to 1, x right and y up; a distance below 0
// lies inside the shape.

using P = Vector2;
constexpr float kPi = 3.14159265f;

float Circle(P p, P c, float r) { return glm::length(p - c) - r; }

float Box(P p, P c, P half, float round = 0) {
  const P q = glm::abs(p - c) - half + P(round);
  return glm::length(glm::max(q, P(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

float Capsule(P p, P a, P b, float r) {
  const P pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float Triangle(P p, P a, P b, P c) {
  // Exact distance to a triangle (either winding).
  const P e0 = b - a, e1 = c - b, e2 = a - c;
  const P v0 = p - a, v1 = p - b, v2 = p - c;
  const P pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
  const P pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
  const P pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
  const float s = e0.x * e2.y - e0.y * e2.x > 0 ? 1.0f : -1.0f;
  const P d0(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x));
  const P d1(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x));
  const P d2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x));
  const P d = glm::min(glm::min(d0, d1), d2);
  return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}

float Ring(P p, P c, float r, float thickness) { return std::abs(glm::length(p - c) - r) - thickness * 0.5f; }

// A ring between two angles (degrees, counter-clockwise from +x), round ends.
float Arc(P p, P c, float r, float thickness, float fromDeg, float toDeg) {
  const P q = p - c;
  float a = std::atan2(q.y, q.x) * 180.0f / kPi;
  while (a < fromDeg) a += 360;
  if (a <= toDeg) return Ring(p, c, r, thickness);
  const auto end = [&](float deg) {
    const float t = deg * kPi / 180.0f;
    return c + P(std::cos(t), std::sin(t)) * r;
  };
  return std::min(glm::length(p - end(fromDeg)), glm::length(p - end(toDeg))) - thickness * 0.5f;
}

// --- Painting into one cell --------------------------------------------------------

// std::lround of a value that is never negative (a channel times 255), as
// the atlas is painted while the page starts: the library's call per channel
// and pixel was a tenth of the painting there. A float's whole part is exact
// and so is what is left of it, so the result is lround's, halves up.
uint8_t RoundChannel(float v) {
  const int whole = static_cast<int>(v);
  return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

class Painter {
 public:
  Painter(std::vector<uint8_t>& pixels, const Icon& cell) : _pixels(pixels), _cell(cell) {}

  // (Shapes and colours are taken as they come, not as std::function: the
  // atlas is painted while the page starts, a call through one per pixel.)

  /// Paints `shape` (a distance to its edge, float(P)) in one colour over what is there.
  template <class Shape>
  void Fill(const Shape& shape, const Color& c) {
    Shade(shape, [&](P) { return c; });
  }
  /// Paints `shape` with a colour per point (Color(P)).
  template <class Shape, class Colour>
  void Shade(const Shape& shape, const Colour& colour) {
    Each([&](P p, uint8_t* px) {
      const float cover = Cover(shape(p));
      if (cover <= 0) return;
      const Color c = colour(p);
      // Premultiplied alpha: filtering between a picture and its clear
      // surround then blends towards nothing rather than towards white.
      const float a = c.a * cover;
      const auto over = [&](float src, uint8_t dst) {
        return RoundChannel(std::clamp(src * a + dst / 255.0f * (1 - a), 0.0f, 1.0f) * 255);
      };
      px[0] = over(c.r, px[0]);
      px[1] = over(c.g, px[1]);
      px[2] = over(c.b, px[2]);
      px[3] = over(1, px[3]);
    });
  }
  /// Cuts `shape` out of what is there (a gap, a keyhole).
  template <class Shape>
  void Cut(const Shape& shape) {
    Each([&](P p, uint8_t* px) {
      const float keep = 1 - Cover(shape(p));
      for (int i = 0; i < 4; ++i) px[i] = RoundChannel(px[i] * keep);
    });
  }
  void Clear() {
    Each([](P, uint8_t* px) { px[0] = px[1] = px[2] = px[3] = 0; });
  }

 private:
  // Coverage of a pixel by a shape whose edge is `d` away: one pixel of
  // smooth edge, so pictures stay crisp when drawn at their cell size.
  float Cover(float d) const { return std::clamp(0.5f - d / Pixel(), 0.0f, 1.0f); }
  float Pixel() const { return 2.0f / static_cast<float>(_cell.size); }

  template <class F>
  void Each(F&& f) {
    const int n = _cell.size;
    for (int row = 0; row < n; ++row) {
      for (int col = 0; col < n; ++col) {
        const P p((static_cast<float>(col) + 0.5f) * Pixel() - 1, 1 - (static_cast<float>(row) + 0.5f) * Pixel());
        uint8_t* px = &_pixels[(static_cast<size_t>(_cell.y + row) * IconAtlas::kSize + static_cast<size_t>(_cell.x + col)) * 4];
        f(p, px);
      }
    }
  }

  std::vector<uint8_t>& _pixels;
  const Icon& _cell;
};

const Color kWhite{1, 1, 1, 1};

// The speaker of the sound switches, a little left of the middle.
void Speaker(Painter& p) {
  p.Fill([](P q) { return Box(q, P(-0.42f, 0), P(0.13f, 0.17f), 0.03f); }, kWhite);
  p.Fill([](P q) { return Triangle(q, P(-0.42f, 0), P(0.02f, 0.48f), P(0.02f, -0.48f)) - 0.02f; }, kWhite);
}

// The phone of the vibration switches.
void Phone(Painter& p) {
  p.Fill([](P q) { return std::abs(Box(q, P(0), P(0.24f, 0.44f), 0.09f)) - 0.045f; }, kWhite);
  p.Fill([](P q) { return Capsule(q, P(-0.07f, -0.3f), P(0.07f, -0.3f), 0.035f); }, kWhite);
}

}  // namespace

// A recipe that paints one cell with a Painter.
template <class F>
IconAtlas::Recipe Paints(F paint) {
  return [paint](std::vector<uint8_t>& pixels, const Icon& cell) {
    Painter p(pixels, cell);
    paint(p);
  };
}

IconAtlas::IconAtlas(Painting painting)
    : _pixels(static_cast<size_t>(kSize) * kHeight * 4, 0), _painting(painting) {
  AddBuiltIns();
}

void IconAtlas::AddBuiltIns() {
  constexpr float panelHalf = 1 - 2.0f / kCell;  // one transparent pixel round the edge
  {
    // Only the middle of the cell: its clear edge keeps the white from
    // bleeding into the neighbouring picture when that one is filtered.
    _white = NewCell("white", 0);
    Painter(_pixels, _white).Fill([](P q) { return Box(q, P(0), P(0.5f)); }, kWhite);
  }
  AddCell("disc", 0, Paints([](Painter& p) {
    p.Fill([&](P q) { return Circle(q, P(0), panelHalf); }, kWhite);
  }));
  AddCell("ring", 0, Paints([](Painter& p) {
    p.Fill([](P q) { return Ring(q, P(0), 0.86f, 0.16f); }, kWhite);
  }));
  // Panels stretch: corners of radius 32 pixels stay round inside a 34-pixel border.
  AddCell("panel", 34, Paints([](Painter& p) {
    p.Fill([&](P q) { return Box(q, P(0), P(panelHalf), 0.5f); }, kWhite);
  }));
  AddCell("frame", 34, Paints([](Painter& p) {
    p.Fill([&](P q) {
      return std::abs(Box(q, P(0), P(panelHalf - 0.06f), 0.44f)) - 0.06f;
    }, kWhite);
  }));

  AddCell("pause", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      return std::min(Box(q, P(-0.22f, 0), P(0.11f, 0.42f), 0.05f), Box(q, P(0.22f, 0), P(0.11f, 0.42f), 0.05f));
    }, kWhite);
  }));
  AddCell("play", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      return Triangle(q, P(-0.3f, 0.48f), P(-0.3f, -0.48f), P(0.52f, 0)) - 0.04f;
    }, kWhite);
  }));
  AddCell("next", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      const float shaft = Capsule(q, P(-0.5f, 0), P(0.38f, 0), 0.09f);
      const float head = std::min(Capsule(q, P(0.46f, 0), P(0.1f, 0.36f), 0.09f), Capsule(q, P(0.46f, 0), P(0.1f, -0.36f), 0.09f));
      return std::min(shaft, head);
    }, kWhite);
  }));
  AddCell("sound_on", 0, Paints([](Painter& on) {
    Speaker(on);
    on.Fill([](P q) { return std::min(Arc(q, P(0.02f, 0), 0.3f, 0.09f, -45, 45), Arc(q, P(0.02f, 0), 0.56f, 0.09f, -50, 50)); }, kWhite);
  }));
  AddCell("sound_off", 0, Paints([](Painter& off) {
    Speaker(off);
    off.Fill([](P q) {
      return std::min(Capsule(q, P(0.24f, 0.2f), P(0.62f, -0.2f), 0.07f), Capsule(q, P(0.24f, -0.2f), P(0.62f, 0.2f), 0.07f));
    }, kWhite);
  }));
  AddCell("vibrate_on", 0, Paints([](Painter& on) {
    Phone(on);
    on.Fill([](P q) {
      float d = 1e9f;
      for (float side : {-1.0f, 1.0f}) {
        d = std::min(d, Capsule(q, P(side * 0.42f, -0.18f), P(side * 0.42f, 0.18f), 0.045f));
        d = std::min(d, Capsule(q, P(side * 0.6f, -0.1f), P(side * 0.6f, 0.1f), 0.045f));
      }
      return d;
    }, kWhite);
  }));
  AddCell("vibrate_off", 0, Paints([](Painter& off) {
    Phone(off);
    // A slash with a clear gap either side, so it reads over the phone.
    off.Cut([](P q) { return Capsule(q, P(-0.6f, -0.6f), P(0.6f, 0.6f), 0.15f); });
    off.Fill([](P q) { return Capsule(q, P(-0.6f, -0.6f), P(0.6f, 0.6f), 0.06f); }, kWhite);
  }));
  AddCell("balls", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      return std::min({Circle(q, P(-0.3f, -0.24f), 0.22f), Circle(q, P(0.3f, -0.24f), 0.22f), Circle(q, P(0, 0.3f), 0.22f)});
    }, kWhite);
  }));
  AddCell("lock", 0, Paints([](Painter& lock) {
    lock.Fill([](P q) {
      const float shackle = std::min({Arc(q, P(0, 0.14f), 0.25f, 0.11f, 0, 180),
                                      Capsule(q, P(-0.25f, 0.14f), P(-0.25f, -0.05f), 0.055f),
                                      Capsule(q, P(0.25f, 0.14f), P(0.25f, -0.05f), 0.055f)});
      return std::min(shackle, Box(q, P(0, -0.24f), P(0.4f, 0.29f), 0.08f));
    }, kWhite);
    lock.Cut([](P q) { return std::min(Circle(q, P(0, -0.18f), 0.08f), Box(q, P(0, -0.3f), P(0.035f, 0.1f))); });
  }));
  AddCell("privacy", 0, Paints([](Painter& info) {
    info.Fill([](P q) { return Ring(q, P(0), 0.66f, 0.11f); }, kWhite);
    info.Fill([](P q) { return std::min(Circle(q, P(0, 0.3f), 0.09f), Capsule(q, P(0, 0.06f), P(0, -0.34f), 0.075f)); }, kWhite);
  }));
  AddCell("restart", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      // Most of a circle, with an arrow head at its upper right end pointing on clockwise.
      const float ring = Arc(q, P(0), 0.44f, 0.14f, 40, 330);
      const float t = 40 * kPi / 180;
      const P at(std::cos(t) * 0.44f, std::sin(t) * 0.44f), out(std::cos(t), std::sin(t)), along(std::sin(t), -std::cos(t));
      const float head = Triangle(q, at + out * 0.22f - along * 0.04f, at - out * 0.22f - along * 0.04f, at + along * 0.26f);
      return std::min(ring, head);
    }, kWhite);
  }));
  AddCell("quit", 0, Paints([](Painter& p) {
    p.Fill([](P q) {
      return std::min(Capsule(q, P(-0.38f, -0.38f), P(0.38f, 0.38f), 0.1f), Capsule(q, P(-0.38f, 0.38f), P(0.38f, -0.38f), 0.1f));
    }, kWhite);
  }));
}

Icon& IconAtlas::NewCell(const std::string& name, int border) {
  Cell& cell = _icons[name];
  Icon& icon = cell.icon;
  icon.x = (_cells % kColumns) * kCell;
  icon.y = (_cells / kColumns) * kCell;
  icon.size = kCell;
  icon.border = border;
  cell.painted = true;
  ++_cells;
  ++_version;
  return icon;
}

void IconAtlas::AddCell(const std::string& name, int border, Recipe paint) {
  NewCell(name, border);
  Cell& cell = _icons.find(name)->second;
  cell.paint = std::move(paint);
  cell.painted = false;
  if (_painting == Painting::Now) PaintCell(cell);
}

void IconAtlas::PaintCell(Cell& cell) const {
  if (_pixels.empty()) _pixels.assign(static_cast<size_t>(kSize) * kHeight * 4, 0);
  cell.paint(_pixels, cell.icon);
  cell.painted = true;
  _fresh.push_back(&cell.icon);
  ++_version;
}

const Icon* IconAtlas::Find(std::string_view name) const {
  auto it = _icons.find(name);
  if (it == _icons.end()) return nullptr;
  if (!it->second.painted) PaintCell(it->second);
  return &it->second.icon;
}

void IconAtlas::ReleasePixels() {
  std::vector<uint8_t>().swap(_pixels);
  _released = true;
}

void IconAtlas::Restore() {
  if (!_released) return;
  // The same pictures in the same cells, each painted again from its recipe.
  _pixels.assign(static_cast<size_t>(kSize) * kHeight * 4, 0);
  _released = false;
  Painter(_pixels, _white).Fill([](P q) { return Box(q, P(0), P(0.5f)); }, kWhite);
  _fresh.push_back(&_icons.find("white")->second.icon);
  for (auto& [name, cell] : _icons) {
    if (cell.painted && cell.paint) PaintCell(cell);
  }
}

bool IconAtlas::TakeFresh(const void* taker, std::vector<const Icon*>& cells) {
  cells.swap(_fresh);
  _fresh.clear();
  const bool same = taker == _freshTaker;
  _freshTaker = taker;
  return same;
}

bool IconAtlas::AddBall(const std::string& name, const Color& ball, const Color& trail, const Color& spark) {
  if (_painting == Painting::Now) Restore();
  auto it = _icons.find(name);
  if (it == _icons.end()) {
    if (_cells >= kColumns * kRows) return false;
    NewCell(name, 0);
    it = _icons.find(name);
  }
  Cell& cell = it->second;
  const Ball recipe{ball, trail, spark};
  cell.paint = [recipe](std::vector<uint8_t>& pixels, const Icon& icon) { PaintBall(pixels, icon, recipe); };
  cell.painted = false;
  ++_version;
  if (_painting == Painting::Now) PaintCell(cell);
  return true;
}

void IconAtlas::PaintBall(std::vector<uint8_t>& pixels, const Icon& cell, const Ball& b) {
  const Color& ball = b.ball;
  const Color& trail = b.trail;
  const Color& spark = b.spark;
  Painter p(pixels, cell);
  p.Clear();
  p.Fill([](P q) { return Ring(q, P(0), 0.88f, 0.09f); }, trail);
  // A lit ball: light from the upper left, a soft rim, one bright highlight.
  constexpr float r = 0.7f;
  p.Shade([&](P q) { return Circle(q, P(0), r); }, [&](P q) {
    const P n2 = q / r;
    const float z = std::sqrt(std::max(0.0f, 1 - glm::dot(n2, n2)));
    const Vector3 n(n2.x, n2.y, z);
    const float light = std::max(0.0f, glm::dot(n, glm::normalize(Vector3(-0.45f, 0.55f, 0.7f))));
    const float shade = 0.42f + 0.58f * light;
    const float shine = std::pow(std::max(0.0f, glm::dot(n, glm::normalize(Vector3(-0.3f, 0.4f, 1.0f)))), 40.0f) * 0.75f;
    return Color{std::min(1.0f, ball.r * shade + shine), std::min(1.0f, ball.g * shade + shine),
                 std::min(1.0f, ball.b * shade + shine), 1};
  });
  p.Fill([](P q) { return Circle(q, P(0.58f, 0.58f), 0.1f); }, spark);
}

std::vector<std::string> IconAtlas::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, cell] : _icons) names.push_back(name);
  return names;
}

Color IconAtlas::PixelAt(int x, int y) const {
  const uint8_t* px = &_pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

}  // namespace engine
