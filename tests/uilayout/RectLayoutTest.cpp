// Rect transforms on windows of two shapes: a portrait phone (540 × 960, the
// authored size) and a wide desktop window (1280 × 720).
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/ScreenRect.h"

using namespace engine;

namespace {

ScreenRect& AddRect(Object& o, Vector3 amin, Vector3 amax, Vector3 omin = {}, Vector3 omax = {}) {
  ScreenRect& r = o.AddComponent<ScreenRect>();
  r.anchorMin = amin;
  r.anchorMax = amax;
  r.offsetMin = omin;
  r.offsetMax = omax;
  return r;
}

void ExpectRect(const PixelRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_NEAR(r.x0, x0, 1e-3f);
  EXPECT_NEAR(r.y0, y0, 1e-3f);
  EXPECT_NEAR(r.x1, x1, 1e-3f);
  EXPECT_NEAR(r.y1, y1, 1e-3f);
}

TEST(UiCanvas, OneUnitIsOnePixelOfThePortraitPhoneAndGrowsByTheSmallerRatio) {
  EXPECT_FLOAT_EQ(UiCanvas::ForWindow(540, 960).scale, 1);
  EXPECT_FLOAT_EQ(UiCanvas::ForWindow(1080, 1920).scale, 2);
  // Wide: the height limits, the width gains room.
  EXPECT_FLOAT_EQ(UiCanvas::ForWindow(1280, 720).scale, 0.75f);
  // Tall and narrow: the width limits.
  EXPECT_FLOAT_EQ(UiCanvas::ForWindow(540, 1400).scale, 1);
  // A window minimised to nothing lays out on one pixel, never divides by zero.
  EXPECT_GT(UiCanvas::ForWindow(0, 0).scale, 0);
}

struct LayoutCase {
  const char* name;
  Vector3 amin, amax, omin, omax;
  PixelRect portrait, wide;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnBothWindows) {
  const LayoutCase& c = GetParam();
  Scene scene;
  Object& o = scene.CreateObject("o");
  const ScreenRect& r = AddRect(o, c.amin, c.amax, c.omin, c.omax);
  const PixelRect p = r.Layout(UiCanvas::ForWindow(540, 960));
  ExpectRect(p, c.portrait.x0, c.portrait.y0, c.portrait.x1, c.portrait.y1);
  const PixelRect w = r.Layout(UiCanvas::ForWindow(1280, 720));
  ExpectRect(w, c.wide.x0, c.wide.y0, c.wide.x1, c.wide.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        // Stretched over the window: the overlay covers every window.
        LayoutCase{"Overlay", {0, 0, 0}, {1, 1, 0}, {}, {}, {0, 0, 540, 960}, {0, 0, 1280, 720}},
        // A 72-unit button 16 units in from the top-right corner stays square.
        LayoutCase{"CornerButton", {1, 1, 0}, {1, 1, 0}, {-88, -88, 0}, {-16, -16, 0},
                   {452, 872, 524, 944}, {1214, 654, 1268, 708}},
        // A 280 × 84 pill at the middle of the lower third keeps its shape.
        LayoutCase{"CentredPill", {0.5f, 0.3f, 0}, {0.5f, 0.3f, 0}, {-140, -42, 0}, {140, 42, 0},
                   {130, 246, 410, 330}, {535, 184.5f, 745, 247.5f}},
        // Anchored between two heights, fixed width: a message band.
        LayoutCase{"Band", {0.5f, 0.1f, 0}, {0.5f, 0.2f, 0}, {-250, 0, 0}, {250, 0, 0},
                   {20, 96, 520, 192}, {452.5f, 72, 827.5f, 144}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectLayout, ChildrenLieInTheirParentsRectangleAndMoveWithTheirTransform) {
  Scene scene;
  Object& panel = scene.CreateObject("panel");
  AddRect(panel, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-200, -100, 0}, {200, 100, 0});
  Object& group = scene.CreateObject("group", &panel.transform());  // no rectangle of its own
  Object& button = scene.CreateObject("button", &group.transform());
  const ScreenRect& r = AddRect(button, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-50, -50, 0}, {50, 50, 0});
  button.transform().SetLocalPosition({120, -30, 0});
  Object& icon = scene.CreateObject("icon", &button.transform());
  const ScreenRect& inner = AddRect(icon, {0, 0, 0}, {1, 1, 0}, {10, 10, 0}, {-10, -10, 0});

  EXPECT_EQ(inner.ParentRect(), &r);
  EXPECT_EQ(r.ParentRect(), panel.GetComponent<ScreenRect>());
  // Portrait: the panel's middle is (270, 480); the button sits 120 right, 30 down.
  ExpectRect(r.Layout(UiCanvas::ForWindow(540, 960)), 340, 400, 440, 500);
  ExpectRect(inner.Layout(UiCanvas::ForWindow(540, 960)), 350, 410, 430, 490);
  // Wide: everything in units shrinks by 0.75 around the window's middle (640, 360).
  ExpectRect(r.Layout(UiCanvas::ForWindow(1280, 720)), 640 + 52.5f, 360 - 60, 640 + 127.5f, 360 + 15);
}

TEST(RectLayout, APhoneOnItsSideKeepsTheUprightScaleAndTakesTheLandscapePlacement) {
  // 844 × 390 CSS px at a pixel ratio of 2: the short side is the upright width.
  const UiCanvas side = UiCanvas::ForPhone(1688, 780);
  EXPECT_TRUE(side.landscape);
  EXPECT_FLOAT_EQ(side.scale, 780.0f / 540.0f);
  // Upright, a phone's screen is laid out as a window is.
  const UiCanvas upright = UiCanvas::ForPhone(780, 1688);
  EXPECT_FALSE(upright.landscape);
  EXPECT_FLOAT_EQ(upright.scale, UiCanvas::ForWindow(780, 1688).scale);

  Scene scene;
  Object& o = scene.CreateObject("button");
  ScreenRect& r = AddRect(o, {0.5f, 0.26f, 0}, {0.5f, 0.26f, 0}, {-56, -56, 0}, {56, 56, 0});
  const PixelRect uprightPlace = r.Layout(side);
  r.landscape = true;
  r.landscapeAnchorMin = r.landscapeAnchorMax = {0.5f, 0, 0};
  r.landscapeOffsetMin = {274, 18, 0};
  r.landscapeOffsetMax = {386, 130, 0};
  ExpectRect(r.Layout(side), 844 + 274 * side.scale, 18 * side.scale, 844 + 386 * side.scale, 130 * side.scale);
  // Without one of its own an element keeps its upright placement on its side;
  // a wide desktop window never takes the landscape one.
  r.landscape = false;
  const PixelRect back = r.Layout(side);
  ExpectRect(back, uprightPlace.x0, uprightPlace.y0, uprightPlace.x1, uprightPlace.y1);
  r.landscape = true;
  ExpectRect(r.Layout(UiCanvas::ForWindow(1280, 720)), 640 - 42, 187.2f - 42, 640 + 42, 187.2f + 42);
}

TEST(RectLayout, LaterSiblingsAndChildrenLieOnTopUnlessTheDrawOrderSaysOtherwise) {
  Scene scene;
  Object& a = scene.CreateObject("a");
  ScreenRect& ra = AddRect(a, {0, 0, 0}, {1, 1, 0});
  Object& child = scene.CreateObject("child", &a.transform());
  ScreenRect& rc = AddRect(child, {0, 0, 0}, {1, 1, 0});
  Object& b = scene.CreateObject("b");
  ScreenRect& rb = AddRect(b, {0, 0, 0}, {1, 1, 0});
  EXPECT_TRUE(ScreenRect::DrawsBefore(ra, rc));
  EXPECT_TRUE(ScreenRect::DrawsBefore(rc, rb));
  EXPECT_FALSE(ScreenRect::DrawsBefore(rb, ra));
  ra.drawOrder = 1;
  EXPECT_TRUE(ScreenRect::DrawsBefore(rb, ra));
}

}  // namespace
