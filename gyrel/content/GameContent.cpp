/*
 * Loads a content folder into a GameContent and then builds the game's scene from it.
 * LoadGameContent reads the levels, ads, skins, themes, settings, templates and tiers in an order
 * where later steps use earlier results; BuildGameScene then loads the scene file, hands that
 * content to the scene's components, binds the buttons and either wakes the objects or just checks
 * them. LoadGameContent must therefore run first, with the same GameContent. Values pass through
 * Reader, which leaves a default standing when a key is absent and throws a ContentError with file
 * and place when a value is wrong. Loading stops at the first such error, and what was filled in
 * before it stays in the GameContent.
 */
#include "gyrel/content/GameContent.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"
#include "engine/content/ObjectLoader.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"
#include "engine/io/FileSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAppear.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/EffectsFlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/IconAtlas.h"
#include "engine/ui/ScreenRect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "gyrel/view/game/AudioControl.h"
#include "gyrel/view/gyrel/component/RegisterPieceComponents.h"
#include "gyrel/content/ControlBindings.h"
#include "gyrel/root/GameRoot.h"
#include "gyrel/root/SceneLoader.h"
#include "gyrel/service/ApplicationPauseListener.h"
#include "gyrel/service/FacebookInit.h"
#include "gyrel/view/ball/BallController.h"
#include "gyrel/view/game/GameController.h"
#include "gyrel/view/game/TimeSlow.h"
#include "gyrel/view/ui/UIController.h"
#include "gyrel/view/ui/AdScreen.h"
#include "gyrel/view/ui/SaveNotice.h"
#include "gyrel/view/ui/GyrelRenderer.h"
#include "gyrel/view/diagnostics/DeveloperOverlay.h"
#include "gyrel/view/diagnostics/FpsCounterComponent.h"
#include "gyrel/view/diagnostics/TakeScreenShot.h"

namespace gyrel {

using engine::ContentError;
using nlohmann::json;

namespace {

// Content files are small; anything larger is refused rather than read.
constexpr size_t kMaxContentBytes = 8u << 20;

// Both failures surface as exceptions: an unreadable file as a ContentError with an empty place,
// meaning the whole file, and bad JSON from the parser, which is given the path for its own
// message. The size limit of 8u << 20 is 8,388,608 bytes.
json ReadJson(engine::FileSystem& files, const std::string& path) {
  engine::FileReadResult r = files.ReadFile(path, kMaxContentBytes);
  if (!r.result.Ok()) throw ContentError(path, "", r.result.message.empty() ? "cannot be read" : r.result.message);
  return engine::ParseContentJson(r.bytes, path);
}

// The most entries each authored list may hold: far above what the game
// needs, low enough that no file can make loading or play run away.
constexpr size_t kMaxLevels = 10000;
constexpr size_t kMaxTiersPerLevel = 5000;  // the longest towers the benchmarks build are 2,000 tiers
// Applies to each tier kind in tiers.json separately, whereas kMaxTemplates below limits the named
// templates of templates.json.
constexpr size_t kMaxTemplatesPerKind = 256;
constexpr size_t kMaxSkins = 64;
constexpr size_t kMaxThemes = 256;
constexpr size_t kMaxTemplates = 256;
// The longest the test ads hold the game: until an interstitial can be
// closed, and a rewarded video's length.
constexpr float kMostInterstitialCloseSeconds = 60;
constexpr float kMostRewardedVideoSeconds = 120;

// Refuses a list (or object) of more than `most` entries.
void AtMost(const json& list, size_t most, const std::string& file, const std::string& at, const char* what) {
  // The limit itself is allowed: 64 skins pass and 65 are refused. For a JSON object size() counts
  // its keys, which is how the templates are limited.
  if (list.size() > most) {
    throw ContentError(file, at, std::to_string(list.size()) + " " + what + "; at most " + std::to_string(most) +
                                     " are allowed");
  }
}

// Reads typed values out of one JSON object, naming the place of every fault.
class Reader {
 public:
  // The JSON is held by reference, so the document must outlive the Reader; the file and place are
  // copied. Checking for an object here lets the other methods call find without testing the type
  // again.
  Reader(const json& j, std::string file, std::string place) : _j(j), _file(std::move(file)), _place(std::move(place)) {
    if (!_j.is_object()) throw ContentError(_file, _place, "expected an object");
  }
  // Refuses keys outside the list. Without this a misspelled key would go unnoticed, because the
  // typed readers treat a missing key as "keep the default".
  void Only(std::initializer_list<const char*> keys) const {
    std::set<std::string> allowed(keys.begin(), keys.end());
    for (auto it = _j.begin(); it != _j.end(); ++it) {
      if (!allowed.count(it.key())) throw ContentError(_file, At(it.key()), "unknown key");
    }
  }
  // Like the other typed readers, leaves v untouched when the key is absent, so the caller sets
  // the default beforehand. A key that is present with the wrong type is an error, not a fallback.
  void Int(const char* key, int& v) const {
    if (auto it = _j.find(key); it != _j.end()) v = engine::ContentInt(*it, _file, At(key));
  }
  void Float(const char* key, float& v) const {
    if (auto it = _j.find(key); it != _j.end()) v = engine::ContentFloat(*it, _file, At(key));
  }
  void String(const char* key, std::string& v) const {
    if (auto it = _j.find(key); it != _j.end()) {
      if (!it->is_string()) throw ContentError(_file, At(key), "expected a string");
      v = it->get<std::string>();
    }
  }
  void Colour(const char* key, engine::Color& v) const {
    if (auto it = _j.find(key); it != _j.end()) v = ParseColour(*it, At(key));
  }
  // Takes the first two colours and ignores further ones. An array of one is refused rather than
  // padded, and an absent key keeps both existing colours.
  void ColourPair(const char* key, engine::Color (&v)[2]) const {
    if (auto it = _j.find(key); it != _j.end()) {
      if (!it->is_array() || it->size() < 2) throw ContentError(_file, At(key), "a gradient needs at least two colour keys");
      v[0] = ParseColour((*it)[0], At(key) + "/0");
      v[1] = ParseColour((*it)[1], At(key) + "/1");
    }
  }
  // Points into the document, so the result is valid only while that document lives. Null means
  // absent; a key holding JSON null still gives a pointer, and the caller's type check has to
  // refuse it.
  const json* Find(const char* key) const {
    auto it = _j.find(key);
    return it == _j.end() ? nullptr : &*it;
  }
  std::string At(std::string_view key) const { return engine::ContentPlace(_place, key); }

