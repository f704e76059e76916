// Components through their life cycle: creation, activation, first frame,
// phases in order, deactivation, destruction at the end of the frame, and
// copies of templates and live objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

std::vector<std::string> gLog;

// Records every step it receives, with its label.
class Recorder : public ComponentT<Recorder> {
 public:
  static constexpr const char* kTypeName = "Recorder";
  std::string label;
  int order = 0;
  Object* target = nullptr;
  Recorder* peer = nullptr;

  uint32_t Phases() const override { return kPhaseUpdate | kPhaseFixedUpdate | kPhaseLateUpdate; }
  int Order() const override { return order; }
  void VisitFields(FieldVisitor& v) override {
    v.ObjectRef("target", target);
    v.Ref("peer", peer);
  }
  void Awake() override { gLog.push_back(label + ".Awake"); }
  void OnEnable() override { gLog.push_back(label + ".OnEnable"); }
  void Start() override { gLog.push_back(label + ".Start"); }
  void Update() override { gLog.push_back(label + ".Update"); }
  void FixedUpdate() override { gLog.push_back(label + ".FixedUpdate"); }
  void LateUpdate() override { gLog.push_back(label + ".LateUpdate"); }
  void OnDisable() override { gLog.push_back(label + ".OnDisable"); }
  void OnDestroy() override { gLog.push_back(label + ".OnDestroy"); }
  void OnMarkedForDestroy() override { gLog.push_back(label + ".Marked"); }
};

Recorder& Add(Object& o, std::string label, int order = 0) {
  Recorder& r = o.AddComponent<Recorder>();
  r.label = std::move(label);
  r.order = order;
  return r;
}

struct Fixture : ::testing::Test {
  Scene scene;
  MainThreadQueue queue;
  FrameLoop loop{scene, queue};
  void SetUp() override { gLog.clear(); }
};

}  // namespace

TEST_F(Fixture, FrameRunsPhasesInOrderAndFirstFrameBeforePhysics) {
  Object& a = scene.CreateObject("a");
  Object& b = scene.CreateObject("b");
  // b is added first but runs second: Order decides, not creation.
  Add(b, "ui", 10);
  Add(a, "game", -10);
  gLog.clear();
  loop.RunFrame(0.02f);  // exactly one fixed step
  const std::vector<std::string> expected{
      "game.Start",      "ui.Start",   "game.FixedUpdate", "ui.FixedUpdate",
      "game.Update",     "ui.Update",  "game.LateUpdate",  "ui.LateUpdate"};
  EXPECT_EQ(gLog, expected);
}

TEST_F(Fixture, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
  Object& a = scene.CreateObject("a");
  Add(a, "x");
  auto fixedCount = [] { return std::count(gLog.begin(), gLog.end(), std::string("x.FixedUpdate")); };
  for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60.0f);
  EXPECT_NEAR(static_cast<double>(fixedCount()), 50.0, 1.0);  // one second of 0.02 s steps
  gLog.clear();
  scene.time().SetTimeScale(0);
  for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(fixedCount(), 0);
  gLog.clear();
  scene.time().SetTimeScale(0.2f);
  for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60.0f);
  EXPECT_NEAR(static_cast<double>(fixedCount()), 10.0, 1.0);
}

TEST_F(Fixture, DeactivationAndActiveInHierarchy) {
  Object& parent = scene.CreateObject("parent");
  Object& child = scene.CreateObject("child", &parent.transform());
  Add(child, "c");
  loop.RunFrame(0.01f);
  gLog.clear();
  parent.SetActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(gLog, std::vector<std::string>{"c.OnDisable"});
  loop.RunFrame(0.01f);
  EXPECT_EQ(gLog.size(), 1u) << "an inactive component takes no phase";
  parent.SetActive(true);
  EXPECT_EQ(gLog.back(), "c.OnEnable");
}

TEST_F(Fixture, DestroyLeavesPhysicsAtOnceAndEndsAtFrameEnd) {
  Object& o = scene.CreateObject("o");
  Object& kid = scene.CreateObject("kid", &o.transform());
  Add(o, "o");
  Add(kid, "kid");
  loop.RunFrame(0.01f);
  gLog.clear();
  scene.Destroy(o);
  EXPECT_EQ(gLog, (std::vector<std::string>{"o.Marked", "kid.Marked"}));
  EXPECT_TRUE(o.isDestroyed());
  EXPECT_EQ(scene.objectCount(), 2u) << "the objects live until the end of the frame";
  scene.FlushDestroyed();
  EXPECT_EQ(scene.objectCount(), 0u);
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "kid.OnDestroy"), gLog.end());
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "o.OnDisable"), gLog.end());
}

