/*
 * Starts the game as a child process with its output in a log file, and gives tests ways to look
 * at what it shows and writes: X11 windows, pictures and JSON trace lines. A test polls
 * FindWindowOf with the child's pid until a viewable window turns up, passes that ShownWindow to
 * the functions that read its pixels, focus it or ask it to close, then calls Wait for the exit
 * code and log. The X functions share the one connection TestDisplay opens on first use, and
 * without a display they return an empty or false result. MarkedContent builds a private copy of
 * the game's data with a known start tier, so colours can be looked for in a known place.
 */
#include "WindowSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <stb_image.h>
#include <stb_image_write.h>

namespace gyrel::window_test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
Display* TestDisplay();
}  // namespace

TempDir::TempDir() {
  // mkdtemp writes the unique name over the X's in place, so it needs a writable string, and the
  // path is taken from that string afterwards.
  std::string tmpl = (fs::temp_directory_path() / "gyrel-window-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  _path = tmpl;
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing, which inside a destructor would end
  // the test program.
  std::error_code ec;
  fs::remove_all(_path, ec);
}

// Channels stay in 0 to 255, the scale Picture::At uses: "#3366cc" gives 51, 102, 204.
Rgb Rgb::FromHex(const std::string& hex) {
  if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("not a #rrggbb colour: " + hex);
  const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
  return {static_cast<float>((v >> 16) & 0xff), static_cast<float>((v >> 8) & 0xff),
          static_cast<float>(v & 0xff)};
}

// Treats both colours as vectors, so brightness and hue are judged apart: scale is how far p
// reaches along c, the angle how far it leans away. For c (200, 100, 50) and p (100, 50, 25), pc
// is 26250 and cc 52500, so the scale is 0.5 and the angle about 0: the same hue at half the
// light.
bool Matches(const Rgb& p, const Rgb& c, const Shade& shade) {
  const float pc = p.r * c.r + p.g * c.g + p.b * c.b;
  const float cc = c.r * c.r + c.g * c.g + c.b * c.b;
  const float pp = p.r * p.r + p.g * p.g + p.b * p.b;
  // Black has no direction and would divide by zero below, so a black pixel matches nothing and a
  // black colour is never found.
  if (cc <= 0 || pp <= 0) return false;
  const float scale = pc / cc;
  if (scale < shade.minScale || scale > shade.maxScale) return false;
  // Rounding can carry the quotient just past 1, where acos gives NaN and an exact match would be
  // refused.
  const float cosine = std::clamp(pc / std::sqrt(pp * cc), -1.0f, 1.0f);
  return std::acos(cosine) <= shade.maxHueAngle;
}

std::optional<Picture> Picture::Load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 3 makes stb_image deliver RGB whatever the file holds; At counts on three bytes a
  // pixel.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) return std::nullopt;
  Picture p;
  p._width = w;
  p._height = h;
  p._rgb.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  stbi_image_free(data);
  return p;
}

std::optional<Picture> Picture::OfWindow(const ShownWindow& window) {
  Display* d = TestDisplay();
  if (!d) return std::nullopt;
  XImage* image = XGetImage(d, window.id, 0, 0, static_cast<unsigned>(window.width),
                            static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Picture p;
  p._width = image->width;
  p._height = image->height;
  p._rgb.reserve(static_cast<size_t>(p._width) * static_cast<size_t>(p._height) * 3);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7 of the pixel
      // value.
      const unsigned long px = XGetPixel(image, x, y);
      p._rgb.push_back(static_cast<unsigned char>((px >> 16) & 0xff));
      p._rgb.push_back(static_cast<unsigned char>((px >> 8) & 0xff));
      p._rgb.push_back(static_cast<unsigned char>(px & 0xff));
    }
  }
  XDestroyImage(image);
  return p;
}

bool Picture::Save(const std::string& path) const {
  return stbi_write_png(path.c_str(), _width, _height, 3, _rgb.data(), _width * 3) != 0;
}

