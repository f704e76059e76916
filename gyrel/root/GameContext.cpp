/*
 * Wires the game's services, signals and level model into the injector and starts the application
 * by dispatching one signal. The steps depend on their order: AddCoreComponents installs the
 * binder that can link signals to commands, MapBindings uses it to tie StartAppSignal to
 * StartAppCommand, and Launch dispatches that signal once the bindings are in place.
 */
#include "gyrel/root/GameContext.h"

#include "gyrel/admob/AdmobService.h"
#include "gyrel/commands/StartAppCommand.h"
#include "gyrel/model/level/LevelModel.h"
#include "gyrel/remoteconfig/FirebaseRemoteConfigHandler.h"
#include "gyrel/service/TaskService.h"
#include "gyrel/service/firebase/FirebaseService.h"
#include "gyrel/service/localpush/LocalPushService.h"
#include "gyrel/service/onesignal/OneSignalService.h"
#include "gyrel/signals/ClosedVideoSignal.h"
#include "gyrel/signals/RemoteConfigSuccessSignal.h"
#include "gyrel/signals/RewardBaseVideoCompletedSignal.h"
#include "gyrel/signals/StartAppSignal.h"

namespace gyrel {

void GameContext::AddCoreComponents() {
  engine::Context::AddCoreComponents();
  // Signals are to run commands: the default binder gives way to one that can.
  injector().Unbind<engine::CommandBinder>();
  injector().Bind<engine::CommandBinder, engine::SignalCommandBinder>();
}

void GameContext::MapBindings() {
  auto& in = injector();
  // StartAppSignal must be there for the command binding to listen on it.
  in.BindSingleton<StartAppSignal>();
  // The cast is valid only because AddCoreComponents bound SignalCommandBinder in place of the
  // default; another type there would make it undefined behaviour.
  static_cast<engine::SignalCommandBinder&>(commandBinder())
      .Bind<StartAppSignal, StartAppCommand>(in)
      .Once();
  in.BindSingleton<AdmobService>();
  in.BindSingleton<FirebaseRemoteConfigHandler>();
  in.BindSingleton<TaskService>();
  in.BindSingleton<RewardBaseVideoCompletedSignal>();
  in.BindSingleton<ClosedVideoSignal>();
  in.BindSingleton<RemoteConfigSuccessSignal>();
  in.BindSingleton<LevelModel>();
  // These three are bound under their interfaces, so an implementation can be swapped here without
  // changing the code that asks for it.
  in.Bind<IOneSignalService, OneSignalService>();
  in.Bind<IFirebaseService, FirebaseService>();
  in.Bind<ILocalPushService, LocalPushService>();
}

void GameContext::Launch() {
  injector().Get<StartAppSignal>().Dispatch();
}

}  // namespace gyrel
