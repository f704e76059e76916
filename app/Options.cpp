#include "app/Options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

namespace gyrel::app {

namespace fs = std::filesystem;

std::string DefaultContentDir(const char* argv0) {
  // The installed game keeps its content beside its program
  // (<prefix>/bin/gyrel, <prefix>/share/gyrel/data), wherever the prefix is.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  const fs::path installed = (self.parent_path() / GYREL_INSTALLED_CONTENT).lexically_normal();
  if (fs::is_regular_file(installed / "scene.json", ec)) return installed.string();
  // The program in the build tree reads the repository's own data/.
  return GYREL_DATA_DIR;
}

std::optional<std::pair<long, std::string>> ParseScreenshot(const std::string& arg, std::string& error) {
  const size_t colon = arg.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size()) {
    error = "expected FRAME:PATH, for example 60:shot.png";
    return std::nullopt;
  }
  long frame = 0;
  const std::string number = arg.substr(0, colon);
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), frame);
  if (ec != std::errc() || end != number.data() + number.size() || frame < 1) {
    error = "the frame \"" + number + "\" is not a frame number (1 is the first frame)";
    return std::nullopt;
  }
  const fs::path path = arg.substr(colon + 1);
  std::error_code fec;
  if (path.has_parent_path() && !fs::is_directory(path.parent_path(), fec)) {
    error = "the folder " + path.parent_path().string() + " does not exist";
    return std::nullopt;
  }
  return std::make_pair(frame, path.string());
}

ParseResult ParseOptions(int argc, char** argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{
      "Gyrel: drag left and right to turn the tower; the ball bounces down through its tiers.\n"
      "Without --headless the game opens its window (and runs headless when no display can be opened)."};
  cli.set_version_flag("--version", "gyrel 0.1");
  cli.add_flag("--headless", o.headless, "Run without window, GPU or audio device, at a fixed frame time");
  long frames = 0;
  auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::Range(1L, 2000000000L));
  uint32_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Seed the shared random generator (default: unseeded)");
  cli.add_option("--frame-time", o.frameTime, "Seconds per frame in headless runs (default 1/60)")
      ->check(CLI::Range(0.0001f, 1.0f));
  cli.add_option("--content-dir", o.contentDir,
                 "Folder of the authored JSON content (default: " + DefaultContentDir(argv[0]) + ")")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--save-dir", o.saveDir, "Folder for the save file (default: $XDG_DATA_HOME/gyrel)");
  // Deployment settings (service addresses, account ids): each key the file
  // gives replaces the shipped value and the player's own file's.
  cli.add_option("--settings", o.settingsPath,
                 "Read settings from FILE over data/settings.json and $XDG_CONFIG_HOME/gyrel/settings.json")
      ->check(CLI::ExistingFile);
  cli.add_option("--trace", o.tracePath, "Write one JSON object per line for each game event to FILE");
  cli.add_option("--input", o.inputPath, "Feed timed pointer and key events from FILE (see docs/input.md)")
      ->check(CLI::ExistingFile);
  cli.add_flag("--autoplay", o.autoplay, "Let a bot play: it turns the tower so an opening lies under the ball");
  cli.add_option("--audio-out", o.audioOut, "Render the game's mixed sound to FILE.wav (works headless)");
  int startLevel = 0;
  auto* startOpt = cli.add_option("--start-level", startLevel, "Start on level N whatever the save holds")
                       ->check(CLI::Range(1, 1000000));
  cli.add_flag("--test-mode", o.testMode, "The game controller's test mode: nothing is assembled");
  cli.add_flag("--debug-keys", o.debugKeys, "Developer keys: F9 puts the ball just above the end of the tower");
  // Developer options stand apart from the player's in --help. Without
  // --save-dir the two that change the save play on a throwaway copy of it.
  for (const char* name : {"--start-level", "--test-mode", "--debug-keys"}) {
    cli.get_option(name)->group("Developer options");
  }
  std::vector<std::string> screenshots;
  cli.add_option("--screenshot", screenshots,
                 "Write frame FRAME as a PNG to PATH (FRAME:PATH, repeatable; headless too, under Xvfb)");
  std::string progressFile;
  auto* show = cli.add_option("--show-progress", progressFile,
                              "Print a save file's fields as JSON and exit (default file: your own save)")
                   ->expected(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    result.exitCode = 0;
    return result;
  } catch (const CLI::CallForVersion&) {
    std::cout << "gyrel 0.1\n";
    result.exitCode = 0;
    return result;
  } catch (const CLI::ParseError& e) {
    std::cerr << "gyrel: " << e.what() << " (see gyrel --help)\n";
    result.exitCode = 2;
    return result;
  }
  if (framesOpt->count()) o.frames = frames;
  if (seedOpt->count()) o.seed = seed;
  if (show->count()) o.showProgress = progressFile;
  if (startOpt->count()) o.startLevel = startLevel;
  for (const std::string& shot : screenshots) {
    std::string error;
    auto parsed = ParseScreenshot(shot, error);
    if (!parsed) {
      std::cerr << "gyrel: --screenshot " << shot << ": " << error << " (see gyrel --help)\n";
      result.exitCode = 2;
      return result;
    }
    o.screenshots.push_back(*parsed);
  }
  // A headless run for pictures ends with its last picture.
  if (o.headless && !o.screenshots.empty() && !o.frames) {
    long last = 0;
    for (const auto& s : o.screenshots) last = std::max(last, s.first);
    o.frames = last;
  }
  if (o.autoplay && !o.inputPath.empty()) {
    std::cerr << "gyrel: --autoplay and --input both drive the pointer; use one (see gyrel --help)\n";
    result.exitCode = 2;
  }
  return result;
}

}  // namespace gyrel::app
