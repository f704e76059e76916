/*
 * Turns the command line into the options of a run, or into an exit code when the run should end
 * at once. ParseOptions declares each option with CLI11 and ties most values to a check from
 * OptionValues, so a bad value is refused during the parse. Values whose absence matters land in
 * locals first and are copied over afterwards only if their option was given; then the rules
 * between options are applied. ParseScreenshot serves twice, as the check during the parse and as
 * the reader after it. DefaultContentDir finds the game's own content folder, which the help text
 * shows.
 */
#include "app/Options.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/OptionValues.h"

namespace gyrel::app {

namespace fs = std::filesystem;

namespace {

// The highest --seed: the shared random generator takes 32 bits.
constexpr long long kMaxSeed = 4294967295LL;
// The highest --start-level a developer may ask for.
constexpr long long kMaxStartLevel = 1000000;

/// One of our value checks as a CLI11 check; `shape` is what --help shows.
CLI::Validator Check(std::function<std::string(const std::string&)> check, const std::string& shape) {
  // Both sides share one convention, an empty string for a good value and the complaint otherwise,
  // so the check's result is passed on as it is. The checks take the value as const and cannot
  // rewrite it.
  return CLI::Validator([check = std::move(check)](std::string& value) { return check(value); }, shape);
}

}  // namespace

std::string DefaultContentDir(const char* argv0) {
  // The installed game keeps its content beside its program
  // (<prefix>/bin/gyrel, <prefix>/share/gyrel/data), wherever the prefix is.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link, the path the program was started by has to do, made absolute
  // against the working directory.
  if (ec) self = fs::absolute(argv0, ec);
  // Drops the program's name and folds any .. steps: in the layout above, /usr/bin/gyrel leads to
  // /usr/share/gyrel/data.
  const fs::path installed = (self.parent_path() / GYREL_INSTALLED_CONTENT).lexically_normal();
  // The scene file is the mark of an installed copy; a folder without it, or an error while
  // looking, falls through to the build tree's data.
  if (fs::is_regular_file(installed / "scene.json", ec)) return installed.string();
  // The program in the build tree reads the repository's own data/.
  return GYREL_DATA_DIR;
}

// Splits at the first colon, so the path may hold more of them: 60:a:b.png is frame 60 and path
// a:b.png. On success `error` is left empty, which the option's check depends on.
std::optional<std::pair<long, std::string>> ParseScreenshot(const std::string& arg, std::string& error) {
  const size_t colon = arg.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size()) {
    error = QuotedValue(arg) + " is not FRAME:PATH, for example 60:shot.png";
    return std::nullopt;
  }
  const std::string number = arg.substr(0, colon);
  const std::string path = arg.substr(colon + 1);
  // This also guards the std::stol below: what passes is all digits and at most kMaxFrames, so the
  // conversion cannot throw.
  error = CheckWholeNumber(number, 1, kMaxFrames, "a frame number");
  if (error.empty()) error = CheckFileToWrite(path);
  if (!error.empty()) return std::nullopt;
  return std::make_pair(std::stol(number), path);
}

