#include "gyrel/content/ContentCheck.h"

// Index: [reading] the files; [levels]; [tiers] openings under the ball;
// [spacing] the revive between tiers; [ball, skins, themes, UI]; [load]
// the game's own load as the last check.

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"
#include "engine/io/FileSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "gyrel/content/GameContent.h"
#include "gyrel/content/ObjectCheck.h"
#include "gyrel/content/TierBuilder.h"
#include "gyrel/model/level/GyrelEnum.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/ui/UIController.h"

namespace gyrel {

using nlohmann::json;

std::string ContentFault::Line() const { return engine::ContentError(file, place, fault).what(); }

void ContentFaults::Add(std::string file, std::string place, std::string fault) {
  _faults.push_back({std::move(file), std::move(place), std::move(fault)});
}

void ContentFaults::AddFromLoad(const engine::ContentError& e) {
  const auto within = [](const std::string& outer, const std::string& inner) {
    return inner.compare(0, outer.size(), outer) == 0 && (inner.size() == outer.size() || inner[outer.size()] == '/');
  };
  for (const ContentFault& f : _faults) {
    if (f.file == e.file() && (within(f.place, e.place()) || within(e.place(), f.place))) return;
  }
  Add(e.file(), e.place(), e.fault());
}

const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

namespace {

// --- [reading] ------------------------------------------------------------------

// Content files are small; the load refuses larger ones too.
constexpr size_t kMaxContentBytes = 8u << 20;

// The tier kinds of tiers.json, in the level list's order of difficulty.
constexpr const char* kTierKinds[] = {"StartGroup", "Easy", "Normal", "Hard", "VeryHard", "Insane", "Joker"};

// The physics world's gravity (the scene sets no other), in m/s².
constexpr float kGravity = 9.81f;

// A saved theme number below this is trusted to lie inside the theme list.
constexpr size_t kLeastThemes = 5;

// The content folder's files as JSON; a file that cannot be read or parsed
// is a fault of its own and is left out of the checks that need it.
struct ContentFiles {
  explicit ContentFiles(const std::string& dir) : dir(dir) {}
  std::string dir;
  json levels, tiers, templates, scene, skins, themes;

  std::string Path(const char* name) const { return dir + "/" + name; }