namespace {

// Runs `onUpdate` in its frame step, at its order.
class UpdateHook : public ComponentT<UpdateHook> {
 public:
  static constexpr const char* kTypeName = "UpdateHook";
  std::function<void()> onUpdate;
  uint32_t Phases() const override { return kPhaseUpdate; }
  int Order() const override { return -1; }
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

}  // namespace

TEST_F(Fixture, APausedFrameStepIsHeldBackWhileTheOtherPhasesGoOn) {
  Object& o = scene.CreateObject("o");
  Recorder& b = Add(o, "b");
  UpdateHook& hook = scene.CreateObject("hook").AddComponent<UpdateHook>();
  loop.RunFrame(0.02f);
  auto frame = [&](std::function<void()> duringUpdates) {
    hook.onUpdate = std::move(duringUpdates);
    gLog.clear();
    loop.RunFrame(0.02f);
    hook.onUpdate = nullptr;
    return gLog;
  };
  const std::vector<std::string> all{"b.FixedUpdate", "b.Update", "b.LateUpdate"};
  const std::vector<std::string> held{"b.FixedUpdate", "b.LateUpdate"};

  // Paused during the pass, before its turn: held back at once.
  EXPECT_EQ(frame([&] { scene.PauseFrameStep(b, true); }), held);
  EXPECT_TRUE(b.frameStepPaused());
  EXPECT_EQ(frame({}), held);
  // Let go during a later pass: it steps from the next pass on.
  EXPECT_EQ(frame([&] { scene.PauseFrameStep(b, false); }), held);
  EXPECT_EQ(frame({}), all);
  // Paused and let go within one pass: it never left, and steps in it.
  EXPECT_EQ(frame([&] {
              scene.PauseFrameStep(b, true);
              scene.PauseFrameStep(b, false);
            }),
            all);

  // Outside a pass; the pause outlasts a deactivation, and a component let
  // go while inactive steps once it is active again.
  scene.PauseFrameStep(b, true);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(frame({}), held);
  o.SetActive(false);
  scene.PauseFrameStep(b, false);
  EXPECT_EQ(frame({}), std::vector<std::string>{});
  o.SetActive(true);
  EXPECT_EQ(frame({}), all);
}

TEST_F(Fixture, InstantiateCopiesTemplatesAndLiveObjectsWithRewiredReferences) {
  Object& outside = scene.CreateObject("outside");
  Object& tpl = scene.CreateTemplate("tpl");
  Object& part = scene.CreateTemplate("part", &tpl.transform());
  part.transform().SetLocalPosition({0, 1, 0});
  Recorder& r = Add(tpl, "copy");
  Recorder& pr = Add(part, "part");
  r.target = &part;     // inside the tree: follows the copy
  r.peer = &pr;
  pr.target = &outside;  // outside the tree: stays
  EXPECT_TRUE(gLog.empty()) << "templates never run";

  Object& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({0, 10, 0});
  Object& copy = scene.Instantiate(tpl, {0, -3, 0}, math::Identity(), &parent.transform());
  EXPECT_EQ(gLog, (std::vector<std::string>{"copy.Awake", "copy.OnEnable", "part.Awake", "part.OnEnable"}));
  Recorder* rc = copy.GetComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->target, copy.Find("part"));
  EXPECT_EQ(rc->peer, copy.Find("part")->GetComponent<Recorder>());
  EXPECT_EQ(rc->peer->target, &outside);
  EXPECT_FLOAT_EQ(copy.transform().position().y, -3.0f);
  EXPECT_FLOAT_EQ(copy.Find("part")->transform().position().y, -2.0f);

  // A live object can be copied too, in whatever state it is.
  copy.Find("part")->SetActive(false);
  Object& second = scene.Instantiate(copy);
  EXPECT_FALSE(second.Find("part")->activeSelf());
  EXPECT_EQ(second.GetComponent<Recorder>()->target, second.Find("part"));
}