// Sets exitCode to 0 for help and version and to 2 for a refused command line, and leaves it alone
// otherwise.
ParseResult ParseOptions(int argc, char** argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{
      "Gyrel: drag left and right to turn the tower; the ball bounces down through its tiers.\n"
      "Without --headless the game opens its window (and runs headless when no display can be opened)."};
  // The handler for CallForVersion prints its own copy of this text, so the two have to be changed
  // together.
  cli.set_version_flag("--version", "gyrel 0.1");
  cli.add_flag("--headless", o.headless, "Run without window, GPU or audio device, at a fixed frame time");
  // The 0 is no setting: whether --frames was given is decided by its count after the parse.
  long frames = 0;
  const auto frameCount = [](const std::string& v) {
    return CheckWholeNumber(v, 1, kMaxFrames, "a whole number of frames");
  };
  auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")
                        ->check(Check(frameCount, "1 to " + std::to_string(kMaxFrames)));
  uint32_t seed = 0;
  const auto seedValue = [](const std::string& v) { return CheckWholeNumber(v, 0, kMaxSeed, "a whole number"); };
  // The bound is the largest uint32_t, so 4294967295 passes and 4294967296 is refused by the check
  // instead of reaching the conversion.
  auto* seedOpt = cli.add_option("--seed", seed, "Seed the shared random generator (default: unseeded)")
                      ->check(Check(seedValue, "0 to " + std::to_string(kMaxSeed)));
  const auto frameSeconds = [](const std::string& v) { return CheckDecimal(v, 0.0001, 1.0, "seconds"); };
  auto* frameTimeOpt =
      cli.add_option("--frame-time", o.frameTime,
                     "Game seconds per frame: headless runs always step it (default 1/60); given in a window, "
                     "every frame steps it whatever real time passed, so a run repeats frame for frame")
          ->check(Check(frameSeconds, "0.0001 to 1"));
  // The default folder is looked up on the file system only for --help.
  const bool helpAsked = std::any_of(argv + 1, argv + argc, [](const char* a) {
    return std::string_view(a) == "--help" || std::string_view(a) == "-h";
  });
  cli.add_option("--content-dir", o.contentDir,
                 "Folder of the authored JSON content (default: " +
                     (helpAsked ? DefaultContentDir(argv[0]) : std::string("the game's own")) + ")")
      ->type_name("FOLDER")
      ->check(Check(CheckExistingFolder, ""));
  // Only an empty name is refused, unlike for --content-dir: this folder need not exist yet.
  cli.add_option("--save-dir", o.saveDir, "Folder for the save file (default: $XDG_DATA_HOME/gyrel)")
      ->type_name("FOLDER")
      ->check(Check(CheckFolderName, ""));
  // Deployment settings (service addresses, account ids): each key the file
  // gives replaces the shipped value and the player's own file's.
  cli.add_option("--settings", o.settingsPath,
                 "Read settings from FILE over data/settings.json and $XDG_CONFIG_HOME/gyrel/settings.json")
      ->type_name("FILE")
      ->check(Check(CheckFileToRead, ""));
  auto* traceOpt =
      cli.add_option("--trace", o.tracePath, "Write one JSON object per line for each game event to FILE")
          ->type_name("FILE")
          ->check(Check(CheckFileToWrite, ""));
  const auto eventName = [](const std::string& v) {
    // The test for empty is needed because all_of is true for an empty string.
    const bool good = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    return good ? std::string() : QuotedValue(v) + " is not an event name (small letters and _, as in next_level)";
  };
  // The list is split at the commas before the check runs, so each name is checked by itself.
  // Giving this option without --trace is a parse error.
  cli.add_option("--trace-events", o.traceEvents,
                 "With --trace: record only these events (comma-separated), so the other events cost nothing")
      ->type_name("NAMES")
      ->delimiter(',')
      ->needs(traceOpt)
      ->check(Check(eventName, ""));
  cli.add_option("--record-input", o.recordInputPath,
                 "Write the run's pointer and key events to FILE as an input script that replays it")
      ->type_name("FILE")
      ->check(Check(CheckFileToWrite, ""));
  cli.add_option("--input", o.inputPath, "Feed timed pointer and key events from FILE (see docs/input.md)")
      ->type_name("FILE")
      ->check(Check(CheckFileToRead, ""));
  cli.add_flag("--autoplay", o.autoplay, "Let a bot play: it turns the tower so an opening lies under the ball");
  const auto skillValue = [](const std::string& v) { return CheckShareOfOne(v, "a skill"); };
  auto* skillOpt =
      cli.add_option("--autoplay-skill", o.autoplaySkill,
                     "How well the bot plays, above 0 to 1 (default 1, its best); below 1 it reacts late and "
                     "aims off like a person, so it dies at times. Implies --autoplay")
          ->type_name("S")
          ->check(Check(skillValue, ""));
  cli.add_option("--audio-out", o.audioOut, "Render the game's mixed sound to FILE.wav (works headless)")
      ->type_name("FILE")
      ->check(Check(CheckFileToWrite, ""));
  int startLevel = 0;
  const auto levelNumber = [](const std::string& v) {
    return CheckWholeNumber(v, 1, kMaxStartLevel, "a level number");
  };
  auto* startOpt = cli.add_option("--start-level", startLevel, "Start on level N whatever the save holds")
                       ->check(Check(levelNumber, "1 to " + std::to_string(kMaxStartLevel)));
  cli.add_flag("--test-mode", o.testMode, "The game controller's test mode: nothing is assembled");
  cli.add_flag("--debug-keys", o.debugKeys, "Developer keys: F9 puts the ball just above the end of the tower");
  // Developer options stand apart from the player's in --help. Without
  // --save-dir the two that change the save play on a throwaway copy of it.
  for (const char* name : {"--start-level", "--test-mode", "--debug-keys"}) {
    // Looking up a name that was not declared throws, and this stands outside the try block, so
    // the loop must follow the declarations and keep to their names.
    cli.get_option(name)->group("Developer options");
  }
  std::vector<std::string> screenshots;
  cli.add_option("--screenshot", screenshots,
                 "Write frame FRAME as a PNG to PATH (FRAME:PATH, repeatable; headless too, under Xvfb)")
      ->check(Check(
          [](const std::string& v) {
            // Only the message matters here; the parsed pair is thrown away and read again after
            // the parse.
            std::string error;
            ParseScreenshot(v, error);
            return error;
          },
          ""))
      ->type_name("FRAME:PATH");
  // Ads: who closes them in a run without a player.
  cli.add_option("--ads", o.ads,
                 "Who closes the test ads: watch (each seen to its end; the headless default), skip (closed as "
                 "soon as allowed, no reward), none (no ad ever fills); a window's player closes them otherwise")
      ->check(CLI::IsMember({"watch", "skip", "none"}));
  cli.add_flag("--validate-content", o.validateContent,
               "Check the content folder (--content-dir, or the game's own) and print every fault with its file "
               "and place; exit 0 when sound, 2 on any fault");
  std::string progressFile;
  // The file may be left out, so an empty progressFile stands for the player's own save, and the
  // option's count tells that from the option not being given.
  auto* show = cli.add_option("--show-progress", progressFile,
                              "Print a save file's fields as JSON and exit (default file: your own save)")
                   ->expected(0, 1)
                   ->type_name("[FILE]");
  try {
    // Help and version are exceptions derived from ParseError, so their handlers must stay ahead
    // of it; otherwise --help would end as an error with code 2.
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
  // True only for a window run given --frame-time; a headless run steps a fixed time anyway.
  o.steadyFrameTime = frameTimeOpt->count() > 0 && !o.headless;
  if (show->count()) o.showProgress = progressFile;
  if (startOpt->count()) o.startLevel = startLevel;
  for (const std::string& shot : screenshots) {
    std::string error;
    if (auto parsed = ParseScreenshot(shot, error)) o.screenshots.push_back(*parsed);
  }
  // A headless run for pictures ends with its last picture.
  if (o.headless && !o.screenshots.empty() && !o.frames) {
    // Screenshots at frames 60 and 240 make the run 240 frames long, whatever their order; an
    // explicit --frames is kept.
    long last = 0;
    for (const auto& s : o.screenshots) last = std::max(last, s.first);
    o.frames = last;
  }
  // A skill is only ever the bot's: asking for one lets the bot play.
  const bool skillGiven = skillOpt->count() > 0;
  // Has to happen before the test below, so that --autoplay-skill alone also clashes with --input.
  if (skillGiven) o.autoplay = true;
  if (o.autoplay && !o.inputPath.empty()) {
    std::cerr << "gyrel: " << (skillGiven ? "--autoplay-skill (the bot's)" : "--autoplay")
              << " and --input both drive the pointer; use one (see gyrel --help)\n";
    result.exitCode = 2;
  }
  return result;
}

}  // namespace gyrel::app
