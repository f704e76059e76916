#include "app/GameApp.h"

#include <filesystem>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/OutputFiles.h"
#include "app/ScratchSaveFolder.h"
#include "app/ShowProgress.h"
#include "app/ValidateContent.h"
#include "app/StopSignals.h"
#include "app/WindowRun.h"
#ifdef __EMSCRIPTEN__
#include "app/web/BrowserPage.h"
#endif
#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/core/LoadingLaunch.h"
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

namespace {

// One run of the program, from the command line to the exit code. The
// members are declared in the order they are made: the throwaway save folder
// outlives the session, whose saves may still be written into it; the
// drawing outlives the session's scene, and the window goes first.
struct Run {
  Options o;
  std::vector<std::string> settingsFiles;  // read over the shipped settings, in order
  std::optional<InputScript> script;
  engine::PosixFileSystem files;
  engine::SaveFolderInputs places;
  engine::SaveFolder folder;
  std::unique_ptr<ScratchSaveFolder> scratch;
  SessionConfig config;
  std::unique_ptr<SceneDrawing> drawing;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<WindowRun> window;
  std::optional<Autoplay> bot;
  std::optional<InputRecording> recording;
  long frame = 0;  // frames played so far
};

// The files the run writes, each with the option that names it.
static std::vector<NamedFile> OutputFiles(const Options& o) {
  std::vector<NamedFile> files;
  if (!o.tracePath.empty()) files.push_back({"--trace", o.tracePath});
  if (!o.recordInputPath.empty()) files.push_back({"--record-input", o.recordInputPath});
  if (!o.audioOut.empty()) files.push_back({"--audio-out", o.audioOut});
  for (const auto& shot : o.screenshots) files.push_back({"--screenshot", shot.second});
  return files;
}

// The files the run reads or keeps, which no output may replace: the
// player's save (whichever folder a developer run plays in), the input
// script, the settings files and the content folder's files.
static std::vector<NamedFile> KeptFiles(const Options& o, const std::vector<std::string>& settingsFiles,
                                        const char* program) {
  std::vector<NamedFile> files;
  const std::string saveFolder = engine::SaveFolderPath(engine::SaveFolderInputsFromEnvironment(o.saveDir), "gyrel");
  if (!saveFolder.empty()) files.push_back({"the save file", saveFolder + "/" + ProgressStore::kFileName});
  if (!o.inputPath.empty()) files.push_back({"the input script (--input)", o.inputPath});
  for (const std::string& settings : settingsFiles) files.push_back({"a settings file", settings});
  const std::string contentDir = o.contentDir.empty() ? DefaultContentDir(program) : o.contentDir;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(contentDir, ec)) {
    if (entry.is_regular_file(ec)) files.push_back({"a content file", entry.path().string()});
  }
  return files;
}

// Reads the command line, the input script and the save folder; the exit
// code when the program ends here (help, a bad option or script, a save
// folder that cannot be used, or --show-progress done).
std::optional<int> ResolveOptions(int argc, char** argv, Run& run) {
  ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  run.o = std::move(parsed.options);
  const Options& o = run.o;
  spdlog::set_pattern("[%l] %v");
  // A content check reads the content folder only: no save, no trace, no game.
  if (o.validateContent) {
    return ValidateContent(o.contentDir.empty() ? DefaultContentDir(argv[0]) : o.contentDir, std::cout);
  }

  // A bad script is refused before the save folder is made or touched.
  if (!o.inputPath.empty()) {
    std::string error;
    run.script = InputScript::Load(o.inputPath, error);
    if (!run.script) {
      std::cerr << "gyrel: bad input script: " << error << "\n";
      return 2;
    }
  }

  // No output may stand on the save, the script, a settings or content file, or another output.
  // (A run that writes none, as the player's, has nothing to look up.)
  run.settingsFiles = SettingsFiles(o);
  if (const std::vector<NamedFile> outputs = OutputFiles(o); !outputs.empty()) {
    if (const std::string clash = CheckOutputsApart(outputs, KeptFiles(o, run.settingsFiles, argv[0]));
        !clash.empty()) {
      std::cerr << "gyrel: " << clash << " (see gyrel --help)\n";
      return 2;
    }
  }

  if (!o.recordInputPath.empty()) {
    std::string error;
    run.recording.emplace();
    if (!run.recording->Open(o.recordInputPath, error)) {
      std::cerr << "gyrel: cannot write the input recording " << error << "\n";
      return 2;
    }
  }

  run.places = engine::SaveFolderInputsFromEnvironment(o.saveDir);
  run.folder = engine::ResolveSaveFolder(run.files, run.places, "gyrel");
  const engine::SaveFolder& folder = run.folder;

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
  // A folder or a named pipe where the save belongs cannot hold progress; it is someone's, and stays.
  const engine::FileResult place = ProgressStore(run.files, folder.path).CheckPlace();
  if (!place.Ok()) {
    std::cerr << "gyrel: cannot use the save file: " << place.message << "\n";
    return 2;
  }
  return std::nullopt;
}