 private:
  engine::Color ParseColour(const json& c, const std::string& at) const {
    return engine::ContentColor(c, _file, at, false);
  }
  const json& _j;
  std::string _file, _place;
};

// Whether the address after its "scheme://" names a host and holds no blank
// or control byte: "https://" alone opens no page and reaches no server.
bool NamesAHost(const std::string& url) {
  const size_t start = url.find("://");
  if (start == std::string::npos) return false;
  const size_t hostEnd = url.find_first_of("/?#", start + 3);
  if ((hostEnd == std::string::npos ? url.size() : hostEnd) == start + 3) return false;
  // Read as unsigned char so that bytes above 0x7f, as in UTF-8 text, do not turn negative and
  // count as control characters.
  for (unsigned char ch : url) {
    if (ch <= ' ' || ch == 0x7f) return false;
  }
  return true;
}

// One settings file: each key it gives replaces the value read so far, so a
// player's or a deployment's file needs to hold only what it changes.
void LoadSettingsFile(engine::FileSystem& files, const std::string& file, const std::string& contentDir,
                      GameSettings& s) {
  // Called for the folder's settings.json and then for each override file on the same
  // GameSettings. Relative privacy pages are looked up in contentDir even when an override
  // elsewhere names them.
  const json doc = ReadJson(files, file);
  Reader r(doc, file, "");
  r.Only({"privacyUrl", "remoteConfig", "analytics", "push", "ads"});
  std::string privacy;
  r.String("privacyUrl", privacy);
  // An empty or absent address keeps the one from an earlier file. This differs from the url
  // helper below, where an empty string clears the address.
  if (!privacy.empty()) {
    if (privacy.rfind("https://", 0) == 0) {
      if (!NamesAHost(privacy)) {
        throw ContentError(file, "/privacyUrl", "the privacy page's address needs a host after https:// and no blanks");
      }
      // The string is known to be non-empty here, which the front() call in the next branch also
      // relies on.
      s.privacyUrl = privacy;
    } else if (privacy.find("://") == std::string::npos && privacy.find("..") == std::string::npos &&
               privacy.front() != '/') {
      // The game's own page, shipped in the content folder: opens offline.
      std::error_code ec;
      // The error code overload turns a failure to resolve the path into the ContentError below
      // instead of a filesystem exception.
      const std::filesystem::path page = std::filesystem::absolute(std::filesystem::path(contentDir) / privacy, ec);
      if (ec || !std::filesystem::is_regular_file(page)) {
        throw ContentError(file, "/privacyUrl", "the privacy page " + privacy + " is not in the content folder");
      }
      s.privacyUrl = "file://" + page.lexically_normal().string();
    } else {
      throw ContentError(file, "/privacyUrl",
                         "the privacy page needs an https:// address or a page in the content folder");
    }
  }
  // Starts from the current value, so an absent key keeps the address and "" switches it off. The
  // result is stored after the check, so a refused address does not overwrite the earlier one.
  auto url = [&](const Reader& sub, const char* key, std::string& out) {
    std::string v = out;
    sub.String(key, v);
    if (!v.empty() && ((v.rfind("https://", 0) != 0 && v.rfind("http://", 0) != 0) || !NamesAHost(v))) {
      throw ContentError(file, sub.At(key), "expected an http:// or https:// address with a host, or \"\" for none");
    }
    out = v;
  };
  if (const json* rc = r.Find("remoteConfig")) {
    Reader sub(*rc, file, "/remoteConfig");
    sub.Only({"url", "timeoutSeconds"});
    url(sub, "url", s.remoteConfigUrl);
    float timeout = static_cast<float>(s.remoteConfigTimeoutSeconds);
    sub.Float("timeoutSeconds", timeout);
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. Zero
    // is refused and exactly 120 is allowed.
    if (!(timeout > 0 && timeout <= 120)) {
      throw ContentError(file, "/remoteConfig/timeoutSeconds", "expected a number of seconds above 0, at most 120");
    }
    s.remoteConfigTimeoutSeconds = timeout;
  }
  if (const json* an = r.Find("analytics")) {
    Reader sub(*an, file, "/analytics");
    sub.Only({"url"});
    url(sub, "url", s.analyticsUrl);
  }
  if (const json* push = r.Find("push")) {
    Reader sub(*push, file, "/push");
    sub.Only({"appId"});
    sub.String("appId", s.pushAppId);
  }
  if (const json* ads = r.Find("ads")) {
    Reader sub(*ads, file, "/ads");
    sub.Only({"android", "ios", "testDevices"});
    // Each id is replaced on its own: an override holding just android/bannerId leaves the other
    // android ids and all the ios ids as they were.
    for (auto [key, ids] : {std::pair{"android", &s.androidAds}, std::pair{"ios", &s.iosAds}}) {
      const json* p = sub.Find(key);
      if (!p) continue;
      Reader pr(*p, file, sub.At(key));
      pr.Only({"appId", "interstitialId", "rewardedVideoId", "bannerId"});
      pr.String("appId", ids->appId);
      pr.String("interstitialId", ids->interstitialId);
      pr.String("rewardedVideoId", ids->rewardedVideoId);
      pr.String("bannerId", ids->bannerId);
    }
    if (const json* devices = sub.Find("testDevices")) {
      if (!devices->is_array()) throw ContentError(file, "/ads/testDevices", "expected an array of device ids");
      // A list replaces the earlier file's list as a whole instead of adding to it, so an empty
      // array removes every device named so far.
      s.testDeviceIds.clear();
      for (size_t i = 0; i < devices->size(); ++i) {
        if (!(*devices)[i].is_string()) {
          throw ContentError(file, "/ads/testDevices/" + std::to_string(i), "expected a device id (a string)");
        }
        s.testDeviceIds.push_back((*devices)[i].get<std::string>());
      }
    }
  }
}

// Appends to out in file order, so the caller passes an empty config. Each level is moved in after
// all its tier kinds have parsed; an error in level 3 leaves levels 0 to 2 in out.
void LoadLevels(const std::string& file, const json& doc, LevelConfig& out) {
  Reader r(doc, file, "");
  r.Only({"levels"});
  const json* levels = r.Find("levels");
  if (!levels || !levels->is_array()) throw ContentError(file, "/levels", "expected an array of levels");
  if (levels->empty()) throw ContentError(file, "/levels", "the level list needs at least one level");
  AtMost(*levels, kMaxLevels, file, "/levels", "levels");
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string at = "/levels/" + std::to_string(i);
    Reader lr((*levels)[i], file, at);
    lr.Only({"levelName", "GyrelPath"});
    LevelData level;
    lr.String("levelName", level.levelName);
    const json* path = lr.Find("GyrelPath");
    if (!path || !path->is_array() || path->empty()) throw ContentError(file, at + "/GyrelPath", "a level needs a list of tier kinds");
    AtMost(*path, kMaxTiersPerLevel, file, at + "/GyrelPath", "tiers in one level");
    for (size_t k = 0; k < path->size(); ++k) {
      const json& kind = (*path)[k];
      // A value that is not a string and a name that is not a tier kind both end as nullopt, so
      // one error covers both and points at the entry, for instance /levels/2/GyrelPath/7.
      auto parsed = kind.is_string() ? GyrelEnumFromName(kind.get<std::string>()) : std::nullopt;
      if (!parsed) {
        throw ContentError(file, at + "/GyrelPath/" + std::to_string(k),
                           "unknown tier kind (Start, Easy, Normal, Hard, VeryHard, Insane or Joker)");
      }
      level.GyrelPath.push_back(*parsed);
    }
    out.Levels.push_back(std::move(level));
  }
}

// The distance between tiers, which their poles are built to span.
void ReadTierSpacing(const std::string& file, const json& doc, TierShape& shape) {
  // Runs before the TierBuilder is made, since the builder takes the shape. It skips the check for
  // unknown keys because LoadTiers does that on the same document. The negated test also refuses
  // NaN.
  Reader r(doc, file, "");
  r.Float("spacing", shape.spacing);
  if (!(shape.spacing > 0)) throw ContentError(file, "/spacing", "the tiers need a positive spacing");
}

// A length as an author wrote it ("5", "4.5").
std::string Length(float v) {
  // Stream output drops trailing zeros, where std::to_string would print 5 as "5.000000".
  std::ostringstream out;
  out << v;
  return out.str();
}

// The place of the game controller's tier spacing in the scene file.
std::string MarginPlace(const json& sceneDoc) {
  // Used for an error message after the scene has loaded, so it relies on "objects" being there.
  // It gives a place such as /objects/1/components/2/_gyrelMargin, and falls back to /objects when
  // no listed object carries the controller directly.
  const json& objs = sceneDoc["objects"];
  for (size_t i = 0; i < objs.size(); ++i) {
    const json& comps = objs[i].value("components", json::array());
    for (size_t k = 0; k < comps.size(); ++k) {
      if (comps[k].value("type", "") == GameController::kTypeName) {
        return "/objects/" + std::to_string(i) + "/components/" + std::to_string(k) + "/_gyrelMargin";
      }
    }
  }
  return "/objects";
}

// Builds every tier template at load time and files it under its kind. Needs the named templates
// loaded already, as the builder works through the loader that holds them.
void LoadTiers(const std::string& file, const json& doc, TierBuilder& builder, GyrelConfig& out) {
  Reader r(doc, file, "");
  r.Only({"spacing", "StartGroup", "Easy", "Normal", "Hard", "VeryHard", "Insane", "Joker"});
  const std::pair<const char*, GyrelConfig::TemplateList*> groups[] = {
      {"StartGroup", &out.StartGroup}, {"Easy", &out.Easy},         {"Normal", &out.Normal},
      {"Hard", &out.Hard},             {"VeryHard", &out.VeryHard}, {"Insane", &out.Insane},
      {"Joker", &out.Joker}};
  for (const auto& [key, list] : groups) {
    const json* tiers = r.Find(key);
    // A kind may be missing, which leaves its list empty; the start group is the exception and is
    // checked after the loop.
    if (!tiers) continue;
    if (!tiers->is_array()) throw ContentError(file, std::string("/") + key, "expected an array of tiers");
    AtMost(*tiers, kMaxTemplatesPerKind, file, std::string("/") + key, "tiers of one kind");
    for (size_t i = 0; i < tiers->size(); ++i) {
      // The list stores the address of what Build returns, so the built templates must stay where
      // they are for as long as the GyrelConfig is used. The place passed along, such as /Hard/3,
      // lets a fault inside a tier name its exact spot.
      list->push_back(&builder.Build((*tiers)[i], file, std::string("/") + key + "/" + std::to_string(i)));
    }
  }
  if (out.StartGroup.empty()) throw ContentError(file, "/StartGroup", "the start group needs at least one tier");
  out.emptyTemplate = &builder.Empty();
}

// The ad network's test devices and how it fills requests.
void LoadAdNetwork(const std::string& file, const json& doc, AdmobConfig& c) {
  if (auto it = doc.find("testDevices"); it != doc.end()) {
    if (!it->is_array()) throw ContentError(file, "/testDevices", "expected an array of device ids");
    // The file's list replaces the configured one. When the key is absent the existing list stays.
    c.testDevices.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const json& id = (*it)[i];
      const std::string place = "/testDevices/" + std::to_string(i);
      if (!id.is_string() || id.get<std::string>().size() != 32 ||
          id.get<std::string>().find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        throw ContentError(file, place, "a test device id is 32 hexadecimal digits");
      }
      c.testDevices.push_back(id.get<std::string>());
    }
  }
  // Without a network block the settings keep their defaults, and the range checks below are
  // skipped.
  const json* network = doc.contains("network") ? &doc["network"] : nullptr;
  if (!network) return;
  Reader r(*network, file, "/network");
  r.Only({"latencySeconds", "fillRate", "expirySeconds", "deterministic", "seed",
          "interstitialCloseAfterSeconds", "rewardedVideoSeconds"});
  sdk::ads::AdNetworkSettings& n = c.network;
  r.Float("latencySeconds", n.latencySeconds);
  r.Float("fillRate", n.fillRate);
  r.Float("expirySeconds", n.expirySeconds);
  r.Float("interstitialCloseAfterSeconds", n.interstitialCloseAfterSeconds);
  r.Float("rewardedVideoSeconds", n.rewardedVideoSeconds);
  // Read as a signed int so that a negative seed can be refused; converted straight to uint32_t,
  // -1 would become 4294967295. An absent seed is stored as 0.
  int seed = 0;
  r.Int("seed", seed);
  if (seed < 0) throw ContentError(file, "/network/seed", "the seed cannot be negative");
  n.seed = static_cast<uint32_t>(seed);
  if (auto it = network->find("deterministic"); it != network->end()) {
    if (!it->is_boolean()) throw ContentError(file, "/network/deterministic", "expected true or false");
    n.deterministic = it->get<bool>();
  }
  // These checks run on the final values, whether from the file or a default. The negated
  // comparison makes NaN fail as well.
  const auto atLeastZero = [&](const char* key, float v) {
    if (!(v >= 0)) throw ContentError(file, std::string("/network/") + key, "cannot be negative");
  };
  atLeastZero("latencySeconds", n.latencySeconds);
  atLeastZero("expirySeconds", n.expirySeconds);
  // The player sits through these on a full-screen ad, with the game held:
  // an interstitial that cannot be closed for hours is a stuck screen, and a
  // video that long never earns its reward.
  const auto atMost = [&](const char* key, float v, float most) {
    // The limit itself passes: 60 seconds is accepted for closing an interstitial and 60.5 is
    // refused. The message prints the found value through Length, so it reads as "60.5".
    if (!(v <= most)) {
      throw ContentError(file, std::string("/network/") + key,
                         "at most " + std::to_string(static_cast<int>(most)) + " seconds, found " + Length(v));
    }
  };
  atLeastZero("interstitialCloseAfterSeconds", n.interstitialCloseAfterSeconds);
  atMost("interstitialCloseAfterSeconds", n.interstitialCloseAfterSeconds, kMostInterstitialCloseSeconds);
  atLeastZero("rewardedVideoSeconds", n.rewardedVideoSeconds);
  atMost("rewardedVideoSeconds", n.rewardedVideoSeconds, kMostRewardedVideoSeconds);
  if (!(n.fillRate >= 0 && n.fillRate <= 1)) throw ContentError(file, "/network/fillRate", "expected 0 to 1");
}

