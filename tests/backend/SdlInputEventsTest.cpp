// SDL's keyboard, pad and focus events as the game's keys, fed as SDL
// delivers them: which inputs stand for which key, a key held by two inputs,
// the stick's two thresholds, a pad pulled out mid-turn, and the window
// going to the background and back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/SdlInputEvents.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

SDL_Event KeyboardKey(SDL_Keycode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = code;
  // Both the key code and the scancode are filled in, as in a real event, so the event does not
  // depend on which of the two a reader looks at.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  return e;
}
SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}
// A position of the left stick's horizontal axis, from -32768 at the far left to 32767 at the far
// right.
SDL_Event Stick(SDL_JoystickID pad, Sint16 x) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = x;
  return e;
}
SDL_Event Window(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(what);
  return e;
}
// SDL gives `which` two meanings here: the device index when a pad is added, but the pad's
// instance id when it is removed, the same id its button and axis events carry.
SDL_Event Pad(Uint32 type, Sint32 which) {
  SDL_Event e{};
  e.type = type;
  e.cdevice.which = which;
  return e;
}

// The key changes one event makes, written as "+Left -Confirm".
std::string Changes(SdlInputEvents& reader, const SDL_Event& e, WindowEvents* events = nullptr) {
  WindowEvents local;
  WindowEvents& out = events ? *events : local;
  // Cleared before every read, so the keys and the pause flag a caller finds in `events` belong to
  // this one event.
  out.Clear();
  reader.Read(e, out);
  // Indexed by the value of Key, so the names must stand in the order of that enum; a key added
  // there needs its name at the same place here.
  static const char* const kNames[] = {"Escape", "F3", "F9", "F11", "F12", "G", "Left", "Right", "Confirm"};
  std::string s;
  // Changes are written in the order the reader reports them, so comparing the strings checks the
  // order too.
  for (const KeyEvent& k : out.keys) {
    s += (s.empty() ? "" : " ") + std::string(k.down ? "+" : "-") + kNames[static_cast<int>(k.key)];
  }
  return s;
}

}  // namespace

TEST(KeysAndPads, EachInputStandsForTheKeyThatDoesTheSame) {
  struct Case {
    const char* name;
    SDL_Event event;
    const char* changes;
  };
  const Case cases[] = {
      {"left arrow", KeyboardKey(SDLK_LEFT, true), "+Left"},
      {"A", KeyboardKey(SDLK_a, true), "+Left"},
      {"right arrow", KeyboardKey(SDLK_RIGHT, true), "+Right"},
      {"D", KeyboardKey(SDLK_d, true), "+Right"},
      {"space", KeyboardKey(SDLK_SPACE, true), "+Confirm"},
      {"enter", KeyboardKey(SDLK_RETURN, true), "+Confirm"},
      {"keypad enter", KeyboardKey(SDLK_KP_ENTER, true), "+Confirm"},
      {"escape", KeyboardKey(SDLK_ESCAPE, true), "+Escape"},
      {"F3", KeyboardKey(SDLK_F3, true), "+F3"},
      {"a key the game does not read", KeyboardKey(SDLK_q, true), ""},
      {"pad d-pad left", PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), "+Left"},
      {"pad d-pad right", PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), "+Right"},
      {"pad south button", PadButton(3, SDL_CONTROLLER_BUTTON_A, true), "+Confirm"},
      {"pad start", PadButton(3, SDL_CONTROLLER_BUTTON_START, true), "+Escape"},
      {"pad east button", PadButton(3, SDL_CONTROLLER_BUTTON_B, true), ""},
      {"stick pushed right", Stick(3, 30000), "+Right"},
      {"stick pushed left", Stick(3, -30000), "+Left"},
      {"stick in its dead zone", Stick(3, 9000), ""},
  };
  for (const Case& c : cases) {
    // A fresh reader for each case: with a shared one, Left would still be held from the first
    // arrow key and the next input for it would report nothing.
    SdlInputEvents reader;
    EXPECT_EQ(Changes(reader, c.event), c.changes) << c.name;
  }
  SdlInputEvents reader;
  SDL_Event repeat = KeyboardKey(SDLK_LEFT, true);
  // Nothing is held in this new reader, so the empty result can only come from the repeat flag.
  repeat.key.repeat = 1;
  EXPECT_EQ(Changes(reader, repeat), "") << "the keyboard's own repeats are no new presses";
}

// The reader keeps track of who holds a key, not just whether it is down. Left arrow, A and the
// d-pad all hold Left here; only the first press and the last release are changes.
TEST(KeysAndPads, AKeyHeldByTwoInputsGoesUpWithTheLast) {
  SdlInputEvents reader;
  EXPECT_EQ(Changes(reader, KeyboardKey(SDLK_LEFT, true)), "+Left");
  EXPECT_EQ(Changes(reader, KeyboardKey(SDLK_a, true)), "");
  EXPECT_EQ(Changes(reader, PadButton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)), "");
  EXPECT_EQ(Changes(reader, KeyboardKey(SDLK_a, false)), "");
  EXPECT_EQ(Changes(reader, KeyboardKey(SDLK_LEFT, false)), "");
  EXPECT_EQ(Changes(reader, PadButton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)), "-Left");
  EXPECT_EQ(Changes(reader, KeyboardKey(SDLK_LEFT, false)), "") << "a release of a key not held";
}