// The region's x1 and y1 are exclusive. Unlike Find, this does not clip, so the region must lie
// inside the picture; an empty one gives 0.
double Picture::MeanBrightness(const Region& region) const {
  double sum = 0;
  long count = 0;
  for (int y = region.y0; y < region.y1; ++y) {
    for (int x = region.x0; x < region.x1; ++x) {
      const Rgb c = At(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++count;
    }
  }
  return count ? sum / static_cast<double>(count) : 0;
}

Rgb Picture::At(int x, int y) const {
  // Rows follow each other without padding, top row first: in a picture 540 wide, pixel (2, 1)
  // starts at byte (540 + 2) * 3 = 1626.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 3;
  return {static_cast<float>(_rgb[i]), static_cast<float>(_rgb[i + 1]), static_cast<float>(_rgb[i + 2])};
}

Blob Picture::Find(const Rgb& colour, const Shade& shade, const Region& region) const {
  Blob b;
  // The minimums start at the far edges so that the first match replaces them. With no match they
  // stay there, so count must be looked at before the bounds.
  b.minX = region.x1;
  b.minY = region.y1;
  double sx = 0, sy = 0;
  for (int y = std::max(region.y0, 0); y < std::min(region.y1, _height); ++y) {
    for (int x = std::max(region.x0, 0); x < std::min(region.x1, _width); ++x) {
      if (!Matches(At(x, y), colour, shade)) continue;
      ++b.count;
      sx += x;
      sy += y;
      b.minX = std::min(b.minX, x);
      b.maxX = std::max(b.maxX, x);
      b.minY = std::min(b.minY, y);
      b.maxY = std::max(b.maxY, y);
    }
  }
  if (b.count) {
    b.cx = sx / b.count;
    b.cy = sy / b.count;
  }
  return b;
}

// Notes the first and last wall-coloured pixel of each row, takes the widest such row as the
// tier's axis, then climbs to the tier's upper edge. The right edge returned is the last matching
// column itself, so a region built from it needs one added.
std::optional<TowerTop> FindTowerTop(const Picture& picture, const Rgb& wall) {
  const Shade lit{};  // the tops, lit from above, show the wall colour itself
  std::vector<int> left(static_cast<size_t>(picture.height()), -1), right(left);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!Matches(picture.At(x, y), wall, lit)) continue;
      if (left[static_cast<size_t>(y)] < 0) left[static_cast<size_t>(y)] = x;
      right[static_cast<size_t>(y)] = x;
    }
  }
  int best = -1, bestWidth = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const int w = right[static_cast<size_t>(y)] - left[static_cast<size_t>(y)];
    // Only a strictly wider row wins, so the uppermost of equal rows is kept. A row with a single
    // match has width 0 and cannot win.
    if (left[static_cast<size_t>(y)] >= 0 && w > bestWidth) {
      best = y;
      bestWidth = w;
    }
  }
  if (best < 0) return std::nullopt;
  // The climb stops at the first row without wall colour: if the widest row is 400 and rows 380 to
  // 399 also match but 379 does not, top becomes 380 and the axis row stays 400.
  TowerTop top{best, left[static_cast<size_t>(best)], right[static_cast<size_t>(best)], best};
  while (top.top > 0 && left[static_cast<size_t>(top.top - 1)] >= 0) --top.top;
  return top;
}

