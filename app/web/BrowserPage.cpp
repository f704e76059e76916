#include "app/web/BrowserPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/GameSession.h"
#include "engine/app/Trace.h"

namespace gyrel::app::BrowserPage {

namespace {

std::function<bool()> g_frame;

void OneFrame() {
  static int shown = 0;
  if (!g_frame) return;
  if (!g_frame()) {
    g_frame = nullptr;
    emscripten_cancel_main_loop();
    return;
  }
  engine::Trace::Get().Flush();
  // The page hears of each frame shown (its loading text goes with the first).
  EM_ASM({ if (Module.onFrame) Module.onFrame($0); }, ++shown);
}

EM_BOOL VisibilityChanged(int /*eventType*/, const EmscriptenVisibilityChangeEvent* e, void* user) {
  // Called between frames: the game hears it as the desktop hears a
  // minimised window, before its next frame.
  static_cast<GameSession*>(user)->SetInBackground(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace

void Attach(GameSession& session) {
  emscripten_set_visibilitychange_callback(&session, EM_FALSE, VisibilityChanged);
}

void PlayFrames(std::function<bool()> frame) {
  g_frame = std::move(frame);
  // 0: the browser's own pace (requestAnimationFrame); the frame returns
  // each time, nothing waits.
  emscripten_set_main_loop(OneFrame, 0, 0);
}

}  // namespace gyrel::app::BrowserPage
