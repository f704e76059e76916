#pragma once
// Ad pacing settings and the ad network's ids (read from a settings file;
// the ids are account settings, never compiled in).

#include <string>
#include <vector>

#include "sdk/ads/AdNetwork.h"

namespace gyrel {

/// The authored ad settings.
struct AdmobConfig {
  int bannerOn = 1;
  int deathCountBeforeInterstitial = 3;
  int timeBetweenDeathInterstitials = 30;
  int timeBetweenLevelInterstitials = 90;
  int bannerRequestAttempts = 5;
  int interRequestAttempts = 5;
  int videoRequestAttempts = 5;
  float bannerRequestPeriod = 10;
  float interRequestPeriod = 10;
  float videoRequestPeriod = 10;
  std::string admobID;
  std::string intersitialID;
  std::string videoID;
  std::string bannerID;
  std::string ios_admobID;
  std::string ios_intersitialID;
  std::string ios_videoID;
  std::string ios_bannerID;
  /// The devices that must only get test ads (32 hexadecimal digits each).
  std::vector<std::string> testDevices;
  /// How the desktop's own ad network fills requests.
  sdk::ads::AdNetworkSettings network;
};

}  // namespace gyrel
