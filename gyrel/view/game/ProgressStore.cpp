#include "gyrel/view/game/ProgressStore.h"

#include <spdlog/spdlog.h>

#include "gyrel/view/game/ProgressFormat.h"

namespace gyrel {

ProgressStore::ProgressStore(engine::FileSystem& files, const std::string& saveFolder)
    : _files(files), _path(saveFolder.empty() ? std::string(kFileName) : saveFolder + "/" + kFileName) {}

bool ProgressStore::Save(const GyrelProgress& progress) {
  if (_guardingUnreadable) {
    // The unreadable file could not be kept aside: writing now would destroy it.
    spdlog::error("[progress] not saving: '{}' could not be read nor kept aside, and is left as it is", _path);
    return false;
  }
  const std::vector<std::uint8_t> bytes = WriteProgress(progress);
  const engine::FileResult written = _files.WriteFileAtomic(_path, bytes);
  if (!written.Ok()) {
    spdlog::error("[progress] save failed: {}", written.message);
    return false;
  }
  return true;
}

std::optional<GyrelProgress> ProgressStore::Load() {
  _keptAside.clear();
  _guardingUnreadable = false;
  const engine::FileReadResult read = _files.ReadFile(_path, kMaxProgressFileBytes);
  if (read.result.status == engine::FileStatus::NotFound) return std::nullopt;

  std::string fault;
  if (read.result.Ok()) {
    ProgressReadResult parsed = ReadProgress(read.bytes);
    if (parsed.ok) return std::move(parsed.progress);
    fault = "'" + _path + "' is not a progress file: " + parsed.error;
  } else {
    fault = read.result.message;
  }

  // Keep the player's bytes: whatever is wrong with them, a later look may recover them.
  std::string keptAs;
  const engine::FileResult moved = _files.MoveAside(_path, keptAs);
  if (moved.Ok()) {
    _keptAside = keptAs;
    spdlog::warn("[progress] {}; kept it as '{}' and starting fresh", fault, keptAs);
  } else {
    // Nothing may overwrite it then: this run plays without saving.
    _guardingUnreadable = true;
    spdlog::error("[progress] {}; and it could not be kept aside ({}); starting fresh without saving", fault,
                  moved.message);
  }
  return std::nullopt;
}

}  // namespace gyrel
