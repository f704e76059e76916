#pragma once
// Desktop stand-in for the local-notification manager: records its start.

#include "gyrel/service/localpush/ILocalPushService.h"

namespace gyrel {

class LocalPushService : public ILocalPushService {
 public:
  void Init() override;
  bool initialised = false;
};

}  // namespace gyrel