// Two thresholds keep a stick resting near one of them from flickering. A turn starts at 16384,
// half of the full 32768, and ends at 10922 or less, a third. In between the answer depends on the
// turn so far, which is why 12000 gives no change both times and one reader takes all the moves.
TEST(KeysAndPads, TheStickTurnsPastHalfWayAndLetsGoInsideAThird) {
  SdlInputEvents reader;
  const std::vector<std::pair<Sint16, const char*>> moves = {
      {12000, ""},        // not yet half way
      {17000, "+Right"},  // past half way
      {12000, ""},        // still outside a third: held
      {10000, "-Right"},  // inside a third
      {-20000, "+Left"},
      {20000, "-Left +Right"},  // across in one move
      {0, "-Right"},
  };
  for (const auto& [x, changes] : moves) EXPECT_EQ(Changes(reader, Stick(7, x)), changes) << "stick at " << x;
  // The stick's rule on its own, thresholds included.
  EXPECT_EQ(StickTurn(16384, 0), 1);
  // The second argument is the turn in force: 0 for none, 1 for right. One step below half way
  // does not start a turn.
  EXPECT_EQ(StickTurn(16383, 0), 0);
  // The far left end is worth its own check, since -32768 has no positive counterpart in 16 bits.
  EXPECT_EQ(StickTurn(-32768, 0), -1);
  // The same pair of neighbours for letting go: 32768 / 3 is 10922.67, so 10923 still holds the
  // turn and 10922 ends it.
  EXPECT_EQ(StickTurn(10923, 1), 1);
  EXPECT_EQ(StickTurn(10922, 1), 0);
}

TEST(KeysAndPads, APadPulledOutMidTurnLetsGoOfItsKeysAndOnlyItsOwn) {
  SdlInputEvents reader;
  Changes(reader, Stick(4, -30000));
  Changes(reader, PadButton(4, SDL_CONTROLLER_BUTTON_A, true));
  Changes(reader, PadButton(5, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));  // a second pad
  // Pad 4 held Left by its stick and Confirm by a button. No release events come from a pad that
  // is gone, so without this both would stay down for good.
  EXPECT_EQ(Changes(reader, Pad(SDL_CONTROLLERDEVICEREMOVED, 4)), "-Confirm -Left");
  // Pad 5 kept its hold on Right: had the removal dropped that too, this release would report
  // nothing.
  EXPECT_EQ(Changes(reader, PadButton(5, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)), "-Right");
}

TEST(KeysAndPads, APadThatCannotBeOpenedIsNoError) {
  // Without SDL's game-controller part running, no pad can be opened: the
  // plug-in is logged and nothing else happens.
  SdlInputEvents reader;
  EXPECT_EQ(Changes(reader, Pad(SDL_CONTROLLERDEVICEADDED, 0)), "");
  EXPECT_EQ(reader.padCount(), 0u);
  // Removing a pad that was never opened must be harmless as well.
  EXPECT_EQ(Changes(reader, Pad(SDL_CONTROLLERDEVICEREMOVED, 0)), "");
}

// The game is away while the window is minimised or out of focus, and back only when neither is
// true. The pause flag is raised when that combined answer changes, not on every window event.
TEST(Background, MinimisedOrOutOfFocusIsAwayAndHeldKeysGoUpWithTheFocus) {
  SdlInputEvents reader;
  WindowEvents out;
  Changes(reader, KeyboardKey(SDLK_RIGHT, true), &out);
  Changes(reader, PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), &out);
  EXPECT_FALSE(reader.background());

  // Releases typed while another window has the focus do not arrive here, so a held keyboard key
  // would stick; the reader lets go of it itself.
  EXPECT_EQ(Changes(reader, Window(SDL_WINDOWEVENT_FOCUS_LOST), &out), "-Right") << "the pad's keys stay";
  EXPECT_TRUE(out.pauseChanged);
  EXPECT_TRUE(out.paused);
  // Minimised too: still away, no second change.
  Changes(reader, Window(SDL_WINDOWEVENT_MINIMIZED), &out);
  EXPECT_FALSE(out.pauseChanged);
  // Restored but still out of focus: away.
  Changes(reader, Window(SDL_WINDOWEVENT_RESTORED), &out);
  EXPECT_FALSE(out.pauseChanged);
  Changes(reader, Window(SDL_WINDOWEVENT_FOCUS_GAINED), &out);
  EXPECT_TRUE(out.pauseChanged);
  EXPECT_FALSE(out.paused);
  EXPECT_FALSE(reader.background());
  // Minimised with the focus kept is away as well.
  Changes(reader, Window(SDL_WINDOWEVENT_MINIMIZED), &out);
  // The focus came back just before, so this change is due to the minimising alone.
  EXPECT_TRUE(out.pauseChanged && out.paused);
}

TEST(KeysAndPads, TheEventsReachTheGameAsHeldKeysInOrder) {
  Input input;
  WindowEvents events;
  events.keys = {{Key::Left, true}, {Key::Confirm, true}, {Key::Confirm, false}};
  // Starts the frame before the events are fed in. The presses and releases of a frame are
  // forgotten at the next BeginFrame, while held keys carry over, as the second call below shows.
  input.BeginFrame();
  events.FeedTo(input);
  EXPECT_TRUE(input.GetKeyDown(Key::Left));
  EXPECT_TRUE(input.GetKey(Key::Left));
  // Press and release are recorded separately from the held state, so a tap shorter than a frame
  // is not lost although the key is already up again.
  EXPECT_TRUE(input.GetKeyDown(Key::Confirm)) << "a press and release in one poll is still a press";
  EXPECT_TRUE(input.GetKeyUp(Key::Confirm));
  EXPECT_FALSE(input.GetKey(Key::Confirm));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::Left));
  EXPECT_TRUE(input.GetKey(Key::Left)) << "held across frames";
}
