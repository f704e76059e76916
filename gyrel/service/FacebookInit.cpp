#include "gyrel/service/FacebookInit.h"

#include <spdlog/spdlog.h>

#include "engine/core/Scene.h"
#include "sdk/social/SocialSdk.h"

namespace gyrel {

namespace {
// An SDK registered as a service of the scene takes precedence over the shared instance.
sdk::SocialSdk& Social(engine::Scene& scene) {
  sdk::SocialSdk* social = scene.GetService<sdk::SocialSdk>();
  return social ? *social : sdk::SocialSdk::Get();
}
}  // namespace

void FacebookInit::Awake() {
  sdk::SocialSdk& social = Social(scene());
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  // Both callbacks capture this, so the component must still exist whenever the SDK calls them.
  social.Init([this] { InitCallback(); }, [this](bool shown) { OnHideUnity(shown); });
}

void FacebookInit::InitCallback() {
  sdk::SocialSdk& social = Social(scene());
  // Being called back does not by itself mean success, so the state is asked again; on failure the
  // error is logged and nothing is retried.
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    spdlog::error("Facebook couldn't initalized");
  }
}

void FacebookInit::OnHideUnity(bool isGameShown) {
  // Written directly: the time-scale controller goes on with its own steps.
  scene().time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace gyrel
