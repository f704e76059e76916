#include "app/web/BrowserPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/app/Trace.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"

namespace gyrel::app::BrowserPage {

namespace {

std::function<bool()> g_frame;
std::function<void()> g_afterShown;
GameSession* g_session = nullptr;

// Each control shown on screen (a button on an active object with a place on
// screen) and each message (a text with something to say outside the
// controls), with its rectangle in CSS pixels from the page's top left.
struct ShownUi {
  nlohmann::json controls = nlohmann::json::array();
  nlohmann::json messages = nlohmann::json::array();
};

void CollectShown(const engine::Object& o, const std::string& path, bool inControl, const engine::UiCanvas& canvas,
                  float cssPerPixel, ShownUi& out) {
  if (!o.activeInHierarchy()) return;
  const std::string here = path.empty() ? o.name() : path + "/" + o.name();
  const auto* button = o.GetComponent<engine::Button>();
  const auto* text = o.GetComponent<engine::Text>();
  const auto* rect = o.GetComponent<engine::ScreenRect>();
  const bool control = button && button->enabled();
  const bool message = !inControl && !control && text && text->enabled() && !text->text().empty();
  if (rect && rect->enabled() && (control || message)) {
    const engine::PixelRect r = rect->Layout(canvas);
    nlohmann::json place = {{"path", here}, {"left", r.x0 * cssPerPixel}, {"top", (canvas.height - r.y1) * cssPerPixel},
                            {"width", r.width() * cssPerPixel}, {"height", r.height() * cssPerPixel}};
    if (control) {
      out.controls.push_back(std::move(place));
    } else {
      place["text"] = text->text();
      out.messages.push_back(std::move(place));
    }
  }
  for (const engine::Transform* child : o.transform().children()) {
    CollectShown(child->object(), here, inControl || control, canvas, cssPerPixel, out);
  }
}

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
  // A task posted now runs after the browser's frame, which this animation
  // frame is part of, is done: a task cannot start inside another.
  if (g_afterShown) EM_ASM({ Module.gyrelAfterShown(); });
}

EM_BOOL VisibilityChanged(int /*eventType*/, const EmscriptenVisibilityChangeEvent* e, void* user) {
  // Called between frames: the game hears it as the desktop hears a
  // minimised window, before its next frame.
  static_cast<GameSession*>(user)->SetInBackground(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace

void Attach(GameSession& session) {
  g_session = &session;
  emscripten_set_visibilitychange_callback(&session, EM_FALSE, VisibilityChanged);
}

void PlayFrames(std::function<bool()> frame, std::function<void()> afterShown) {
  g_frame = std::move(frame);
  g_afterShown = std::move(afterShown);
  if (g_afterShown) {
    // The browser's task scheduler where it has one (a task costs less than a
    // message: nothing to copy), else a message to the page itself.
    EM_ASM({
      var run = function () { Module._gyrel_after_shown(); };
      if (typeof scheduler !== 'undefined' && scheduler.postTask) {
        Module.gyrelAfterShown = function () { scheduler.postTask(run); };
      } else {
        var channel = new MessageChannel();
        channel.port1.onmessage = run;
        Module.gyrelAfterShown = function () { channel.port2.postMessage(0); };
      }
    });
  }
  // 0: the browser's own pace (requestAnimationFrame); the frame returns
  // each time, nothing waits.
  emscripten_set_main_loop(OneFrame, 0, 0);
}

// The page's task after each frame (see OneFrame).
extern "C" EMSCRIPTEN_KEEPALIVE void gyrel_after_shown() {
  if (g_afterShown && g_frame) g_afterShown();
}

// The page's (and its test's) look at the UI as laid out now: the controls
// and messages shown, as JSON in Module.shownControls and Module.shownMessages.
extern "C" EMSCRIPTEN_KEEPALIVE void gyrel_report_controls() {
  ShownUi out;
  int w = 0, h = 0;
  double cssW = 0, cssH = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  if (g_session && w > 0 && h > 0) {
    const engine::UiCanvas canvas = engine::UiCanvas::ForWindow(static_cast<float>(w), static_cast<float>(h));
    if (const engine::Object* ui = g_session->scene().Find("UI")) {
      CollectShown(*ui, "", false, canvas, static_cast<float>(cssW / w), out);
    }
  }
  EM_ASM({
    Module.shownControls = JSON.parse(UTF8ToString($0));
    Module.shownMessages = JSON.parse(UTF8ToString($1));
  }, out.controls.dump().c_str(), out.messages.dump().c_str());
}

}  // namespace gyrel::app::BrowserPage

