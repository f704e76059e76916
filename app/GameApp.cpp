#include "app/GameApp.h"

#include <filesystem>

#include <chrono>
#include <future>
#include <iostream>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/ScratchSaveFolder.h"
#include "app/ShowProgress.h"
#include "app/StopSignals.h"
#include "app/WindowRun.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/content/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/io/SaveFolder.h"
#include "gyrel/view/game/ProgressStore.h"

namespace gyrel::app {

namespace {

// A throwaway copy of the player's save for a run with the developer option
// `option`, said once on stderr; nothing when it cannot be made (the reason
// is said instead).
std::unique_ptr<ScratchSaveFolder> OpenScratchSave(engine::FileSystem& files, const char* option,
                                                   const std::string& playerFolder) {
  std::string error;
  std::unique_ptr<ScratchSaveFolder> scratch = ScratchSaveFolder::Make(files, playerFolder, &error);
  if (!scratch) {
    std::cerr << "gyrel: " << error << "\n";
    return nullptr;
  }
  std::cerr << "gyrel: " << option << " is a developer option: this run saves to a throwaway copy of your save in "
            << scratch->path() << ", removed at the end (give --save-dir to keep what it saves)\n";
  return scratch;
}

}  // namespace

// The settings files read over the shipped one: the player's own
// ($XDG_CONFIG_HOME/gyrel/settings.json, where it exists), then --settings.
static std::vector<std::string> SettingsFiles(const Options& o) {
  std::vector<std::string> files;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    config = std::string(home) + "/.config";
  }
  std::error_code ec;
  if (!config.empty() && std::filesystem::is_regular_file(config + "/gyrel/settings.json", ec)) {
    files.push_back(config + "/gyrel/settings.json");
  }
  if (!o.settingsPath.empty()) files.push_back(o.settingsPath);
  return files;
}

