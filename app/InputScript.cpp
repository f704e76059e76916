/*
 * Turns a text script of timed pointer and key events into input for a running game, and writes
 * such scripts from a live run. Load reads the file within its size bound and hands the text to
 * Parse, which gives either a whole script or an error naming the line. Feed then walks the parsed
 * events with a cursor, so it is to be called with rising frame numbers. On the other side, Open
 * starts a recording and Record, called once a frame, appends lines in the form Parse accepts.
 */
#include "app/InputScript.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <sstream>
#include <tuple>

#include "app/OptionValues.h"
#include "engine/core/QuoteText.h"
#include "engine/core/ReadNumber.h"
#include "engine/io/PosixFileSystem.h"

namespace gyrel::app {

namespace {

// Matches exact lower-case words and gives nothing for others, which Parse reports as an unknown
// key.
std::optional<engine::Key> KeyNamed(const std::string& name) {
  if (name == "escape") return engine::Key::Escape;
  if (name == "f3") return engine::Key::F3;
  if (name == "f9") return engine::Key::F9;
  if (name == "f11") return engine::Key::F11;
  if (name == "f12") return engine::Key::F12;
  if (name == "g") return engine::Key::G;
  // The turn keys and the confirm key, by any of the keyboard's names for them.
  if (name == "left" || name == "a") return engine::Key::Left;
  if (name == "right" || name == "d") return engine::Key::Right;
  if (name == "space" || name == "enter") return engine::Key::Confirm;
  return std::nullopt;
}

/// Reads a pointer coordinate into `value`; what is wrong with it otherwise.
/// A far-off or endless position would turn the tower by an endless angle.
std::string ReadPixels(const std::string& word, float& value) {
  // A leading plus is taken, as a stream read would.
  const bool plus = word.size() > 1 && word[0] == '+' && word[1] != '-';
  // A plus is skipped unless a minus follows it: +5 is read as 5, while +-5 goes to the reader
  // whole instead of passing as -5.
  const char* first = word.data() + (plus ? 1 : 0);
  const char* last = word.data() + word.size();
  double pixels = 0;
  const auto [end, ec] = engine::ReadDouble(first, last, pixels);
  const std::string range = "from " + std::to_string(-InputScript::kMaxPixels) + " to " +
                            std::to_string(InputScript::kMaxPixels) + " pixels";
  if (ec == std::errc::result_out_of_range) return "is beyond the pointer's range (" + range + ")";
  if (ec != std::errc() || end != last) return "is not a number of pixels";
  // Has to come before the bound: nan compares false with everything, so the range check alone
  // would let it through.
  if (!std::isfinite(pixels)) return "is not a finite number of pixels";
  if (std::abs(pixels) > InputScript::kMaxPixels) return "is beyond the pointer's range (" + range + ")";
  value = static_cast<float>(pixels);
  return {};
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  // Through the file door: a named pipe or a folder given as the script is refused, not waited on.
  engine::PosixFileSystem files;
  const engine::FileReadResult read = files.ReadFile(path, kMaxBytes);
  if (read.result.status == engine::FileStatus::TooLarge) {
    error = path + ": larger than " + std::to_string(kMaxBytes) + " bytes, more than an input script may hold";
    return std::nullopt;
  }
  if (!read.result.Ok()) {
    error = read.result.message;
    return std::nullopt;
  }
  return Parse(std::string(read.bytes.begin(), read.bytes.end()), path, error);
}

// The first bad line ends the parse, and the events gathered so far are dropped with the local
// script. Text without events gives an empty script, not an error.
std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& name,
                                              std::string& error) {
  InputScript script;
  std::istringstream lines(text);
  std::string line;
  long lineNo = 0;
  long lastFrame = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++lineNo;
    // Measured before the comment is cut off, so a long comment is refused too; 1024 bytes pass,
    // 1025 do not.
    if (line.size() > kMaxLineBytes) {
      return fail("longer than " + std::to_string(kMaxLineBytes) + " characters, more than an event needs");
    }
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frameWord;
    if (!(words >> frameWord)) continue;  // blank or comment
    Event e;
    const auto [frameEnd, frameError] =
        std::from_chars(frameWord.data(), frameWord.data() + frameWord.size(), e.frame);
    if (frameError == std::errc::result_out_of_range || (frameError == std::errc() && e.frame > kMaxFrames)) {
      return fail("frame " + engine::QuoteForMessage(frameWord) + " is past the last frame a run may have (" +
                  std::to_string(kMaxFrames) + ")");
    }
    // The conversion stops at the first character it cannot use, so 60x yields 60 with the end
    // pointer short of the word's end, and is refused here.
    if (frameError != std::errc() || frameEnd != frameWord.data() + frameWord.size()) {
      return fail("expected a frame number, found " + engine::QuoteForMessage(frameWord));
    }
    if (e.frame < 1) return fail("frames count from 1");
    // Equal frames pass, so several events may share a frame and are fed in file order. Feed
    // relies on this order, as it stops at the first event of a later frame.
    if (e.frame < lastFrame) return fail("events must be in frame order");
    lastFrame = e.frame;
    std::string verb;
    if (!(words >> verb)) return fail("expected press, move, release, key, keydown or keyup");
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
      std::string k;
      if (!(words >> k)) return fail("expected a key name");
      auto key = KeyNamed(k);
      if (!key) {
        return fail("unknown key " + engine::QuoteForMessage(k) +
                    " (escape, f3, f9, f11, f12, g, left, right, a, d, space or enter)");
      }
      e.kind = verb == "key" ? Event::Kind::Key : verb == "keydown" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
      e.key = *key;
    } else {
      if (verb == "press") {
        e.kind = Event::Kind::Press;
      } else if (verb == "move") {
        e.kind = Event::Kind::Move;
      } else if (verb == "release") {
        e.kind = Event::Kind::Release;
      } else {
        return fail("unknown event " + engine::QuoteForMessage(verb) +
                    " (press, move, release, key, keydown or keyup)");
      }
      std::string xWord, yWord;
      if (!(words >> xWord >> yWord)) return fail("expected the pointer's x and y in pixels");
      float x = 0, y = 0;
      for (const auto& [word, value, axis] : {std::tuple{&xWord, &x, "x"}, std::tuple{&yWord, &y, "y"}}) {
        if (const std::string what = ReadPixels(*word, *value); !what.empty()) {
          return fail(std::string(axis) + " " + engine::QuoteForMessage(*word) + " " + what);
        }
      }
      e.position = {x, y, 0};
    }
    std::string extra;
    if (words >> extra) return fail("unexpected " + engine::QuoteForMessage(extra) + " at the end of the line");
    script._events.push_back(e);
  }
  return script;
}

