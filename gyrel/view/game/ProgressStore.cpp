#include "gyrel/view/game/ProgressStore.h"

#include <spdlog/spdlog.h>

#include "engine/core/MainThreadQueue.h"

#include "gyrel/view/game/ProgressFormat.h"

namespace gyrel {

ProgressStore::ProgressStore(engine::FileSystem& files, const std::string& saveFolder)
    : _files(files), _path(saveFolder.empty() ? std::string(kFileName) : saveFolder + "/" + kFileName) {}

ProgressStore::~ProgressStore() {
  if (!_writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _closing = true;
  }
  _wake.notify_one();
  _writer.join();  // the writer empties the queue first
}

bool ProgressStore::MayWrite() const {
  if (_guardingUnreadable) {
    // The unreadable file could not be kept aside: writing now would destroy it.
    spdlog::error("[progress] not saving: '{}' could not be read nor kept aside, and is left as it is", _path);
    return false;
  }
  return true;
}

bool ProgressStore::Write(const std::vector<std::uint8_t>& bytes) {
  const engine::FileResult written = _files.WriteFileAtomic(_path, bytes);
  if (!written.Ok()) {
    spdlog::error("[progress] save failed: {}", written.message);
    return false;
  }
  return true;
}

bool ProgressStore::Save(const GyrelProgress& progress) {
  Flush();  // an earlier save handed to the writer must not land after this one
  return MayWrite() && Write(WriteProgress(progress));
}

void ProgressStore::SaveThen(const GyrelProgress& progress, std::function<void(bool saved)> done) {
  if (!_mainThread || !MayWrite()) {
    const bool saved = _mainThread ? false : Save(progress);
    if (done) done(saved);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _jobs.push_back({WriteProgress(progress), std::move(done)});
  }
  _wake.notify_one();
}

void ProgressStore::WriteInBackground(engine::MainThreadQueue& mainThread) {
  if (_writer.joinable()) return;
  _mainThread = &mainThread;
  _writer = std::thread([this] { WriterLoop(); });
}

void ProgressStore::Flush() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

void ProgressStore::WriterLoop() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _closing || !_jobs.empty(); });
    if (_jobs.empty()) return;  // closing, and nothing left to write
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    _busy = true;
    lock.unlock();
    const bool saved = Write(job.bytes);
    if (job.done) {
      _mainThread->Post([done = std::move(job.done), saved] { done(saved); });
    }
    lock.lock();
    _busy = false;
    if (_jobs.empty()) _idle.notify_all();
  }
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