  /// Reads `name` into `doc`; false (with the fault listed) when it cannot be used.
  bool Read(engine::FileSystem& files, const char* name, json& doc, ContentFaults& faults) const {
    const std::string path = Path(name);
    engine::FileReadResult r = files.ReadFile(path, kMaxContentBytes);
    if (!r.result.Ok()) {
      faults.Add(path, "", r.result.message.empty() ? "cannot be read" : r.result.message);
      return false;
    }
    try {
      doc = engine::ParseContentJson(r.bytes, path);
    } catch (const engine::ContentError& e) {
      faults.Add(e.file(), e.place(), e.fault());
      return false;
    }
    // Every content file is one JSON object of named parts.
    if (!doc.is_object()) {
      faults.Add(path, "", "expected an object");
      return false;
    }
    return true;
  }
};

std::string Degrees(double v) {
  std::ostringstream out;
  out.precision(3);
  out << v << "°";
  return out.str();
}

std::string Length(double v) {
  std::ostringstream out;
  out.precision(3);
  out << v;
  return out.str();
}

float NumberOr(const json* def, const char* key, float fallback) {
  const json* v = def ? Member(*def, key) : nullptr;
  return v && v->is_number() ? v->get<float>() : fallback;
}

// A component of `type` on the scene object `object`, with its place; nothing if none.
struct FoundComponent {
  const json* def = nullptr;
  std::string place;
};

FoundComponent FindComponentIn(const json& object, const std::string& place, const char* type) {
  if (const json* components = Member(object, "components"); components && components->is_array()) {
    for (size_t i = 0; i < components->size(); ++i) {
      const json* t = Member((*components)[i], "type");
      if (t && t->is_string() && *t == type) {
        return {&(*components)[i], engine::ContentPlace(engine::ContentPlace(place, "components"), i)};
      }
    }
  }
  if (const json* children = Member(object, "children"); children && children->is_array()) {
    for (size_t i = 0; i < children->size(); ++i) {
      FoundComponent found =
          FindComponentIn((*children)[i], engine::ContentPlace(engine::ContentPlace(place, "children"), i), type);
      if (found.def) return found;
    }
  }
  return {};
}

// The first component of `type` anywhere in the scene file.
FoundComponent FindSceneComponent(const json& scene, const char* type) {
  const json* objects = Member(scene, "objects");
  if (!objects || !objects->is_array()) return {};
  for (size_t i = 0; i < objects->size(); ++i) {
    FoundComponent found = FindComponentIn((*objects)[i], engine::ContentPlace("/objects", i), type);
    if (found.def) return found;
  }
  return {};
}

// The component `type` on the object a field of `owner` names (the ball's collider, its body).
const json* ReferencedComponent(const json& scene, const json* owner, const char* field, const char* type) {
  const json* path = owner ? Member(*owner, field) : nullptr;
  const json* objects = Member(scene, "objects");
  if (!path || !path->is_string() || !objects) return nullptr;
  const json* target = FindSceneObject(*objects, path->get<std::string>());
  const json* components = target ? Member(*target, "components") : nullptr;
  if (!components || !components->is_array()) return nullptr;
  for (const json& c : *components) {
    if (const json* t = Member(c, "type"); t && t->is_string() && *t == type) return &c;
  }
  return nullptr;
}

// What the checks of tiers and spacing need to know of the ball.
struct BallMeasures {
  /// False when the ball could not be measured.
  bool known = false;
  float radius = 0;
  /// How high a bounce lifts the ball's centre above where it rests on a tier.
  float bounceRise = 0;
};

// Nothing when the scene has no ball or its collider or body cannot be found
// (a fault listed on its own): the checks that need the ball then wait.
BallMeasures MeasureBall(const json& scene) {
  const FoundComponent ball = FindSceneComponent(scene, BallController::kTypeName);
  const json* collider = ReferencedComponent(scene, ball.def, "_collider", "SphereCollider");
  const json* rigidbody = ReferencedComponent(scene, ball.def, "_rigidbody", "Rigidbody");
  if (!collider || !rigidbody) return {};
  const BallController defaults;
  const engine::SphereCollider sphere;
  const engine::Rigidbody body;
  const float radius = NumberOr(collider, "radius", sphere.radius());
  const float mass = NumberOr(rigidbody, "mass", body.mass());
  // The bounce's impulse gives the ball its upward speed, which the speed
  // limit of multiplier 0 caps (upward as well as downward).
  float speed = NumberOr(ball.def, "_impulseForce", defaults._impulseForce) / std::max(mass, 1e-6f);
  if (const json* limits = ball.def ? Member(*ball.def, "_maxSpeeds") : nullptr;
      limits && limits->is_array() && !limits->empty() && (*limits)[0].is_number()) {
    speed = std::min(speed, (*limits)[0].get<float>());
  }
  return BallMeasures{true, radius, speed * speed / (2 * kGravity)};
}

// --- [levels] -------------------------------------------------------------------

void CheckLevels(const std::string& file, const json& doc, ContentFaults& faults) {
  const json* levels = Member(doc, "levels");
  if (levels && !levels->is_array()) {
    faults.Add(file, "/levels", "expected an array of levels");
    return;
  }
  if (!levels || levels->empty()) {
    faults.Add(file, "/levels", "the level list needs at least one level");
    return;
  }
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string at = engine::ContentPlace(engine::ContentPlace("/levels", i), "GyrelPath");
    const json* path = Member((*levels)[i], "GyrelPath");
    if (!path || !path->is_array() || path->empty()) {
      faults.Add(file, at, "a level needs a list of tier kinds");
      continue;
    }
    for (size_t k = 0; k < path->size(); ++k) {
      const json& kind = (*path)[k];
      if (!kind.is_string() || !GyrelEnumFromName(kind.get<std::string>())) {
        faults.Add(file, engine::ContentPlace(at, k),
                   "unknown tier kind " +
                       engine::QuoteForMessage(kind.is_string() ? kind.get<std::string>() : kind.dump()) +
                       " (Start, Easy, Normal, Hard, VeryHard, Insane or Joker)");
      }
    }
  }
}

// --- [tiers] --------------------------------------------------------------------

// An arc of yaws, in degrees: from `from` to `from` + `sweep`.
struct Arc {
  double from, sweep;
};

// The widest arc around the tier that no solid piece covers (where the ball
// can fall through), in degrees; 360 for a tier without solid pieces.
double WidestOpening(std::vector<Arc> solid) {
  if (solid.empty()) return 360;
  // Pieces may be written in any order and reach past 360: unwrap each into
  // 0 … 360 (an arc over 360 splits in two), then merge the overlaps.
  std::vector<std::pair<double, double>> spans;
  for (const Arc& a : solid) {
    const double start = std::fmod(std::fmod(a.from, 360.0) + 360.0, 360.0);
    const double end = start + std::min(a.sweep, 360.0);
    spans.emplace_back(start, std::min(end, 360.0));
    if (end > 360) spans.emplace_back(0.0, end - 360);
  }
  std::sort(spans.begin(), spans.end());
  double widest = 0, reach = spans.front().second;
  for (size_t i = 1; i < spans.size(); ++i) {
    widest = std::max(widest, spans[i].first - reach);
    reach = std::max(reach, spans[i].second);
  }
  // The opening across yaw 0, from the last piece round to the first.
  return std::max(widest, 360 - reach + spans.front().first);
}

// A tier's pieces: known kinds, motions only on obstacles and of known
// types, and an opening the ball fits through where it falls. The ball falls 0.47 from the tower's axis; every gap runs the whole
// width of the ring, so what matters is that the widest open arc, between
// two radial edges, leaves the ball's width clear at that distance. (A
// moving obstacle's arc is checked where it is authored.)
void CheckTierPieces(const std::string& file, const json& tier, const std::string& place, double ballWidthDegrees,
                     const engine::ComponentRegistry& registry, ContentFaults& faults) {
  if (!tier.is_object()) {
    faults.Add(file, place, "expected a tier definition");
    return;
  }
  const json* name = Member(tier, "name");
  const std::string label =
      "tier " + engine::QuoteForMessage(name && name->is_string() ? name->get<std::string>() : std::string());
  const json* pieces = Member(tier, "pieces");
  if (!pieces || !pieces->is_array() || pieces->empty()) {
    faults.Add(file, engine::ContentPlace(place, "pieces"), label + ": a tier needs a list of pieces");
    return;
  }
  std::vector<Arc> solid;
  bool readable = true;
  for (size_t i = 0; i < pieces->size(); ++i) {
    const json& p = (*pieces)[i];
    const std::string at = engine::ContentPlace(engine::ContentPlace(place, "pieces"), i);
    const json* kind = Member(p, "kind");
    const std::optional<PieceKind> parsed =
        kind && kind->is_string() ? PieceKindFromName(kind->get<std::string>()) : std::nullopt;
    // An unknown kind counts as solid: it is no opening.
    const PieceKind pieceKind = parsed.value_or(PieceKind::Wall);
    if (!parsed) {
      faults.Add(file, engine::ContentPlace(at, "kind"),
                 label + ": unknown piece kind " +
                     engine::QuoteForMessage(kind && kind->is_string() ? kind->get<std::string>() : std::string()) +
                     " (wall, breakable, obstacle, boost or gap)");
    }
    if (const json* motion = Member(p, "motion")) {
      const json* type = Member(*motion, "type");
      if (pieceKind != PieceKind::Obstacle) {
        faults.Add(file, engine::ContentPlace(at, "motion"), label + ": only obstacles move");
      } else if (!type || !type->is_string() || !registry.Knows(type->get<std::string>())) {
        faults.Add(file, engine::ContentPlace(engine::ContentPlace(at, "motion"), "type"),
                   label + ": unknown motion " +
                       engine::QuoteForMessage(type && type->is_string() ? type->get<std::string>() : std::string()));
      }
    }
    const json* from = Member(p, "from");
    const json* sweep = Member(p, "sweep");
    if (!from || !from->is_number() || !sweep || !sweep->is_number()) {
      readable = false;  // the load names the missing number
      continue;
    }
    if (pieceKind != PieceKind::Gap) solid.push_back({from->get<double>(), sweep->get<double>()});
  }
  if (!readable) return;
  const double widest = WidestOpening(solid);
  if (widest < ballWidthDegrees) {
    faults.Add(file, place,
               label +
                   (widest <= 0 ? ": no opening at all where the ball falls"
                                : ": no opening wide enough for the ball where it falls (the widest is " +
                                      Degrees(widest) + ")") +
                   "; 0.47 from the axis the ball needs " + Degrees(ballWidthDegrees));
  }
}

void CheckTiers(const std::string& file, const json& doc, const BallMeasures& ball,
                const engine::ComponentRegistry& registry, ContentFaults& faults) {
  // Seen from the axis, the ball covers this arc where it falls (an unknown ball: any opening will do).
  const double reach = -BallController::kStartPosition.x;
  const double radius = ball.known ? ball.radius : 0;
  const double ballWidth = radius >= reach ? 360.0 : 2 * std::asin(radius / reach) * 180.0 / 3.14159265358979323846;
  for (const char* kind : kTierKinds) {
    const std::string at = std::string("/") + kind;
    const json* list = Member(doc, kind);
    const bool start = std::string_view(kind) == "StartGroup";
    if (!list || (list->is_array() && list->empty())) {
      // Other kinds may stay empty: their places hold an empty tier.
      if (start) faults.Add(file, at, "the start group needs at least one tier");
      continue;
    }
    if (!list->is_array()) {
      faults.Add(file, at, "expected an array of tiers");
      continue;
    }
    for (size_t i = 0; i < list->size(); ++i)
      CheckTierPieces(file, (*list)[i], engine::ContentPlace(at, i), ballWidth, registry, faults);
  }
}

// --- [spacing] ------------------------------------------------------------------

// The tier spacing must be the scene's, and must keep a revived ball in the
// open: a ball that died resting on an obstacle comes back 3 above that
// point, over a fresh start tier 1 below it, and bounces there. The ball,
// its bounce and the fresh tier must all stay under the tier above, the one
// the ball had already passed.
void CheckSpacing(const ContentFiles& c, const BallMeasures& ball, ContentFaults& faults) {
  const std::string tiersFile = c.Path("tiers.json");
  const TierShape shape;
  const float spacing = NumberOr(&c.tiers, "spacing", shape.spacing);
  if (!(spacing > 0)) {
    faults.Add(tiersFile, "/spacing", "the tiers need a positive spacing");
    return;
  }
  if (const FoundComponent game = FindSceneComponent(c.scene, GameController::kTypeName); game.def) {
    const float margin = NumberOr(game.def, "_gyrelMargin", GameController{}._gyrelMargin);
    if (std::abs(margin - spacing) > 1e-4f) {
      faults.Add(c.Path("scene.json"), engine::ContentPlace(game.place, "_gyrelMargin"),
                 "the tower stacks its tiers " + Length(margin) + " apart but tiers.json /spacing builds them for " +
                     Length(spacing));
    }
  }
  if (!ball.known) return;
  // Heights above the surface of the tier the ball died on.
  const double death = shape.obstacleRise + ball.radius;
  const double revived = death + BallController::kReviveHeight;
  const double bounceTop =
      revived - GameController::kReviveTierBelow + BallController::kRestHeight + ball.bounceRise + ball.radius;
  const double underTierAbove = spacing - shape.thickness;
  const double needed = std::max(revived + ball.radius, bounceTop);
  if (needed >= underTierAbove) {
    const bool onTier = revived + ball.radius >= underTierAbove;
    faults.Add(tiersFile, "/spacing",
               "a spacing of " + Length(spacing) +
                   (onTier ? " puts a revived ball (3 above the point of death) in or above the tier it had passed"
                           : " lets a revived ball's bounce (" + Length(ball.bounceRise) +
                                 " high) reach the tier it had passed") +
                   "; the revive needs a spacing above " + Length(needed + shape.thickness));
  }
}

// --- [ball, skins, themes, UI] --------------------------------------------------

void CheckBall(const ContentFiles& c, ContentFaults& faults) {
  const FoundComponent ball = FindSceneComponent(c.scene, BallController::kTypeName);
  if (!ball.def) return;  // the load names a scene without a ball
  const std::string file = c.Path("scene.json");
  const json* limits = Member(*ball.def, "_maxSpeeds");
  if (!limits || !limits->is_array() || limits->size() != 4) {
    faults.Add(file, engine::ContentPlace(ball.place, "_maxSpeeds"),
               "the ball needs four speed limits, one per multiplier 0 to 3 (" +
                   std::to_string(limits && limits->is_array() ? limits->size() : 0) + " given)");
  }
  const json* gradients = Member(*ball.def, "superSpeedGradients");
  if (!gradients || !gradients->is_array() || gradients->size() < 6) {
    faults.Add(file, engine::ContentPlace(ball.place, "superSpeedGradients"),
               "the ball needs three gradients (normal, super speed, boost) of at least two colour keys each");
  }
}

void CheckSkins(const ContentFiles& c, ContentFaults& faults) {
  const std::string file = c.Path("skins.json");
  const json* skins = Member(c.skins, "skins");
  if (!skins || !skins->is_array() || skins->empty()) {
    faults.Add(file, "/skins", "the skin list needs at least one skin");
    return;
  }
  for (size_t i = 0; i < skins->size(); ++i) {
    if (!(*skins)[i].is_object()) {
      faults.Add(file, engine::ContentPlace("/skins", i), "expected a skin (an object)");
      continue;
    }
    for (const char* gradient : {"flareColors", "splashColors", "bounceColors"}) {
      const json* keys = Member((*skins)[i], gradient);
      if (!keys || !keys->is_array() || keys->size() < 2) {
        faults.Add(file, engine::ContentPlace(engine::ContentPlace("/skins", i), gradient),
                   "a gradient needs at least two colour keys");
      }
    }
  }
  const FoundComponent ui = FindSceneComponent(c.scene, UIController::kTypeName);
  if (!ui.def) return;
  const json* buttons = Member(*ui.def, "ballSkinRectTransforms");
  const size_t count = buttons && buttons->is_array() ? buttons->size() : 0;
  if (count != skins->size()) {
    faults.Add(c.Path("scene.json"), engine::ContentPlace(ui.place, "ballSkinRectTransforms"),
               std::to_string(count) + " skin buttons for " + std::to_string(skins->size()) +
                   " skins in skins.json; the skins panel needs one button per skin");
  }
}

void CheckThemes(const ContentFiles& c, ContentFaults& faults) {
  const json* themes = Member(c.themes, "themes");
  const size_t count = themes && themes->is_array() ? themes->size() : 0;
  if (count < kLeastThemes) {
    faults.Add(c.Path("themes.json"), "/themes",
               std::to_string(count) + (count == 1 ? " theme" : " themes") + "; the game needs at least " +
                   std::to_string(kLeastThemes) + " (a saved theme number below 5 is used as it is)");
  }
}

void CheckMessages(const ContentFiles& c, ContentFaults& faults) {
  const FoundComponent ui = FindSceneComponent(c.scene, UIController::kTypeName);
  if (!ui.def) return;
  for (const char* list : {"restartMessages", "levelEndMessages"}) {
    const json* texts = Member(*ui.def, list);
    if (!texts || !texts->is_array() || texts->empty()) {
      faults.Add(c.Path("scene.json"), engine::ContentPlace(ui.place, list), "needs at least one message");
    }
  }
}

// --- [load] ---------------------------------------------------------------------

// The game's own load, waking nothing: whatever else it refuses (the first
// fault only; it stops there) is listed unless a check above found it already.
void CheckByLoading(const std::string& dir, engine::FileSystem& files, ContentFaults& faults) {
  engine::Scene scene;
  engine::ComponentRegistry registry;
  RegisterGameComponents(registry);
  GameContent content;
  try {
    LoadGameContent(dir, files, scene, registry, content);
    CheckGameScene(dir, files, scene, registry, content);
  } catch (const engine::ContentError& e) {
    faults.AddFromLoad(e);
  }
}

}  // namespace