GyrelProcess::GyrelProcess(const std::vector<std::string>& args, std::string logPath)
    : _logPath(std::move(logPath)) {
  std::vector<std::string> argv{GYREL_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers reach into argv's strings, so argv must stay unchanged until execv, which also
  // needs the closing null.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  _pid = fork();
  if (_pid < 0) throw std::runtime_error("cannot start gyrel");
  // The child only redirects its streams and calls execv; the argument list was built before the
  // fork, so nothing is allocated here.
  if (_pid == 0) {
    const int log = open(_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nul = open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (nul >= 0) dup2(nul, 0);
    execv(cargv[0], cargv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test program, and Wait then reports 127.
    _exit(127);
  }
}

GyrelProcess::~GyrelProcess() {
  // Ended comes first because a pid already reaped may belong to another process by now; waitpid
  // after the kill leaves no zombie.
  if (!Ended()) {
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
}

bool GyrelProcess::Ended() {
  // A child can be reaped only once, so its status is kept and later calls answer from it.
  if (_status) return true;
  int status = 0;
  if (waitpid(_pid, &status, WNOHANG) == _pid) _status = status;
  return _status.has_value();
}

// Polls until the child ends or the time is up, and kills it in the latter case, so no child is
// running on return. It can be called again: the status is kept and the log is read afresh.
RunResult GyrelProcess::Wait(double seconds) {
  RunResult r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!Ended()) {
    r.timedOut = true;
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
    _status = status;
  } else if (WIFEXITED(*_status)) {
    // A child ended by a signal has no exit code, so exitCode then keeps its default.
    r.exitCode = WEXITSTATUS(*_status);
  }
  std::ifstream in(_logPath);
  std::stringstream text;
  text << in.rdbuf();
  r.log = text.str();
  return r;
}

RunResult RunGyrel(const std::vector<std::string>& args, const std::string& logPath, double seconds) {
  GyrelProcess p(args, logPath);
  return p.Wait(seconds);
}

namespace {

// Windows come and go while the tests look at them (SDL makes and drops a
// window of its own while it sets up GL): a window gone between listing and
// asking is no fault of the test. Xlib's own handler would end the program.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// One connection for the whole test program: the display is the test's own
// xvfb-run, which ends after the program does.
Display* TestDisplay() {
  // Runs once, so a failed open is remembered as null and not tried again.
  static Display* d = [] {
    XSetErrorHandler(IgnoreXErrors);
    return XOpenDisplay(nullptr);
  }();
  return d;
}

std::optional<pid_t> WindowPid(Display* d, Window w) {
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data && items == 1 && format == 32) {
    // Xlib hands back 32-bit properties as an array of long, which is eight bytes each on 64-bit
    // Linux, hence the cast to unsigned long.
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  // Data may have been returned even when its type or size was refused above, so it is freed in
  // either case.
  if (data) XFree(data);
  return pid;
}

}  // namespace

// Looks only at the root's direct children, so a window that a window manager had wrapped in a
// frame would not be found. The list in seen ends at the match.
std::optional<ShownWindow> FindWindowOf(pid_t pid, std::string* seen) {
  Display* d = TestDisplay();
  if (!d) {
    if (seen) *seen = "no X display";
    return std::nullopt;
  }
  Window root = DefaultRootWindow(d), rootOut = 0, parent = 0, *kids = nullptr;
  unsigned count = 0;
  std::optional<ShownWindow> found;
  if (!XQueryTree(d, root, &rootOut, &parent, &kids, &count)) return std::nullopt;
  if (seen) seen->clear();
  for (unsigned i = 0; i < count && !found; ++i) {
    const std::optional<pid_t> owner = WindowPid(d, kids[i]);
    XWindowAttributes a;
    // The attributes are filled in only on success; known keeps a vanished window's from being
    // read.
    const bool known = XGetWindowAttributes(d, kids[i], &a);
    if (seen) {
      *seen += "window " + std::to_string(kids[i]) + " of pid " + (owner ? std::to_string(*owner) : "?") +
               (known && a.map_state == IsViewable ? " shown" : " not shown") + "\n";
    }
    if (owner == pid && known && a.map_state == IsViewable) found = ShownWindow{kids[i], a.width, a.height};
  }
  if (kids) XFree(kids);
  return found;
}

// Samples every fourth pixel both ways and stops at the first that is not black: at most 135 * 240
// samples for a 540 by 960 window. The mask drops the bits above the colour.
bool ShowsPicture(const ShownWindow& window) {
  Display* d = TestDisplay();
  if (!d) return false;
  XImage* image = XGetImage(d, window.id, 0, 0, static_cast<unsigned>(window.width),
                            static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool drawn = false;
  for (int y = 0; y < image->height && !drawn; y += 4) {
    for (int x = 0; x < image->width && !drawn; x += 4) drawn = (XGetPixel(image, x, y) & 0xffffff) != 0;
  }
  XDestroyImage(image);
  return drawn;
}

bool GiveFocus(const ShownWindow& window) {
  Display* d = TestDisplay();
  if (!d) return false;
  XSetInputFocus(d, window.id, RevertToPointerRoot, CurrentTime);
  // Waits until the server has handled the request. True means only that there was a display,
  // since a refused focus change is swallowed by the error handler.
  XSync(d, False);
  return true;
}

// Takes the focus with a small window of its own. Destroying that window reverts the focus to the
// pointer root, not to the window that had it before.
FocusThief::FocusThief() {
  Display* d = TestDisplay();
  if (!d) return;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, 0);
  XMapWindow(d, w);
  XSync(d, False);
  // A window can take the focus only once it is viewable.
  for (int i = 0; i < 100; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  _window = w;
}

FocusThief::~FocusThief() {
  Display* d = TestDisplay();
  if (!d || !_window) return;
  XDestroyWindow(d, _window);
  XSync(d, False);
}

// Sends the message a window manager sends for a close button, so the program itself decides how
// to end. True means the event was sent, not that it was obeyed.
bool AskToClose(const ShownWindow& window) {
  Display* d = TestDisplay();
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window.id;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  const bool sent = XSendEvent(d, window.id, False, NoEventMask, &e) != 0;
  // Without the flush the request could sit in Xlib's buffer while the test waits for the game to
  // end.
  XFlush(d);
  return sent;
}

// Expects one JSON value a line, and a line that does not parse throws. An empty event name keeps
// every line; a file that cannot be opened gives an empty list.
std::vector<json> ReadTrace(const std::string& path, const std::string& event) {
  std::ifstream in(path);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line);
    if (event.empty() || j["event"] == event) out.push_back(std::move(j));
  }
  return out;
}

namespace {

json ReadJson(const fs::path& path) {
  json j;
  std::ifstream(path) >> j;
  return j;
}

json Named(const json& list, const std::string& name, const std::string& file) {
  for (const json& entry : list) {
    if (entry.value("name", "") == name) return entry;
  }
  throw std::runtime_error(file + " has no entry named " + name);
}

}  // namespace

MarkedContent::MarkedContent() {
  _dir = _root.path() + "/data";
  fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", _dir, fs::copy_options::recursive);
  const fs::path tiersPath = fs::path(_dir) / "tiers.json";
  // The five pieces written below meet end to end and sum to 360 degrees whatever the obstacle's
  // constants: 60 + 90 = 150, a wall up to kObstacleFrom, the obstacle, and a wall for the rest.
  json tiers = ReadJson(tiersPath);
  // The ball lands at 180° on the wall from 150°; the obstacle sits beside it,
  // on the side of the tier nearest the camera.
  tiers["StartGroup"] = json::array({json{
      {"name", "start_marked"},
      {"pieces", json::array({
                     {{"kind", "gap"}, {"from", 0}, {"sweep", 60}},
                     {{"kind", "wall"}, {"from", 60}, {"sweep", 90}},
                     {{"kind", "wall"}, {"from", 150}, {"sweep", kObstacleFrom - 150}},
                     {{"kind", "obstacle"}, {"from", kObstacleFrom}, {"sweep", kObstacleSweep}},
                     {{"kind", "wall"},
                      {"from", kObstacleFrom + kObstacleSweep},
                      {"sweep", 360 - kObstacleFrom - kObstacleSweep}},
                 })}}});
  // The Easy tiers below it keep only the shipped ones without an obstacle,
  // so the marked start tier holds the only obstacle in the tower.
  json plain = json::array();
  for (const json& tier : tiers["Easy"]) {
    bool hasObstacle = false;
    for (const json& piece : tier["pieces"]) hasObstacle = hasObstacle || piece["kind"] == "obstacle";
    if (!hasObstacle) plain.push_back(tier);
  }
  if (plain.empty()) throw std::runtime_error("every shipped Easy tier holds an obstacle: the marked start tier would not be the only one");
  tiers["Easy"] = plain;
  // The temporary stream closes at the end of the statement, so the file is complete before a game
  // can be started on it.
  std::ofstream(tiersPath) << tiers.dump(1);
  const fs::path levelsPath = fs::path(_dir) / "levels.json";
  json levels = ReadJson(levelsPath);
  // Only the first level's path changes: the marked start tier, then four tiers from the filtered
  // Easy group.
  levels["levels"][0]["GyrelPath"] = json::array({"Start", "Easy", "Easy", "Easy", "Easy"});
  std::ofstream(levelsPath) << levels.dump(1);
}

// Reads the copied file, which the constructor leaves as shipped; an unknown name throws instead
// of returning an empty theme.
json MarkedContent::Theme(const std::string& name) const {
  return Named(ReadJson(fs::path(_dir) / "themes.json")["themes"], name, "themes.json");
}

json MarkedContent::Skin(const std::string& name) const {
  return Named(ReadJson(fs::path(_dir) / "skins.json")["skins"], name, "skins.json");
}

}  // namespace gyrel::window_test