// Absent keys keep the defaults of AdmobConfig. The ad ids read here do not last: LoadGameContent
// replaces them with those from the settings files.
void LoadAdmob(const std::string& file, const json& doc, AdmobConfig& c) {
  Reader r(doc, file, "");
  r.Only({"bannerOn", "deathCountBeforeInterstitial", "timeBetweenDeathInterstitials",
          "timeBetweenLevelInterstitials", "bannerRequestAttempts", "interRequestAttempts",
          "videoRequestAttempts", "bannerRequestPeriod", "interRequestPeriod", "videoRequestPeriod",
          "admobID", "intersitialID", "videoID", "bannerID", "ios_admobID", "ios_intersitialID",
          "ios_videoID", "ios_bannerID", "testDevices", "network"});
  r.Int("bannerOn", c.bannerOn);
  r.Int("deathCountBeforeInterstitial", c.deathCountBeforeInterstitial);
  r.Int("timeBetweenDeathInterstitials", c.timeBetweenDeathInterstitials);
  r.Int("timeBetweenLevelInterstitials", c.timeBetweenLevelInterstitials);
  r.Int("bannerRequestAttempts", c.bannerRequestAttempts);
  r.Int("interRequestAttempts", c.interRequestAttempts);
  r.Int("videoRequestAttempts", c.videoRequestAttempts);
  r.Float("bannerRequestPeriod", c.bannerRequestPeriod);
  r.Float("interRequestPeriod", c.interRequestPeriod);
  r.Float("videoRequestPeriod", c.videoRequestPeriod);
  r.String("admobID", c.admobID);
  r.String("intersitialID", c.intersitialID);
  r.String("videoID", c.videoID);
  r.String("bannerID", c.bannerID);
  r.String("ios_admobID", c.ios_admobID);
  r.String("ios_intersitialID", c.ios_intersitialID);
  r.String("ios_videoID", c.ios_videoID);
  r.String("ios_bannerID", c.ios_bannerID);
  LoadAdNetwork(file, doc, c);
}

