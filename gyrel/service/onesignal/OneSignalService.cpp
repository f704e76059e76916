#include "gyrel/service/onesignal/OneSignalService.h"

#include "gyrel/service/StandIn.h"

namespace gyrel {

void OneSignalService::Init() {
  initialised = true;
  RecordServiceCall("OneSignalService", "Init");
}

}  // namespace gyrel
