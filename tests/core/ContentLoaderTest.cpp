// Authored JSON to objects: fields, references, and every fault named by
// file, place and what is wrong.
#include <gtest/gtest.h>

#include "engine/content/ContentError.h"
#include "engine/content/ObjectLoader.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

using namespace engine;
using nlohmann::json;

namespace {

class Spinner : public ComponentT<Spinner> {
 public:
  static constexpr const char* kTypeName = "Spinner";
  float speed = 30;
  int direction = 1;
  Object* target = nullptr;
  const Object* prefab = nullptr;
  void VisitFields(FieldVisitor& v) override {
    v.Field("speed", speed);
    v.Field("direction", direction);
    v.ObjectRef("target", target);
    v.TemplateRef("prefab", prefab);
  }
  std::string CheckAuthored() const override { return speed < 0 ? "speed must not be negative" : ""; }
};

struct LoaderFixture : ::testing::Test {
  Scene scene;
  ComponentRegistry registry;
  TemplateLibrary templates;
  ObjectLoader loader{scene, registry, templates, {"Untagged", "Obstacle"}};
  void SetUp() override { registry.Register<Spinner>(); }

  std::string LoadError(const json& doc) {
    try {
      loader.LoadSceneObjects(doc, "scene.json");
      loader.ActivateLoaded();
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
};

}  // namespace

TEST_F(LoaderFixture, FieldsReferencesAndTemplates) {
  loader.LoadTemplate("ring", json{{"name", "ring"}, {"scale", {2, 2, 2}}}, "templates.json", "/ring");
  const json doc = json::parse(R"({"objects": [
    {"name": "a", "tag": "Obstacle", "position": [1, 2, 3],
     "components": [{"type": "Spinner", "speed": 45.5, "direction": -1, "target": "b/c", "prefab": "ring"}]},
    {"name": "b", "children": [{"name": "c", "active": false}]}
  ]})");
  loader.LoadSceneObjects(doc, "scene.json");
  loader.ActivateLoaded();
  Object* a = scene.Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Obstacle");
  EXPECT_FLOAT_EQ(a->transform().position().z, 3.0f);
  auto* s = a->GetComponent<Spinner>();
  EXPECT_FLOAT_EQ(s->speed, 45.5f);
  EXPECT_EQ(s->direction, -1);
  EXPECT_EQ(s->target, scene.Find("b/c"));
  EXPECT_FALSE(s->target->activeSelf());
  EXPECT_EQ(s->prefab, templates.Find("ring"));
}

TEST_F(LoaderFixture, FaultsNameFilePlaceAndProblem) {
  struct Case {
    const char* doc;
    const char* message;
  };
  const Case cases[] = {
      {R"({"objects": [{"name": "a", "tag": "Nonsense"}]})", "scene.json: /objects/0/tag: unknown tag \"Nonsense\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "scene.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "Spinner", "sped": 1}]}]})",
       "scene.json: /objects/0/components/0/sped: unknown field of Spinner"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Spinner", "speed": "fast"}]}]})",
       "scene.json: /objects/0/components/0/speed: expected a number, found a string"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Spinner", "target": "missing"}]}]})",
       "scene.json: /objects/0/components/0/target: no object at \"missing\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "Spinner", "prefab": "none"}]}]})",
       "scene.json: /objects/0/components/0/prefab: no template named \"none\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "Spinner", "speed": -1}]}]})",
       "scene.json: /objects/0/components/0: speed must not be negative"},
      {R"({"objects": [{"tag": "Obstacle"}]})", "scene.json: /objects/0/name: every object needs a name"},
  };
  for (const Case& c : cases) {
    Scene fresh;
    TemplateLibrary lib;
    ObjectLoader l(fresh, registry, lib, {"Untagged", "Obstacle"});
    std::string got;
    try {
      l.LoadSceneObjects(json::parse(c.doc), "scene.json");
      l.ActivateLoaded();
    } catch (const ContentError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message) << c.doc;
  }
}