// Order matters: a skin's position in this list is the number its button passes and the button it
// appears on, so reordering the file changes which button shows which skin.
void LoadSkins(const std::string& file, const json& doc, std::vector<BallSkinAsset>& out) {
  Reader r(doc, file, "");
  r.Only({"skins"});
  const json* skins = r.Find("skins");
  if (!skins || !skins->is_array() || skins->empty()) throw ContentError(file, "/skins", "the skin list needs at least one skin");
  AtMost(*skins, kMaxSkins, file, "/skins", "skins");
  for (size_t i = 0; i < skins->size(); ++i) {
    const std::string at = "/skins/" + std::to_string(i);
    Reader sr((*skins)[i], file, at);
    sr.Only({"name", "unlockCondition", "minRequiredValue", "icon", "ballColor", "trailColor",
             "flareColors", "splashColors", "bounceColors"});
    BallSkinAsset s;
    sr.String("name", s.skin.name);
    // A skin without a condition unlocks by level. The comparison is exact, so "level" in lower
    // case is refused rather than read as the default.
    std::string condition = "Level";
    sr.String("unlockCondition", condition);
    if (condition == "Level") {
      s.skin.unlockCondition = ConditionType::Level;
    } else if (condition == "Score") {
      s.skin.unlockCondition = ConditionType::Score;
    } else {
      throw ContentError(file, at + "/unlockCondition", "expected \"Level\" or \"Score\"");
    }
    sr.Int("minRequiredValue", s.skin.minRequiredValue);
    sr.String("icon", s.icon);
    sr.Colour("ballColor", s.ballColor);
    sr.Colour("trailColor", s.trailColor);
    sr.ColourPair("flareColors", s.flareColors);
    sr.ColourPair("splashColors", s.splashColors);
    sr.ColourPair("bounceColors", s.bounceColors);
    out.push_back(std::move(s));
  }
}

