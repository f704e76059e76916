#include "gyrel/service/TaskService.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace gyrel {

void TaskService::Add(engine::Component& host, float delay, Task task) {
  _behaviour = &host;
  // DoTask: wait `delay` seconds of scaled time, then run the task once.
  host.scene().scheduler().StartRoutine(host, engine::WaitThen(delay, std::move(task)));
}

}  // namespace gyrel
