/*
 * Keeps the SDK's state in memory and traces Init and ActivateApp; HideApp passes its flag to the
 * callback stored by the latest Init.
 */
#include "sdk/social/SocialSdk.h"

#include "engine/app/Trace.h"

namespace sdk {

SocialSdk& SocialSdk::Get() {
  static SocialSdk sdk;
  return sdk;
}

void SocialSdk::Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity) {
  ++initCalls;
  _onHide = std::move(onHideUnity);
  // A forced failure lasts for one Init; onInitComplete runs regardless, so IsInitialized tells
  // the outcome.
  _initialized = !failNextInit;
  failNextInit = false;
  engine::Trace::Get().Emit("social_sdk", [&] {
    return engine::Trace::Fields{{"call", "Init"}, {"initialized", _initialized}};
  });
  if (onInitComplete) onInitComplete();
}

void SocialSdk::ActivateApp() {
  ++activations;
  engine::Trace::Get().Emit("social_sdk", [&] { return engine::Trace::Fields{{"call", "ActivateApp"}}; });
}

void SocialSdk::HideApp(bool isGameShown) {
  if (_onHide) _onHide(isGameShown);
}

}  // namespace sdk