std::vector<ContentFault> CheckContentFolder(const std::string& dir, engine::FileSystem& files) {
  ContentFaults faults;
  ContentFiles c(dir);
  const bool levels = c.Read(files, "levels.json", c.levels, faults);
  const bool tiers = c.Read(files, "tiers.json", c.tiers, faults);
  const bool templates = c.Read(files, "templates.json", c.templates, faults);
  const bool scene = c.Read(files, "scene.json", c.scene, faults);
  const bool skins = c.Read(files, "skins.json", c.skins, faults);
  const bool themes = c.Read(files, "themes.json", c.themes, faults);

  engine::ComponentRegistry registry;
  RegisterGameComponents(registry);
  if (levels) CheckLevels(c.Path("levels.json"), c.levels, faults);
  const BallMeasures ball = scene ? MeasureBall(c.scene) : BallMeasures{};
  if (tiers) CheckTiers(c.Path("tiers.json"), c.tiers, ball, registry, faults);
  if (tiers && scene) CheckSpacing(c, ball, faults);

  std::set<std::string> templateNames;
  if (const json* list = templates ? Member(c.templates, "templates") : nullptr; list && list->is_object()) {
    for (auto it = list->begin(); it != list->end(); ++it) templateNames.insert(it.key());
  }
  const ObjectNames names{KnownTags(), templateNames};
  if (templates) CheckTemplateObjects(c.Path("templates.json"), c.templates, names, registry, faults);
  if (scene) {
    CheckSceneObjects(c.Path("scene.json"), c.scene, names, registry, faults);
    CheckBall(c, faults);
    CheckMessages(c, faults);
  }
  if (skins) CheckSkins(c, faults);
  if (themes) CheckThemes(c, faults);

  CheckByLoading(dir, files, faults);
  return faults.Take();
}

}  // namespace gyrel
