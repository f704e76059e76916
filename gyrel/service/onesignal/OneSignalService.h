#pragma once
// Desktop stand-in for the push client: records its start.

#include "gyrel/service/onesignal/IOneSignalService.h"

namespace gyrel {

class OneSignalService : public IOneSignalService {
 public:
  void Init() override;
  bool initialised = false;
};

}  // namespace gyrel