// Colours a theme leaves out keep the defaults of ColorTheme. Themes are appended in file order,
// and an empty list is refused so that there is at least one to use.
void LoadThemes(const std::string& file, const json& doc, std::vector<ColorTheme>& out) {
  Reader r(doc, file, "");
  r.Only({"themes"});
  const json* themes = r.Find("themes");
  if (!themes || !themes->is_array() || themes->empty()) throw ContentError(file, "/themes", "the theme list needs at least one theme");
  AtMost(*themes, kMaxThemes, file, "/themes", "themes");
  for (size_t i = 0; i < themes->size(); ++i) {
    Reader tr((*themes)[i], file, "/themes/" + std::to_string(i));
    tr.Only({"name", "wallColor", "obstacleColor", "breakableColor", "boostColor", "tunnelColor", "backgroundColor"});
    ColorTheme t;
    tr.String("name", t.name);
    tr.Colour("wallColor", t.wallColor);
    tr.Colour("obstacleColor", t.obstacleColor);
    tr.Colour("breakableColor", t.breakableColor);
    tr.Colour("boostColor", t.boostColor);
    tr.Colour("tunnelColor", t.tunnelColor);
    tr.Colour("backgroundColor", t.backgroundColor);
    out.push_back(std::move(t));
  }
}

// Searches root by root and returns the first match, so with two matches the earlier root wins.
// Returns null when there is none, and each caller decides whether that is an error.
template <class T>
T* FindComponent(engine::Scene& scene, const std::vector<engine::Object*>& roots) {
  for (engine::Object* r : roots) {
    if (T* t = r->GetComponentInChildren<T>(true)) return t;
  }
  (void)scene;
  return nullptr;
}

}  // namespace

