/*
 * Gives the content registry the component types that the camera, the level pieces and their
 * debris are built from, in one call.
 */
#include "gyrel/view/gyrel/component/RegisterPieceComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "gyrel/view/camera/CameraController.h"
#include "gyrel/view/camera/CameraShaker.h"
#include "gyrel/view/effects/EffectDestroyer.h"
#include "gyrel/view/effects/FracturableObject.h"
#include "gyrel/view/effects/FracturePiece.h"
#include "gyrel/view/gyrel/component/BoomerangRotatingComponent.h"
#include "gyrel/view/gyrel/component/DirectionalBoomerang.h"
#include "gyrel/view/gyrel/component/DirectionalRotating.h"
#include "gyrel/view/gyrel/component/GyrelBase.h"
#include "gyrel/view/gyrel/component/Obstacle.h"
#include "gyrel/view/gyrel/component/RotatingComponent.h"

namespace gyrel {

void RegisterPieceComponents(engine::ComponentRegistry& registry) {
  registry.Register<engine::Camera>();
  registry.Register<CameraController>();
  registry.Register<CameraShaker>();
  // Registered in its own right as well as being the base of the four motions below: alone it is
  // the still block.
  registry.Register<Obstacle>();
  registry.Register<RotatingComponent>();
  registry.Register<DirectionalRotating>();
  registry.Register<BoomerangRotatingComponent>();
  registry.Register<DirectionalBoomerang>();
  // FracturedCopyLink is not in this list because GyrelBase adds it in code to any debris copy
  // that lacks one.
  registry.Register<GyrelBase>();
  registry.Register<FracturableObject>();
  registry.Register<FracturePiece>();
  registry.Register<EffectDestroyer>();
}

}  // namespace gyrel
