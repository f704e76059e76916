#include "gyrel/service/localpush/LocalPushService.h"

#include "gyrel/service/StandIn.h"

namespace gyrel {

void LocalPushService::Init() {
  initialised = true;
  RecordServiceCall("LocalPushService", "Init");
}

}  // namespace gyrel
