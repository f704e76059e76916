// Authored JSON to objects: fields, references, and every fault named by
// file, place and what is wrong.
#include <gtest/gtest.h>

#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"
#include "engine/content/ObjectLoader.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

using namespace engine;
using nlohmann::json;

namespace {

// Carries one field of each kind the loader fills here: a float, a whole number, a reference to a
// scene object and one to a template. The defaults differ from the values authored in the first
// test, so a field that was skipped would show.
class Spinner : public ComponentT<Spinner> {
 public:
  static constexpr const char* kTypeName = "Spinner";
  float speed = 30;
  int direction = 1;
  Object* target = nullptr;
  const Object* prefab = nullptr;
  // The names given here are the JSON keys a component entry may use. A key that is not visited,
  // such as "sped", is reported as an unknown field of Spinner.
  void VisitFields(FieldVisitor& v) override {
    v.Field("speed", speed);
    v.Field("direction", direction);
    v.ObjectRef("target", target);
    v.TemplateRef("prefab", prefab);
  }
  // Judges the values as a whole, so the fault is placed at the component and not at the field: a
  // speed of -1 is reported at /objects/0/components/0.
  std::string CheckAuthored() const override { return speed < 0 ? "speed must not be negative" : ""; }
};

// Members are built in the order they are declared, so loader must stay below the scene, registry
// and templates it is constructed with.
struct LoaderFixture : ::testing::Test {
  Scene scene;
  ComponentRegistry registry;
  TemplateLibrary templates;
  ObjectLoader loader{scene, registry, templates, {"Untagged", "Obstacle"}};
  // Must come before any load: a type that is not registered is refused, as "Nope" is below.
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
  // The template goes in before the scene is loaded, so that "prefab": "ring" has something to
  // resolve to.
  loader.LoadTemplate("ring", json{{"name", "ring"}, {"scale", {2, 2, 2}}}, "templates.json", "/ring");
  // "a" names "b/c" before "b" appears in the document, so a target may point forward, and its
  // path runs from parent to child. "c" is authored inactive to show that a reference still
  // reaches it.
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

// Each document holds a single fault, and the whole message is compared: file, path to the place
// with indices from 0, and problem.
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
    // Every case gets its own scene and template library, so nothing left by a load that stopped
    // halfway reaches the next. The registry is shared because it only has to know Spinner.
    Scene fresh;
    TemplateLibrary lib;
    ObjectLoader l(fresh, registry, lib, {"Untagged", "Obstacle"});
    std::string got;
    // Both steps stand inside the try, so a case passes whichever of them reports the fault.
    try {
      l.LoadSceneObjects(json::parse(c.doc), "scene.json");
      l.ActivateLoaded();
    } catch (const ContentError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message) << c.doc;
  }
}

TEST(ContentJson, RefusesWhatJsonAllowsButContentMustNotHoldNamingThePlace) {
  struct Case {
    std::string text;
    std::string message;  // the whole message
  };
  // Columns count from 1 and point at the number's first character: 1e400 starts at column 14. In
  // the nesting case the outer object is level 1 and the array at /a is level 2, so 63 further
  // steps of "/0" reach level 65, the first one refused.
  const Case cases[] = {
      {R"({"a": [{"b": 1}, {"b": 2, "b": 3}]})", "f.json: /a/1/b: the key \"b\" appears twice in one object"},
      {R"({"a": 1, "b": {"a": 2}, "a": 3})", "f.json: /a: the key \"a\" appears twice in one object"},
      {R"({"a": [0, 1, 1e400]})", "f.json: /a/2: number out of range \"1e400\" (line 1, column 14)"},
      {"{\n \"x\": {\"y\": [[-2e308]]}\n}", "f.json: /x/y/0/0: number out of range \"-2e308\" (line 2, column 15)"},
      {std::string(R"({"a": [)") + std::string(70, '[') + "]}",
       "f.json: /a" + [] { std::string s; for (int i = 0; i < 63; ++i) s += "/0"; return s; }() +
           ": nested deeper than 64 levels"},
      // A syntax error keeps nlohmann's line and column; the file's bytes it
      // quotes are escaped.
      {"{\"a\": \"\\u001b[2J\" x}",
       "f.json: /: not valid JSON: parse error at line 1, column 19: syntax error while parsing object - invalid "
       "literal; last read: '\\\"\\\\u001b[2J\\\" x'; expected '}'"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // The span only views the bytes of c.text, which outlives the call. The file name serves the
      // messages.
      engine::ParseContentJson(std::span(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), "f.json");
    } catch (const ContentError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message) << c.text;
  }
  // What stays allowed: the same key in different objects, the edges of the range.
  const std::string fine = R"({"a": {"k": 1}, "b": {"k": 1.7976931348623157e308}, "c": [[[]]]})";
  // 1.7976931348623157e308 is the largest finite double, and "k" appears once in each of two
  // objects. The result must equal what nlohmann's own parser gives.
  EXPECT_EQ(engine::ParseContentJson(std::span(reinterpret_cast<const uint8_t*>(fine.data()), fine.size()), "f.json"),
            json::parse(fine));
}

TEST(ContentJson, NumbersMustFitTheFieldsTheyFill) {
  struct Case {
    json value;
    bool isInt;
    std::string fault;  // empty: accepted
  };
  // The refused integers would turn into plausible values if merely cut to 32 bits: 4294967299 is
  // 2^32 + 3 and would become 3, and 18446744073709551615 would become -1. 3.4028234663852886e38
  // is the largest finite float, so it is still accepted.
  const Case cases[] = {
      {2147483647, true, ""},
      {-2147483648LL, true, ""},
      {2147483648LL, true, "number out of range -2147483648…2147483647: 2147483648"},
      {4294967299ULL, true, "number out of range -2147483648…2147483647: 4294967299"},
      {18446744073709551615ULL, true, "number out of range -2147483648…2147483647: 18446744073709551615"},
      {-2147483649LL, true, "number out of range -2147483648…2147483647: -2147483649"},
      {1.5, true, "expected a whole number, found a number"},
      {3.4028234663852886e38, false, ""},
      {3.5e38, false, "number out of range for a float: 3.5e+38"},
      {-1e308, false, "number out of range for a float: -1e+308"},
      {"1", false, "expected a number, found a string"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      if (c.isInt) {
        engine::ContentInt(c.value, "f.json", "/n");
      } else {
        engine::ContentFloat(c.value, "f.json", "/n");
      }
    } catch (const ContentError& e) {
      // fault() gives the problem alone, without the file and place that what() puts in front.
      got = e.fault();
    }
    EXPECT_EQ(got, c.fault) << c.value.dump();
  }
}
