/*
 * Traces the request for build index 1 first, then passes it to the application's run loop.
 */
#include "gyrel/root/SceneLoader.h"

#include "engine/app/Application.h"
#include "engine/app/Trace.h"

namespace gyrel {

void SceneLoader::LoadScene() {
  engine::Trace::Get().Emit("load_scene", [&] { return engine::Trace::Fields{{"buildIndex", 1}}; });
  engine::Application::RequestLoadScene(1);
}

}  // namespace gyrel
