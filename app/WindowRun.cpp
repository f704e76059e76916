#include "app/WindowRun.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/GameSession.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/LoadingLaunch.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Scene.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/HudRenderer.h"
#include "engine/render/ProgramCache.h"
#include "engine/app/SceneHold.h"
#include "engine/render/ScreenshotWriter.h"

namespace gyrel::app {

using Clock = std::chrono::steady_clock;

struct WindowRun::Impl {
  GameSession* session = nullptr;
  WindowRunSettings settings;
  std::unique_ptr<engine::SdlWindow> window;
  engine::PosixFileSystem files;  // where the kept programs are read and written
  std::unique_ptr<engine::ProgramCache> programs;
  engine::GlRenderer renderer;
  std::unique_ptr<SceneDrawing> drawing;
  engine::WindowEvents events;
  std::vector<uint8_t> pixels;
  std::vector<std::string> failures;
  std::vector<bool> written;
  Clock::time_point lastFrame{};
  Clock::time_point nextFrame{};
  bool captureRequested = false;
  bool screenSaverHeldOff = false;
  // The window lost its picture (uncovered, resized, shown again): the next
  // frame is drawn whole even if nothing in the game moved.
  bool repaint = true;
  // Whether this frame was drawn (a still screen is shown again unchanged).
  bool drew = false;
  long framesDrawn = 0;
  // A frame prepared but not yet handed to GL (drawAtNextFrame).
  bool prepared = false;
  // The prepared frame was handed to GL between frames (DrawPrepared).
  bool drawnBetween = false;

  // Frame step 8: draw, then read back what is due, before the swap.
  void Render() {
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    engine::Scene& scene = session->scene();
    // Under a full-screen ad the game's effects stand still with the game.
    const engine::SceneHold* hold = scene.GetService<engine::SceneHold>();
    renderer.effects().Advance(hold && hold->Holding() ? 0.0f : scene.time().deltaTime());
    // Frames are counted as run, held ones included.
    const long frame = scene.time().frameCount() + session->loop().heldFrames();
    // A frame that looks as the one on screen is not drawn again, unless a
    // picture of it is due (a window's back buffer holds nothing after a
    // swap) or the window lost what it showed.
    const bool picture = captureRequested || ScreenshotDue(frame);
    if (!renderer.PrepareIfChanged(scene, drawing->renderList, &drawing->materials, w, h, repaint || picture)) return;
    repaint = false;
    // A drawable of a new size (turned, rescaled) was cleared: it is drawn
    // at once, so no frame shows it empty.
    const bool sameSize = w == renderer.submittedWidth() && h == renderer.submittedHeight();
    if (settings.drawAtNextFrame && framesDrawn > 0 && sameSize && !picture) {
      prepared = true;
      return;
    }
    Submit();
    for (size_t i = 0; i < settings.screenshots.size(); ++i) {
      if (settings.screenshots[i].first == frame && !written[i]) {
        written[i] = true;
        Write(settings.screenshots[i].second);
      }
    }
    if (captureRequested) {
      captureRequested = false;
      Write(CapturePath(frame));
    }
  }

  void Submit() {
    renderer.Submit(drawing->renderList);
    drew = true;
    ++framesDrawn;
  }

  // The frame prepared at the end of the last one goes to the GPU, unless
  // the drawable changed size since (this frame then draws itself anew).
  void SubmitPrepared() {
    if (!prepared) return;
    prepared = false;
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    if (w != renderer.preparedWidth() || h != renderer.preparedHeight()) {
      repaint = true;
      return;
    }
    Submit();
    renderer.Flush();
  }

  bool ScreenshotDue(long frame) const {
    for (size_t i = 0; i < settings.screenshots.size(); ++i) {
      if (settings.screenshots[i].first == frame && !written[i]) return true;
    }
    return false;
  }

  void Write(const std::string& path) {
    int w = 0, h = 0;
    std::string error;
    if (!renderer.ReadPixels(pixels, w, h)) {
      error = "the frame could not be read back";
    } else if (engine::ScreenshotWriter::WritePng(path, w, h, pixels, &error)) {
      spdlog::info("[window] wrote {} ({}x{})", path, w, h);
      return;
    }
    failures.push_back("cannot write the screenshot " + path + ": " + error);
    spdlog::error("[window] {}", failures.back());
  }