// The set is created on the first call and lives until the program ends, so the reference can be
// kept. Both loaders get it, which holds templates and scene objects to the same tags.
const std::set<std::string>& KnownTags() {
  static const std::set<std::string> tags{"Untagged", "End",   "Boost",      "Obstacle",
                                          "Breakable", "Score", "MainCamera", "Player"};
  return tags;
}

// Must run before the registry is passed to LoadGameContent or to a scene build, whose loaders
// work from it. A new component type that content should name has to be added here.
void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<GameRoot>();
  registry.Register<SceneLoader>();
  registry.Register<ApplicationPauseListener>();
  registry.Register<FacebookInit>();
  registry.Register<GameController>();
  registry.Register<BallController>();
  registry.Register<TimeSlow>();
  registry.Register<UIController>();
  registry.Register<AdScreen>();
  registry.Register<SaveNotice>();
  registry.Register<BallMaterialApplier>();
  registry.Register<GyrelMaterialApplier>();
  registry.Register<GyrelRenderer>();
  registry.Register<FpsCounterComponent>();
  registry.Register<takeScreenShot>();
  registry.Register<DeveloperOverlay>();
  registry.Register<engine::Text>();
  registry.Register<engine::Image>();
  registry.Register<engine::Button>();
  registry.Register<engine::AudioSourceComponent>();
  registry.Register<AudioControl>();
  registry.Register<engine::Rigidbody>();
  registry.Register<engine::SphereCollider>();
  registry.Register<engine::BoxCollider>();
  registry.Register<engine::MeshCollider>();
  registry.Register<engine::ParticleEmitter>();
  registry.Register<engine::TrailRenderer>();
  registry.Register<engine::Animator>();
  registry.Register<engine::EffectsFlight>();
  registry.Register<engine::MeshRenderer>();
  registry.Register<engine::SpriteRenderer>();
  registry.Register<engine::ScreenRect>();
  registry.Register<engine::UiEventSystem>();
  registry.Register<engine::UiAppear>();
  RegisterPieceComponents(registry);
}

