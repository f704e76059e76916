#pragma once
// The game's deployment settings: account ids and the addresses of the
// services it talks to. They come from a settings file, never from the code.

#include <string>
#include <vector>

namespace gyrel {

/// One platform's ad ids.
struct AdIds {
  std::string appId;
  std::string interstitialId;
  std::string rewardedVideoId;
  std::string bannerId;
};

/// Settings that are not part of the scene.
struct GameSettings {
  /// The privacy page (the game's own page by default).
  std::string privacyUrl;
  /// The remote settings' server; empty: none, the in-app defaults apply.
  std::string remoteConfigUrl;
  /// The longest a remote-settings fetch may take, in seconds.
  double remoteConfigTimeoutSeconds = 10;
  /// Where analytics events are sent in batches; empty: they stay on disk.
  std::string analyticsUrl;
  /// The push service's application id.
  std::string pushAppId;
  /// The ad network's ids on each platform, and the devices that get test ads.
  AdIds androidAds, iosAds;
  std::vector<std::string> testDeviceIds;
};

}  // namespace gyrel
