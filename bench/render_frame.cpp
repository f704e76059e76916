// Drawing one frame of a 50-tier tower with the ball's effects playing: the
// CPU time the renderer takes to cull, sort and hand its draw calls to GL
// (the pictures themselves are finished outside the measured time), and how
// many draw calls, pieces, material and mesh changes a frame has. Needs an
// X display for its hidden window (run under xvfb-run -a).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "bench/BenchContent.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Object.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderList.h"
#include "engine/render/TrailRenderer.h"
#include "gyrel/view/ball/BallController.h"

namespace {

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
// All threads of the process: with Mesa's software driver its rasteriser
// threads shade the pixels, so this is what the frame's pixels cost.
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The game in a hidden window, drawn offscreen as screenshot runs do, with
// every level a tower of `tiers` tiers.
struct Presentation {
  std::optional<gyrel::bench::BenchContent> content;
  std::unique_ptr<engine::SdlWindow> window;
  engine::GlRenderer renderer;
  engine::MaterialLibrary materials;
  engine::RenderList list;
  std::unique_ptr<gyrel::app::GameSession> session;
  std::unique_ptr<gyrel::app::Autoplay> bot;
  std::string error;
  int width = 540, height = 960;

  explicit Presentation(int tiers) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.hidden = true;
    window = engine::SdlWindow::Open(ws, &error);
    if (!window) return;
    renderer.SetOffscreen(true);
    if (!renderer.Init(&error)) {
      window.reset();
      return;
    }
    content.emplace(tiers, [](int i) { return std::string(i % 3 ? "Normal" : "Hard"); }, true);
    const gyrel::app::SessionConfig config = content->Config();
    session = std::make_unique<gyrel::app::GameSession>(config);
    session->scene().SetService(&materials);
    session->scene().SetService(&list);
    session->scene().SetService<engine::ScreenRectList>(&list);
    session->Load();
    bot = std::make_unique<gyrel::app::Autoplay>(*session);
    // Into the run, past the start's slow motion, with the effects going.
    for (int i = 0; i < 120; ++i) {
      Step();
      Draw();
      glFinish();
    }
  }

  // Super speed with its ball and environment effects, the trails laying
  // segments and every emitter in sight playing.
  void EffectsOn() {
    auto* ball = session->Find<gyrel::BallController>();
    if (ball && ball->IsGamePlaying() && !ball->_isSuperSpeedActive) {
      ball->_multiplier = 3;
      ball->_isSuperSpeedActive = true;
      ball->UpdateSuperSpeedEffect();
    }
    for (engine::Renderer* r : list.renderers()) {
      if (auto* e = dynamic_cast<engine::ParticleEmitter*>(r)) {
        if (!e->isPlaying()) e->Play();
      } else if (auto* t = dynamic_cast<engine::TrailRenderer*>(r)) {
        t->emitting = true;
      }
    }
  }

  void Step() {
    EffectsOn();
    session->RunFrame([this](engine::Input& input) { bot->Feed(input); });
  }

  void Draw() {
    renderer.effects().Advance(session->scene().time().deltaTime());
    renderer.Render(session->scene(), list, &materials, width, height);
  }

  ~Presentation() {
    bot.reset();
    if (session) {
      session->scene().SetService<engine::RenderList>(nullptr);
      session->scene().SetService<engine::ScreenRectList>(nullptr);
      session->scene().SetService<engine::MaterialLibrary>(nullptr);
    }
    session.reset();
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

void DrawFrame(benchmark::State& state) {
  Presentation p(static_cast<int>(state.range(0)));
  if (!p.window) {
    state.SkipWithError(("no GL window (run under xvfb-run -a): " + p.error).c_str());
    return;
  }
  std::vector<double> cpu, prepare, submit, wall, pixels;
  for (auto* v : {&cpu, &prepare, &submit, &wall, &pixels}) v->reserve(static_cast<size_t>(state.max_iterations));
  const long sent0 = p.renderer.glState().callsSent(), spared0 = p.renderer.glState().callsSpared();
  double draws = 0, sceneDraws = 0, pieces = 0, triangles = 0, materialChanges = 0, meshChanges = 0, culled = 0;
  for (auto _ : state) {
    // The game's frame and the GPU's work stay outside the measured time.
    p.Step();
    glFinish();
    p.renderer.effects().Advance(p.session->scene().time().deltaTime());
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    p.renderer.Prepare(p.session->scene(), p.list, &p.materials, p.width, p.height);
    const double c1 = ThreadCpuSeconds();
    const double a1 = ProcessCpuSeconds();
    p.renderer.Submit(p.list);
    const double c2 = ThreadCpuSeconds();
    const auto w1 = std::chrono::steady_clock::now();
    glFinish();
    pixels.push_back(ProcessCpuSeconds() - a1);
    state.SetIterationTime(c2 - c0);
    cpu.push_back(c2 - c0);
    prepare.push_back(c1 - c0);
    submit.push_back(c2 - c1);
    wall.push_back(std::chrono::duration<double>(w1 - w0).count());
    const engine::RenderStats& s = p.renderer.stats();
    draws += s.drawCalls;
    sceneDraws += s.sceneDrawCalls;
    pieces += s.sceneInstances;
    triangles += static_cast<double>(s.sceneTriangles);
    materialChanges += s.materialChanges;
    meshChanges += s.meshChanges;
    culled += s.culled;
  }
  const double n = static_cast<double>(cpu.size());
  state.counters["tiers"] = static_cast<double>(state.range(0));
  // CPU of the calling thread: all of it, the renderer's own preparation,
  // and the hand-over to GL (with Mesa's software driver this includes its
  // vertex and binning stages, which a GPU does itself).
  state.counters["cpu_median_us"] = Percentile(cpu, 0.5) * 1e6;
  state.counters["cpu_p95_us"] = Percentile(cpu, 0.95) * 1e6;
  state.counters["prepare_median_us"] = Percentile(prepare, 0.5) * 1e6;
  state.counters["submit_median_us"] = Percentile(submit, 0.5) * 1e6;
  state.counters["wall_median_us"] = Percentile(wall, 0.5) * 1e6;
  // The hand-over and the drawing to the last pixel, on every thread.
  state.counters["pixels_cpu_median_us"] = Percentile(pixels, 0.5) * 1e6;
  state.counters["draw_calls"] = draws / n;
  state.counters["scene_draw_calls"] = sceneDraws / n;
  state.counters["scene_pieces"] = pieces / n;
  state.counters["scene_triangles"] = triangles / n;
  state.counters["material_changes"] = materialChanges / n;
  state.counters["mesh_changes"] = meshChanges / n;
  state.counters["culled"] = culled / n;
  // GL settings (program, switches, blending, bindings, uniforms) sent a
  // frame, and those spared because GL held them already.
  state.counters["gl_settings_sent"] = static_cast<double>(p.renderer.glState().callsSent() - sent0) / n;
  state.counters["gl_settings_spared"] = static_cast<double>(p.renderer.glState().callsSpared() - spared0) / n;
}

}  // namespace

BENCHMARK(DrawFrame)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(3);