// Opens what the session writes to (the throwaway save of a developer run,
// the trace) and fills in the session's settings; the exit code when one of
// them cannot be opened.
std::optional<int> PrepareSession(Run& run, const char* program) {
  const Options& o = run.o;
  const std::string contentDir = o.contentDir.empty() ? DefaultContentDir(program) : o.contentDir;
  // Developer options never write the player's own save.
  if (const char* option = SaveChangingDeveloperOption(o); option && o.saveDir.empty()) {
    run.scratch = OpenScratchSave(run.files, option, run.folder.path);
    if (!run.scratch) return 2;
  }

  engine::Trace& trace = engine::Trace::Get();
  if (std::string error; !o.tracePath.empty() && !trace.Open(o.tracePath, &error)) {
    std::cerr << "gyrel: cannot write the trace file " << error << "\n";
    return 2;
  }
  trace.RecordOnly(o.traceEvents);
  trace.SetStopQuery(StopRequested);
  SessionConfig& config = run.config;
  config.contentDir = contentDir;
  config.saveFolder = run.scratch ? run.scratch->path() : run.folder.path;
  config.seed = o.seed;
  config.frameTime = o.frameTime;
  config.audioOut = o.audioOut;
  config.startLevel = o.startLevel;
  config.testMode = o.testMode;
  config.debugKeys = o.debugKeys;
  config.ads = !o.ads.empty() ? o.ads : (o.headless ? "watch" : "player");
  config.settingsFiles = run.settingsFiles;
  // A window run plays on the machine's sound device; headless runs stay silent
  // (or render to --audio-out).
  config.audioDevice = !o.headless;
  return std::nullopt;
}

// Builds the session and loads the game up to its first frame; nothing when
// the sound output cannot be opened (the reason in `audioError`). Touches no
// window or GL, so it may run on a loading thread.
std::unique_ptr<GameSession> LoadSession(const SessionConfig& config, SceneDrawing* drawing,
                                         std::string* audioError) {
  auto s = std::make_unique<GameSession>(config);
  if (!s->OpenAudio(audioError)) return nullptr;
  if (drawing) drawing->ProvideTo(s->scene());
  engine::Trace::Get().SetClock(&s->scene().time());
  s->Load();
  s->LoadRequestedScene();
  return s;
}

// Starts the session, with a window when the run shows one or takes
// screenshots, else headless; the exit code when it cannot start. With a
// window the session loads on a loading thread while the window and its
// context open on this one (SDL wants its window here); the session touches
// no window or GL until it is attached. Bad content throws.
std::optional<int> StartSession(Run& run) {
  const Options& o = run.o;
  std::string audioError;
  if (!o.headless || !o.screenshots.empty()) {
    run.drawing = std::make_unique<SceneDrawing>();
    std::future<std::unique_ptr<GameSession>> loading = std::async(
        engine::kLoadingLaunch, LoadSession, std::cref(run.config), run.drawing.get(), &audioError);
    std::string error;
    WindowRunSettings settings;
    settings.headless = o.headless;
    settings.steadyFrameTime = o.steadyFrameTime;
#ifdef __EMSCRIPTEN__
    settings.drawAtNextFrame = true;
#endif
    settings.screenshots = o.screenshots;
    settings.captureFolder = run.folder.path;
    const std::string cache = engine::CacheFolderPath(run.places, "gyrel");
    if (!cache.empty()) settings.programFolder = cache + "/programs";
    run.window = WindowRun::Open(std::move(settings), &error);
    run.session = loading.get();
    if (!run.window && !o.screenshots.empty()) {
      std::cerr << "gyrel: cannot take screenshots: " << error << " (run under xvfb-run -a)\n";
      return 2;
    }
    if (!run.window) std::cerr << "gyrel: " << error << "; running headless (Ctrl+C to stop)\n";
  } else {
    run.session = LoadSession(run.config, nullptr, &audioError);
  }
  if (!run.session) {
    std::cerr << "gyrel: cannot write the sound to " << o.audioOut << ": " << audioError << "\n";
    return 2;
  }
  if (run.window) {
    run.window->Attach(*run.session, std::move(run.drawing));
    if (!o.headless && engine::kHasThreads) run.session->WriteSavesInBackground();
    run.window->ShowSplash();
  }
  return std::nullopt;
}

