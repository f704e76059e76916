// Physics components as content authors them: fields read from JSON, copies
// made from templates, faults refused at load.

#include "tests/physics/PhysicsFixture.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentError.h"
#include "engine/content/ObjectLoader.h"

namespace physics_test {
namespace {

// Loads physics components from JSON through a real loader and checks both outcomes: good
// definitions give working copies, bad ones raise a ContentError. The first test turns two
// templates into pieces and balls, then steps the world to see each ball land. The second feeds
// one faulty component at a time to a loader of its own. The fixture's registry and template
// library are shared by every loader in a test, and the member loader, declared last, is destroyed
// before them.
class AuthoredTest : public PhysicsTest {
 protected:
  ComponentRegistry registry;
  TemplateLibrary templates;
  std::unique_ptr<ObjectLoader> loader;

  AuthoredTest() {
    registry.Register<Rigidbody>();
    registry.Register<SphereCollider>();
    registry.Register<BoxCollider>();
    registry.Register<MeshCollider>();
    loader = std::make_unique<ObjectLoader>(scene, registry, templates,
                                            std::set<std::string>{"Wall", "Ball"});
  }
};

TEST_F(AuthoredTest, TemplatesMakeIndependentBodiesAndPiecesThatShareOneMesh) {
  // The sector runs from 157.5° to 202.5°, so it is centred on 180°, where the balls come down.
  const Object& pieceTemplate = loader->LoadTemplate("piece", nlohmann::json::parse(R"({
    "name": "piece", "tag": "Wall", "rotation": [90, 0, 0],
    "components": [{"type": "MeshCollider", "kind": "sector", "startAngle": 157.5,
                    "sweepAngle": 45, "innerRadius": 0.2, "outerRadius": 1.1,
                    "thickness": 0.1, "arcSegments": 6}]})"), "pieces.json", "/piece");
  // The authored 90 is a bit mask, 2 + 8 + 16 + 64, checked below against the four named freeze
  // flags.
  const Object& ballTemplate = loader->LoadTemplate("ball", nlohmann::json::parse(R"({
    "name": "ball", "tag": "Ball",
    "components": [{"type": "Rigidbody", "mass": 2, "constraints": 90},
                   {"type": "SphereCollider", "radius": 0.14}]})"), "balls.json", "/ball");

  Object& a = scene.Instantiate(pieceTemplate);
  Object& b = scene.Instantiate(pieceTemplate, {0, -1, 0}, math::Euler(90, 0, 0));
  EXPECT_EQ(a.GetComponent<MeshCollider>()->mesh().get(), b.GetComponent<MeshCollider>()->mesh().get());
  // Two null meshes would also compare equal above, so this shows that a mesh really is shared.
  ASSERT_NE(a.GetComponent<MeshCollider>()->mesh(), nullptr);

  // The start heights straddle the upper piece: one ball falls from 0.5 onto the piece at 0, the
  // other from -0.5 onto the piece at -1.
  Object& high = scene.Instantiate(ballTemplate, {kBallX, 0.5f, 0}, math::Identity());
  Object& low = scene.Instantiate(ballTemplate, {kBallX, -0.5f, 0}, math::Identity());
  auto& rbHigh = *high.GetComponent<Rigidbody>();
  EXPECT_EQ(rbHigh.mass(), 2);
  EXPECT_EQ(rbHigh.constraints(),
            uint32_t{kFreezePositionX | kFreezePositionZ | kFreezeRotationX | kFreezeRotationZ});
  rbHigh.SetVelocity({0, 1, 0});
  // Read before any step, while gravity has not yet acted, so any speed here would have leaked
  // from the other copy.
  EXPECT_EQ(low.GetComponent<Rigidbody>()->velocity(), Vector3(0));
  Steps(60);
  // Each ball rests on its own copy of the piece.
  EXPECT_NEAR(high.transform().position().y, kBallRadius, 0.01f);
  EXPECT_NEAR(low.transform().position().y, -1 + kBallRadius, 0.01f);
  // Removing one copy must leave the other ball's body and support in place.
  scene.Destroy(high);
  Steps(5);
  EXPECT_NEAR(low.transform().position().y, -1 + kBallRadius, 0.01f);
}

TEST_F(AuthoredTest, ABadPieceShapeOrMassIsRefusedWithItsPlace) {
  const struct {
    const char* component;
    const char* fault;
  } cases[] = {
      {R"({"type": "MeshCollider", "kind": "sector", "sweepAngle": 0})", "sweepAngle"},
      {R"({"type": "MeshCollider", "kind": "cone"})", "unknown mesh kind"},
      {R"({"type": "Rigidbody", "mass": 0})", "mass"},
  };
  // Numbers the template names, p0 to p2, because the cases share one template library.
  int n = 0;
  for (const auto& c : cases) {
    const std::string def = std::string(R"({"name": "p", "components": [)") + c.component + "]}";
    // A loader that has refused content is done with; each case gets its own.
    ObjectLoader fresh(scene, registry, templates, {});
    try {
      fresh.LoadTemplate("p" + std::to_string(n), nlohmann::json::parse(def), "tiers.json",
                           "/tiers/" + std::to_string(n));
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.component;
    } catch (const ContentError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("tiers.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << what;
    }
    ++n;
  }
}

}  // namespace
}  // namespace physics_test