// The file order carries dependencies: settings come after admob.json because they replace its
// ids, and templates come before tiers because tiers are built from them. The scene is needed here
// already, as the loader and the tier builder both work in it.
void LoadGameContent(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                     const engine::ComponentRegistry& registry, GameContent& content) {
  engine::ObjectLoader loader(scene, registry, content.templates, KnownTags());
  const std::string levels = dir + "/levels.json";
  LoadLevels(levels, ReadJson(files, levels), content.levels);
  const std::string admob = dir + "/admob.json";
  LoadAdmob(admob, ReadJson(files, admob), content.admob);
  const std::string skins = dir + "/skins.json";
  LoadSkins(skins, ReadJson(files, skins), content.skins);
  const std::string themes = dir + "/themes.json";
  LoadThemes(themes, ReadJson(files, themes), content.themes);
  // Faults in settings files are rethrown as SettingsError with the same file, place and text, so
  // a caller can tell them from faults in the other content files.
  try {
    LoadSettingsFile(files, dir + "/settings.json", dir, content.settings);
    // Overrides apply in list order on top of settings.json, so where two files give the same key
    // the later one wins.
    for (const std::string& extra : content.settingsOverrides) LoadSettingsFile(files, extra, dir, content.settings);
  } catch (const ContentError& e) {
    throw SettingsError(e.file(), e.place(), e.fault());
  }
  // The ad ids are account settings: the settings files give them to the ad
  // configuration, which the ad service reads.
  const GameSettings& set = content.settings;
  AdmobConfig& ads = content.admob;
  // Copied without a test for empty, so an id that no settings file gives ends up empty even if
  // admob.json had one. The test devices below are treated differently.
  ads.admobID = set.androidAds.appId;
  ads.intersitialID = set.androidAds.interstitialId;
  ads.videoID = set.androidAds.rewardedVideoId;
  ads.bannerID = set.androidAds.bannerId;
  ads.ios_admobID = set.iosAds.appId;
  ads.ios_intersitialID = set.iosAds.interstitialId;
  ads.ios_videoID = set.iosAds.rewardedVideoId;
  ads.ios_bannerID = set.iosAds.bannerId;
  // The test devices are account settings too; a content file's own list
  // stands only where no settings file names any.
  if (!set.testDeviceIds.empty()) ads.testDevices = set.testDeviceIds;
  const std::string templates = dir + "/templates.json";
  {
    const json doc = ReadJson(files, templates);
    Reader r(doc, templates, "");
    r.Only({"templates"});
    const json* list = r.Find("templates");
    if (!list || !list->is_object()) throw ContentError(templates, "/templates", "expected an object of named templates");
    AtMost(*list, kMaxTemplates, templates, "/templates", "templates");
    // nlohmann::json keeps object keys sorted, so templates load in alphabetical order and not in
    // the order of the file.
    for (auto it = list->begin(); it != list->end(); ++it) {
      loader.LoadTemplate(it.key(), it.value(), templates, engine::ContentPlace("/templates", it.key()));
    }
  }
  const std::string tiers = dir + "/tiers.json";
  const json tiersDoc = ReadJson(files, tiers);
  // The spacing has to be in content.tierShape before the builder is made from it; the same value
  // is later compared with the scene's own tier margin.
  ReadTierSpacing(tiers, tiersDoc, content.tierShape);
  TierBuilder builder(scene, loader, content.tierShape);
  LoadTiers(tiers, tiersDoc, builder, content.tiers);
}