int Main(int argc, char** argv) {
  InstallStopSignals();
  ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  Options& o = parsed.options;
  spdlog::set_pattern("[%l] %v");

  // A bad script is refused before the save folder is made or touched.
  std::optional<InputScript> script;
  if (!o.inputPath.empty()) {
    std::string error;
    script = InputScript::Load(o.inputPath, error);
    if (!script) {
      std::cerr << "gyrel: bad input script: " << error << "\n";
      return 2;
    }
  }

  engine::PosixFileSystem files;
  const engine::SaveFolderInputs places = engine::SaveFolderInputsFromEnvironment(o.saveDir);
  engine::SaveFolder folder = engine::ResolveSaveFolder(files, places, "gyrel");

  if (o.showProgress) {
    std::string file = *o.showProgress;
    if (file.empty()) {
      if (!folder.result.Ok()) {
        std::cerr << "gyrel: no save folder: " << folder.result.message << "\n";
        return 2;
      }
      file = folder.path + "/" + ProgressStore::kFileName;
    }
    return ShowProgress(file, std::cout, std::cerr);
  }

  if (!folder.result.Ok()) {
    std::cerr << "gyrel: cannot use the save folder: " << folder.result.message << "\n";
    return 2;
  }
  {
    // A folder or a named pipe where the save belongs cannot hold progress; it is someone's, and stays.
    const engine::FileResult place = ProgressStore(files, folder.path).CheckPlace();
    if (!place.Ok()) {
      std::cerr << "gyrel: cannot use the save file: " << place.message << "\n";
      return 2;
    }
  }
  const std::string contentDir = o.contentDir.empty() ? DefaultContentDir(argv[0]) : o.contentDir;
  // Developer options never write the player's own save. The throwaway
  // folder outlives the session, whose saves may still be written into it.
  std::unique_ptr<ScratchSaveFolder> scratch;
  if (const char* option = SaveChangingDeveloperOption(o); option && o.saveDir.empty()) {
    scratch = OpenScratchSave(files, option, folder.path);
    if (!scratch) return 2;
  }

  engine::Trace& trace = engine::Trace::Get();
  if (std::string error; !o.tracePath.empty() && !trace.Open(o.tracePath, &error)) {
    std::cerr << "gyrel: cannot write the trace file " << error << "\n";
    return 2;
  }
  trace.SetStopQuery(StopRequested);
  SessionConfig config;
  config.contentDir = contentDir;
  config.saveFolder = scratch ? scratch->path() : folder.path;
  config.seed = o.seed;
  config.frameTime = o.frameTime;
  config.audioOut = o.audioOut;
  config.startLevel = o.startLevel;
  config.testMode = o.testMode;
  config.debugKeys = o.debugKeys;
  config.ads = !o.ads.empty() ? o.ads : (o.headless ? "watch" : "player");
  config.settingsFiles = SettingsFiles(o);
  // A window run plays on the machine's sound device; headless runs stay silent
  // (or render to --audio-out).
  config.audioDevice = !o.headless;
  // Builds the session and loads the game up to its first frame. With a
  // window this runs on a loading thread while the window and its context
  // open on this one (SDL wants its window here); the session touches no
  // window or GL until it is attached.
  std::string audioError;
  const auto startSession = [&](SceneDrawing* drawing) -> std::unique_ptr<GameSession> {
    auto s = std::make_unique<GameSession>(config);
    if (!s->OpenAudio(&audioError)) return nullptr;
    if (drawing) drawing->ProvideTo(s->scene());
    trace.SetClock(&s->scene().time());
    s->Load();
    s->LoadRequestedScene();
    return s;
  };
  // Declared so that the drawing outlives the session's scene, and the
  // window goes first.
  std::unique_ptr<SceneDrawing> drawing;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<WindowRun> window;
  try {
    if (!o.headless || !o.screenshots.empty()) {
      drawing = std::make_unique<SceneDrawing>();
      std::future<std::unique_ptr<GameSession>> loading =
          std::async(std::launch::async | std::launch::deferred, startSession, drawing.get());
      std::string error;
      WindowRunSettings settings;
      settings.headless = o.headless;
      settings.screenshots = o.screenshots;
      settings.captureFolder = folder.path;
      const std::string cache = engine::CacheFolderPath(places, "gyrel");
      if (!cache.empty()) settings.programFolder = cache + "/programs";
      window = WindowRun::Open(std::move(settings), &error);
      session = loading.get();
      if (!window && !o.screenshots.empty()) {
        std::cerr << "gyrel: cannot take screenshots: " << error << " (run under xvfb-run -a)\n";
        return 2;
      }
      if (!window) std::cerr << "gyrel: " << error << "; running headless (Ctrl+C to stop)\n";
    } else {
      session = startSession(nullptr);
    }
    if (!session) {
      std::cerr << "gyrel: cannot write the sound to " << o.audioOut << ": " << audioError << "\n";
      return 2;
    }
    if (window) {
      window->Attach(*session, std::move(drawing));
      if (!o.headless) session->WriteSavesInBackground();
      window->ShowSplash();
    }
    AllowCleanStop();
    std::optional<Autoplay> bot;
    if (o.autoplay) bot.emplace(*session);
    const bool paced = !o.headless && !window;
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !o.frames || frame < *o.frames; ++frame) {
      const auto feed = [&](engine::Input& input) {
        if (script) script->Feed(frame + 1, input);
        if (bot) bot->Feed(input);
      };
      // A closed window takes the same quit path as a quit request.
      if (window) {
        if (!window->Frame(feed)) break;
      } else {
        session->RunFrame(feed);
      }
      if (engine::Application::quitRequested() || StopRequested()) break;
      if (paced) {
        next += std::chrono::microseconds(static_cast<long>(o.frameTime * 1e6f));
        std::this_thread::sleep_until(next);
      }
    }
  } catch (const engine::ContentError& e) {
    // Refused before anything of the game ran: no half-started game.
    std::cerr << "gyrel: bad content: " << e.what() << "\n";
    trace.Close();
    return 2;
  }
  engine::Scene& scene = session->scene();
  scene.SendApplicationQuit();
  session->FinishSaves();
  {
    std::string error;
    if (!session->CloseAudio(&error)) {
      std::cerr << "gyrel: the sound file is incomplete: " << error << "\n";
      trace.Close();
      return 2;
    }
  }
  // The frames run, counting those a full-screen ad held the game in.
  const long held = session->loop().heldFrames();
  trace.Emit("quit", [&] {
    return engine::Trace::Fields{{"frames", scene.time().frameCount() + held}, {"heldFrames", held}};
  });
  trace.Close();
  if (window && window->ReportScreenshots(std::cerr) > 0) return 2;
  // The failed write was reported when it happened; a cut trace is no success.
  if (!trace.writeError().empty()) return 2;
  return 0;
}

}  // namespace gyrel::app
