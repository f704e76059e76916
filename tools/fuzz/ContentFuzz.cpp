// Feeds arbitrary bytes to the game's content loading, as one of the content
// files of an otherwise sound folder: the first byte picks the file, the rest
// is that file. Whatever loads must then start the game and play a few
// frames; whatever does not must be refused with a ContentError (file, place
// and fault, on one short line). Besides crashes, hangs, leaks and sanitizer
// reports, this catches a refusal of any other kind and a message that lets
// a byte from the file through unescaped.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "app/GameSession.h"
#include "engine/app/Application.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"levels.json", "tiers.json",     "admob.json",    "skins.json",
                              "themes.json", "settings.json", "templates.json", "scene.json"};
constexpr std::size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

// The sound content folder the inputs vary, and a working copy of it in
// memory-backed storage where each input replaces one file.
struct Folder {
  std::string work;
  std::vector<std::string> original;

  Folder() {
    const char* base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    work = std::string(base) + "/gyrel-content-fuzz-" + std::to_string(getpid());
    fs::create_directories(work + "/content");
    for (const char* name : kFiles) {
      std::ifstream in(std::string(GYREL_DATA_DIR) + "/" + name, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      original.push_back(bytes.str());
      Write(name, original.back());
    }
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(work + "/content/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

[[noreturn]] void Fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// A refusal is one line of bounded length with no raw control bytes.
void CheckMessage(const std::string& message) {
  if (message.empty()) Fault("refused without a reason", "");
  if (message.size() > 4096) Fault("a refusal longer than a line", message.substr(0, 200));
  for (unsigned char c : message) {
    if (c < 0x20 || c == 0x7F) Fault("a control byte in a refusal", message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::set_level(spdlog::level::off);
  TheFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t which = data[0] % kFileCount;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  // Bytes that are not even content JSON are refused by the reader alone,
  // as the whole load would refuse them: no need to build the rest first.
  try {
    engine::ParseContentJson(bytes, kFiles[which]);
  } catch (const engine::ContentError& e) {
    CheckMessage(e.what());
    return 0;
  }

  Folder& folder = TheFolder();
  folder.Write(kFiles[which], std::string(bytes.begin(), bytes.end()));
  const std::string saves = folder.work + "/save";
  fs::remove_all(saves);
  fs::create_directories(saves);
  engine::Application::Reset();
  gyrel::app::SessionConfig config;
  config.contentDir = folder.work + "/content";
  config.saveFolder = saves;
  config.seed = 1;
  try {
    gyrel::app::GameSession session(config);
    session.Load();
    // The scene loads in the first frame; the game controller's and the UI's
    // start-up steps (skins, buttons, the first tower) run in the second.
    for (int frame = 0; frame < 2; ++frame) session.RunFrame();
  } catch (const engine::ContentError& e) {
    CheckMessage(e.what());
  }
  folder.Write(kFiles[which], folder.original[which]);
  return 0;
}
