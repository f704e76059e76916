// The browser build runs no other programs: every start fails, as a missing
// program would on the desktop, and the callers go on without it.
#include "sdk/notifications/Spawn.h"

namespace sdk {

int RunProgram(const std::vector<std::string>& /*argv*/) { return -1; }

}  // namespace sdk
