#pragma once
// A real game session on a copy of the repository's content, in a temporary
// folder, with small changes to the content where a test needs them.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/app/Application.h"
#include "engine/app/Trace.h"

namespace gyrel::test {

namespace fs = std::filesystem;

/// A temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "gyrel-test-XXXXXX").string();
    _path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(_path, ec);
  }
  const std::string& path() const { return _path; }

 private:
  std::string _path;
};

/// A copy of data/ that a test may edit file by file.
class ContentCopy {
 public:
  ContentCopy() {
    fs::copy(fs::path(GYREL_SOURCE_DIR) / "data", dir(), fs::copy_options::recursive);
  }
  std::string dir() const { return _root.path() + "/data"; }
  nlohmann::json Read(const std::string& file) const {
    std::ifstream in(dir() + "/" + file);
    return nlohmann::json::parse(in);
  }
  void Write(const std::string& file, const nlohmann::json& j) const {
    std::ofstream(dir() + "/" + file) << j.dump(1);
  }
  void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& edit) const {
    nlohmann::json j = Read(file);
    edit(j);
    Write(file, j);
  }

 private:
  TempDir _root;
};

/// A loaded game session with its own save folder and a trace kept in memory.
struct Game {
  ContentCopy content;
  TempDir saves;
  std::vector<nlohmann::json> events;
  std::unique_ptr<app::GameSession> session;

  explicit Game(uint32_t seed = 1, const std::function<void(const ContentCopy&)>& editContent = {}) {
    engine::Application::Reset();
    if (editContent) editContent(content);
    engine::Trace::Get().Close();
    engine::Trace::Get().SetSink([this](const nlohmann::json& e) { events.push_back(e); });
    app::SessionConfig config;
    config.contentDir = content.dir();
    config.saveFolder = saves.path();
    config.seed = seed;
    session = std::make_unique<app::GameSession>(config);
    engine::Trace::Get().SetClock(&session->scene().time());
  }
  ~Game() {
    session.reset();
    engine::Trace::Get().Close();
  }
  void Start(int frames = 1) {
    session->Load();
    Frames(frames);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->RunFrame();
  }
  template <class T>
  T& Get() {
    T* t = session->Find<T>();
    if (!t) throw std::runtime_error("component not in the scene");
    return *t;
  }
  std::vector<nlohmann::json> Events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
      if (e["event"] == name) out.push_back(e);
    }
    return out;
  }
};

}  // namespace gyrel::test