  std::string CapturePath(long frame) const {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return settings.captureFolder + "/gyrel-" + stamp + "-" + std::to_string(frame) + ".png";
  }
};

namespace {

// Whether a press or release of the pointer or a key came this frame.
bool InputThisFrame(const engine::Input& input) {
  if (!input.pointerEdges().empty()) return true;
  for (size_t k = 0; k < static_cast<size_t>(engine::Key::Count); ++k) {
    const auto key = static_cast<engine::Key>(k);
    if (input.GetKeyDown(key) || input.GetKeyUp(key)) return true;
  }
  return false;
}

}  // namespace

WindowRun::WindowRun(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

void SceneDrawing::ProvideTo(engine::Scene& scene) {
  // Each picture is painted when the UI first draws it.
  if (!icons) icons = std::make_unique<engine::IconAtlas>(engine::IconAtlas::Painting::AsDrawn);
  scene.SetService(&materials);
  scene.SetService(&renderList);
  scene.SetService<engine::ScreenRectList>(&renderList);
  scene.SetService(icons.get());
}

void SceneDrawing::WithdrawFrom(engine::Scene& scene) {
  // Renderers leaving later must find no list to leave.
  scene.SetService<engine::RenderList>(nullptr);
  scene.SetService<engine::ScreenRectList>(nullptr);
  scene.SetService<engine::MaterialLibrary>(nullptr);
  scene.SetService<engine::IconAtlas>(nullptr);
}

std::unique_ptr<WindowRun> WindowRun::Open(WindowRunSettings settings, std::string* error) {
  auto impl = std::make_unique<Impl>();
  // The HUD's font is found and rasterised while the window and its context
  // open (both take tens of milliseconds before the first frame can show).
  std::future<engine::FontAtlas> font = std::async(engine::kLoadingLaunch,
                                                   &engine::HudRenderer::LoadFont);
  engine::WindowSettings ws;
  ws.width = settings.width;
  ws.height = settings.height;
  ws.hidden = settings.headless;
  impl->window = engine::SdlWindow::Open(ws, error);
  if (!impl->window) return nullptr;
  // A hidden window's back buffer holds nothing reliable: draw offscreen.
  impl->renderer.SetOffscreen(settings.headless);
  impl->programs = std::make_unique<engine::ProgramCache>(impl->files, settings.programFolder);
  impl->renderer.SetProgramCache(impl->programs.get());
  if (!impl->renderer.Init(error, [&font] { return font.get(); })) return nullptr;
  // The driver prepares the frame's pipelines now, while the game loads on
  // its own thread, instead of in the first frame that shows the game.
  int w = 0, h = 0;
  impl->window->DrawableSize(w, h);
  impl->renderer.WarmUp(w, h);
  impl->written.assign(settings.screenshots.size(), false);
  impl->settings = std::move(settings);
  return std::unique_ptr<WindowRun>(new WindowRun(std::move(impl)));
}

std::unique_ptr<WindowRun> WindowRun::Open(GameSession& session, WindowRunSettings settings,
                                           std::string* error) {
  auto drawing = std::make_unique<SceneDrawing>();
  drawing->ProvideTo(session.scene());
  std::unique_ptr<WindowRun> run = Open(std::move(settings), error);
  if (!run) {
    drawing->WithdrawFrom(session.scene());
    return nullptr;
  }
  run->Attach(session, std::move(drawing));
  return run;
}

void WindowRun::Attach(GameSession& session, std::unique_ptr<SceneDrawing> drawing) {
  Impl* self = _impl.get();
  self->session = &session;
  self->drawing = std::move(drawing);
  session.loop().SetRender([self] { self->Render(); });
  self->lastFrame = self->nextFrame = Clock::now();
}

WindowRun::~WindowRun() {
  // The scene outlives the window.
  if (!_impl->session) return;
  _impl->drawing->WithdrawFrom(_impl->session->scene());
  _impl->session->loop().SetRender({});
}

void WindowRun::ShowSplash() {
  Impl& m = *_impl;
  if (m.settings.headless || !m.drawing) return;
  int w = 0, h = 0;
  m.window->DrawableSize(w, h);
  m.renderer.DrawSplash(&m.drawing->materials, w, h);
  m.window->Swap();
  m.lastFrame = m.nextFrame = Clock::now();
}

bool WindowRun::Frame(const std::function<void(engine::Input&)>& feed) {
  Impl& m = *_impl;
  GameSession& session = *m.session;
  m.drew = m.drawnBetween;
  m.drawnBetween = false;
  m.SubmitPrepared();
  // 1. Window events: pointer, keys and pads, the window going to the
  //    background and back, close.
  m.window->Poll(m.events);
  if (m.events.repaint) m.repaint = true;
  if (m.events.pauseChanged) session.SetInBackground(m.events.paused);
  if (m.events.WentDown(engine::Key::F12)) m.captureRequested = true;

  // Real time between frames in a window (clamped, so a stall or a dragged
  // window does not throw the ball through the tower); fixed when headless.
  const Clock::time_point now = Clock::now();
  if (!m.settings.headless && !m.settings.steadyFrameTime) {
    const float real = std::chrono::duration<float>(now - m.lastFrame).count();
    session.SetFrameTime(std::clamp(real, 1.0f / 1000.0f, 0.1f));
  }
  m.lastFrame = now;

  session.RunFrame([&](engine::Input& input) {
    // The UI lays itself out on the drawable the pointer moves on.
    int w = 0, h = 0;
    m.window->DrawableSize(w, h);
    input.SetScreenSize(w, h);
#ifdef __EMSCRIPTEN__
    // A phone's screen turns the tower per screen width as the desktop window does.
    if (w > 0) input.SetDragScale(static_cast<float>(m.settings.width) / static_cast<float>(w));
#endif
    m.events.FeedTo(input);
    if (feed) feed(input);
    // Whatever the player does is answered on screen in this frame, even
    // where the game shows no change for it.
    if (InputThisFrame(input)) m.repaint = true;
  });
  if (!m.settings.headless && m.drew) m.window->Swap();
  // No screensaver comes while a run is in play.
  if (!m.settings.headless && session.RunInPlay() != m.screenSaverHeldOff) {
    m.screenSaverHeldOff = !m.screenSaverHeldOff;
    m.window->HoldOffScreenSaver(m.screenSaverHeldOff);
    engine::Trace::Get().Emit("screensaver", [&] {
      return engine::Trace::Fields{{"heldOff", m.screenSaverHeldOff}};
    });
  }

  // Pacing: vsync does it where the display offers it and the frame was
  // swapped; elsewhere, and on a still screen that was not drawn again, the
  // loop waits for the next frame's time, so an idle game leaves the cores
  // alone. In the browser the page's animation frames pace the loop, and a
  // wait here would hold the page's only thread.
#ifdef __EMSCRIPTEN__
  return !m.events.quit;
#endif
  if (!m.settings.headless && m.window->vsync() && m.drew) {
    m.nextFrame = Clock::now();
  } else if (!m.settings.headless) {
    const int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
    m.nextFrame += std::chrono::microseconds(1000000 / fps);
    const Clock::time_point after = Clock::now();
    if (m.nextFrame < after - std::chrono::milliseconds(100)) m.nextFrame = after;  // fell behind: start over
    std::this_thread::sleep_until(m.nextFrame);
  }
  return !m.events.quit;
}

void WindowRun::DrawPrepared() {
  Impl& m = *_impl;
  const long before = m.framesDrawn;
  m.SubmitPrepared();
  if (m.framesDrawn > before) m.drawnBetween = true;
}

long WindowRun::framesDrawn() const { return _impl->framesDrawn; }

bool WindowRun::lastFrameDrawn() const { return _impl->drew; }

int WindowRun::ReportScreenshots(std::ostream& err) const {
  int count = 0;
  for (const std::string& f : _impl->failures) {
    err << "gyrel: " << f << "\n";
    ++count;
  }
  for (size_t i = 0; i < _impl->written.size(); ++i) {
    if (!_impl->written[i]) {
      err << "gyrel: no screenshot " << _impl->settings.screenshots[i].second << ": the run ended before frame "
          << _impl->settings.screenshots[i].first << "\n";
      ++count;
    }
  }
  return count;
}

}  // namespace gyrel::app
