#pragma once
// Small fixtures for the save-file tests: a scratch folder, a log recorder,
// whole-file helpers and sample records.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gyrel/view/game/GyrelProgress.h"

namespace progress_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gyrel-progress-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

// Records what is logged while it lives, in place of the default logger.
class LogCapture {
 public:
  LogCapture() : _previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(_text);
    sink->set_pattern("%l %v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  }
  ~LogCapture() { spdlog::set_default_logger(_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string Text() const { return _text.str(); }

 private:
  std::ostringstream _text;
  std::shared_ptr<spdlog::logger> _previous;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The platform services keep their own files beside the save (event logs,
// the reminder's schedule); these tests look at the save's files only.
inline bool ServiceFile(const std::string& name) {
  return name == "analytics.jsonl" || name == "analytics-queue.jsonl" || name == "breadcrumbs.jsonl" ||
         name == "notifications.json";
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!ServiceFile(entry.path().filename())) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a folder holds, by relative name: a file's bytes, a link's target, a folder or another kind.
inline void SnapshotInto(const std::string& root, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (const std::string& name : FilesIn(root + prefix)) {
    const std::string relative = prefix.empty() ? name : prefix.substr(1) + "/" + name;
    const std::string path = root + "/" + relative;
    struct stat info {};
    ::lstat(path.c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      out[relative] = "link to " + std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode)) {
      const std::vector<std::uint8_t> bytes = ReadBytes(path);
      out[relative] = "file " + std::string(bytes.begin(), bytes.end());
    } else if (S_ISDIR(info.st_mode)) {
      out[relative] = "folder";
      SnapshotInto(root, "/" + relative, out);
    } else {
      out[relative] = "other";
    }
  }
}

inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  SnapshotInto(folder, "", out);
  return out;
}

// A record with every member away from its constructor value.
inline gyrel::GyrelProgress SampleProgress() {
  gyrel::GyrelProgress p;
  p.level = 25;
  p.musicOn = true;
  p.soundOn = true;
  p.score = 123456;
  p.vibrateOn = true;
  p.currentSelectedSkinIndex = 3;
  p.currentThemeIndex = 4;
  p.unlockedSkins = {true, true, false, true, false, false};
  p.themeChanged = false;
  return p;
}

}  // namespace progress_test