// Moves _next past each event up to this frame, so an event is handed out at most once. With
// events at 60 and 100 and a first call for frame 100, the one at 60 is passed over and the one at
// 100 is fed.
void InputScript::Feed(long frame, engine::Input& input) {
  while (_next < _events.size() && _events[_next].frame <= frame) {
    const Event& e = _events[_next++];
    if (e.frame < frame) continue;  // the run started later than this event
    switch (e.kind) {
      case Event::Kind::Press: input.PointerPress(e.position); break;
      case Event::Kind::Move: input.PointerMove(e.position); break;
      case Event::Kind::Release: input.PointerRelease(e.position); break;
      case Event::Kind::Key: input.KeyPress(e.key); break;
      case Event::Kind::KeyDown: input.KeyHold(e.key); break;
      case Event::Kind::KeyUp: input.KeyRelease(e.key); break;
    }
  }
}

bool InputRecording::Open(const std::string& path, std::string& error) {
  _file.reset(std::fopen(path.c_str(), "w"));
  if (!_file) {
    error = engine::QuoteForMessage(path, 4096) + ": " + std::strerror(errno);
    return false;
  }
  // The leading # makes Parse skip this line when the recording is played back.
  std::fprintf(_file.get(), "# recorded by gyrel --record-input: frame, event, x, y (docs/input.md)\n");
  return true;
}

// Does nothing until Open has succeeded. Frames must not go back between calls, since Parse would
// refuse the resulting script.
void InputRecording::Record(long frame, const engine::Input& input) {
  if (!_file) return;
  std::FILE* f = _file.get();
  // Positions keep every digit a float has, so the replay drags exactly as far.
  const auto line = [&](const char* what, const engine::Vector3& p) {
    std::fprintf(f, "%ld %s %.9g %.9g\n", frame, what, static_cast<double>(p.x), static_cast<double>(p.y));
  };
  for (const engine::PointerEdge& e : input.pointerEdges()) {
    if (e.kind == engine::PointerEdge::Kind::Press) {
      line("press", e.position);
      _held = true;
    } else {
      line("release", e.position);
      _held = false;
    }
    _last = e.position;
  }
  // Compares with the last position written, so a still pointer adds no lines. A press at x 270
  // with the pointer already at 300 gives a press and a move in the same frame.
  if (_held && input.pointerPosition() != _last) {
    line("move", input.pointerPosition());
    _last = input.pointerPosition();
  }
  // Each name has to be one that KeyNamed reads back to the same key. A key has one name here, so
  // enter is recorded as space.
  static constexpr std::pair<engine::Key, const char*> kNames[] = {
      {engine::Key::Escape, "escape"}, {engine::Key::F3, "f3"},     {engine::Key::F9, "f9"},
      {engine::Key::F11, "f11"},       {engine::Key::F12, "f12"},   {engine::Key::G, "g"},
      {engine::Key::Left, "left"},     {engine::Key::Right, "right"}, {engine::Key::Confirm, "space"}};
  for (const auto& [key, name] : kNames) {
    const bool down = input.GetKeyDown(key), up = input.GetKeyUp(key), held = input.GetKey(key);
    if (down && up && !held) {
      std::fprintf(f, "%ld key %s\n", frame, name);
    } else {
      // Up goes before down: when both happened and the key is still held, it was let go and
      // pressed again, and the reverse order would leave it released in the replay.
      if (up) std::fprintf(f, "%ld keyup %s\n", frame, name);
      if (down) std::fprintf(f, "%ld keydown %s\n", frame, name);
    }
  }
}

}  // namespace gyrel::app