// Plays one frame with the script's and the bot's input; false once the run
// is over: --frames are run, the window closed, the game quit or a stop
// signal came.
bool PlayFrame(Run& run) {
  const Options& o = run.o;
  if (o.frames && run.frame >= *o.frames) return false;
  const long frame = run.frame++;
  const auto feed = [&](engine::Input& input) {
    if (run.script) run.script->Feed(frame + 1, input);
    if (run.bot) run.bot->Feed(input);
    if (run.recording) run.recording->Record(frame + 1, input);
  };
  // A closed window takes the same quit path as a quit request.
  if (run.window) {
    if (!run.window->Frame(feed)) return false;
  } else {
    run.session->RunFrame(feed);
  }
  return !engine::Application::quitRequested() && !StopRequested();
}

#ifndef __EMSCRIPTEN__
// Plays frames until the run is over. A headless run without --frames keeps
// real time.
void RunFrames(Run& run) {
  const Options& o = run.o;
  AllowCleanStop();
  if (o.autoplay) run.bot.emplace(*run.session, o.autoplaySkill, o.seed);
  const bool paced = !o.headless && !run.window;
  auto next = std::chrono::steady_clock::now();
  while (PlayFrame(run)) {
    if (paced) {
      next += std::chrono::microseconds(static_cast<long>(o.frameTime * 1e6f));
      std::this_thread::sleep_until(next);
    }
  }
}
#endif

// Ends the game as a quit does: the game hears it, the saves and the sound
// file are finished, the trace says how many frames ran. The exit code.
int Shutdown(Run& run) {
  engine::Trace& trace = engine::Trace::Get();
  GameSession& session = *run.session;
  engine::Scene& scene = session.scene();
  scene.SendApplicationQuit();
  session.FinishSaves();
  if (std::string error; !session.CloseAudio(&error)) {
    std::cerr << "gyrel: the sound file is incomplete: " << error << "\n";
    trace.Close();
    return 2;
  }
  // The frames run, counting those a full-screen ad held the game in.
  const long held = session.loop().heldFrames();
  trace.Emit("quit", [&] {
    return engine::Trace::Fields{{"frames", scene.time().frameCount() + held}, {"heldFrames", held}};
  });
  trace.Close();
  if (run.window && run.window->ReportScreenshots(std::cerr) > 0) return 2;
  // The failed write was reported when it happened; a cut trace is no success.
  if (!trace.writeError().empty()) return 2;
  return 0;
}

}  // namespace

int Main(int argc, char** argv) {
  InstallStopSignals();
  // The run outlives this call in the browser, where the page's frames play it.
  auto run = std::make_unique<Run>();
  if (std::optional<int> exitCode = ResolveOptions(argc, argv, *run)) return *exitCode;
  if (std::optional<int> exitCode = PrepareSession(*run, argv[0])) return *exitCode;
  try {
    if (std::optional<int> exitCode = StartSession(*run)) return *exitCode;
#ifdef __EMSCRIPTEN__
    if (run->o.autoplay) run->bot.emplace(*run->session, run->o.autoplaySkill, run->o.seed);
    BrowserPage::Attach(*run->session);
    Run* page = run.release();
    BrowserPage::PlayFrames(
        [page] {
          if (PlayFrame(*page)) return true;
          Shutdown(*page);
          return false;
        },
        // A frame's drawing goes to WebGL once the browser has shown the frame
        // before it: the GPU process then has until the next frame's end to
        // draw it, not only the game's step.
        [page] {
          if (page->window) page->window->DrawPrepared();
        });
    return 0;
#else
    RunFrames(*run);
#endif
  } catch (const engine::ContentError& e) {
    // Refused before anything of the game ran: no half-started game.
    std::cerr << "gyrel: bad content: " << e.what() << "\n";
    engine::Trace::Get().Close();
    return 2;
  }
  return Shutdown(*run);
}

}  // namespace gyrel::app