namespace {

// Decides the last step of BuildGameScene: activate the loaded objects, or check them and leave
// them asleep. The steps before it are shared, so a check goes through the same faults as a real
// load.
enum class SceneStart { Wake, Asleep };

// Needs a GameContent already filled by LoadGameContent. The scene's components receive pointers
// into it, so it must stay alive and in place as long as the scene does.
void BuildGameScene(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                    const engine::ComponentRegistry& registry, GameContent& content, SceneStart start) {
  const std::string file = dir + "/scene.json";
  engine::ObjectLoader loader(scene, registry, content.templates, KnownTags());
  const json doc = ReadJson(files, file);
  loader.LoadSceneObjects(doc, file);

  // The scene's components get the content that is not authored in the scene file.
  std::vector<engine::Object*> roots;
  // Collects the objects at the top of the scene file, which limits the component searches and
  // button binding below to this scene's trees. The names are also recorded in content.sceneRoots.
  const json& objs = doc["objects"];
  for (const auto& o : objs) {
    const std::string name = o.value("name", "");
    if (engine::Object* found = scene.Find(name)) {
      roots.push_back(found);
      content.sceneRoots.push_back(name);
    }
  }
  GameRoot* root = FindComponent<GameRoot>(scene, roots);
  if (!root) throw ContentError(file, "/objects", "the scene needs an object with a GameRoot");
  // Set before anything is activated, so components find their content in place when they wake.
  // These are pointers, not copies, unlike the skins and themes assigned further down.
  root->GyrelConfig = &content.tiers;
  root->LevelConfig = &content.levels;
  root->AdmobConfig = &content.admob;
  root->Settings = &content.settings;
  if (auto* gc = FindComponent<GameController>(scene, roots)) {
    gc->privacyUrl = content.settings.privacyUrl;
    // The tiers' poles were built for one spacing; a tower stacked at another
    // would show its pole broken or poking through the tiers.
    if (std::abs(gc->_gyrelMargin - content.tierShape.spacing) > 1e-4f) {
      throw ContentError(file, MarginPlace(doc),
                         "the tower stacks its tiers " + Length(gc->_gyrelMargin) +
                             " apart but tiers.json /spacing builds them for " +
                             Length(content.tierShape.spacing));
    }
  }
  if (auto* skins = FindComponent<BallMaterialApplier>(scene, roots)) skins->ballSkins = content.skins;
  // Each skin's button shows a ball drawn in that skin's colours (only where
  // something draws the UI).
  if (auto* icons = scene.GetService<engine::IconAtlas>()) {
    for (size_t i = 0; i < content.skins.size(); ++i) {
      const BallSkinAsset& s = content.skins[i];
      // A skin without an icon name is skipped. The second flare colour is the one passed to the
      // picture, and a false result is reported against the skin's own entry in skins.json.
      if (!s.icon.empty() && !icons->AddBall(s.icon, s.ballColor, s.trailColor, s.flareColors[1])) {
        throw ContentError(dir + "/skins.json", "/skins/" + std::to_string(i) + "/icon",
                           "the picture atlas has no room left for this skin's picture");
      }
    }
  }
  if (auto* themes = FindComponent<GyrelMaterialApplier>(scene, roots)) themes->themes = content.themes;
  auto* game = FindComponent<GameController>(scene, roots);
  auto* ui = FindComponent<UIController>(scene, roots);
  // The earlier steps skip a missing controller quietly; from here on both are dereferenced, so
  // their absence becomes an error.
  if (!game || !ui) throw ContentError(file, "/objects", "the scene needs a GameController and a UIController");
  // The skins panel shows skin i on button i, and refreshes as many buttons
  // as there are skins: one button per skin, no more and no fewer.
  if (ui->ballSkinRectTransforms.size() != content.skins.size()) {
    throw ContentError(file, loader.PlaceOf(*ui) + "/ballSkinRectTransforms",
                       std::to_string(ui->ballSkinRectTransforms.size()) + " skin buttons for " +
                           std::to_string(content.skins.size()) +
                           " skins in skins.json; the skins panel needs one button per skin");
  }
  // Comes after the count check because a skin button's number is tested against the button list:
  // with equal counts, a valid button number is also a valid skin number. It comes before
  // activation so that no button wakes unbound.
  BindControls(roots, *game, *ui, file);
  if (start == SceneStart::Wake) {
    loader.ActivateLoaded();
  } else {
    loader.CheckLoaded();
  }
}

}  // namespace

// Call after LoadGameContent with the same content. The objects are activated as the last step, so
// a fault found while wiring them throws before that.
void LoadGameScene(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                   const engine::ComponentRegistry& registry, GameContent& content) {
  BuildGameScene(dir, files, scene, registry, content, SceneStart::Wake);
}

// Does the same work and throws the same wiring errors, but ends with the loader's check instead
// of activation, so the scene is not started.
void CheckGameScene(const std::string& dir, engine::FileSystem& files, engine::Scene& scene,
                    const engine::ComponentRegistry& registry, GameContent& content) {
  BuildGameScene(dir, files, scene, registry, content, SceneStart::Asleep);
}

}  // namespace gyrel
