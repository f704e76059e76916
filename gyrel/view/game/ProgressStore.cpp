/*
 * Moves a GyrelProgress between memory and the one save file. Saves are turned into bytes on the
 * calling thread, then written either there or, once a writer thread runs, by WriterLoop, which
 * takes jobs from a queue and posts the outcomes to the main thread. _mutex covers the queue,
 * _busy and _closing, while _logMutex covers the last failure text. Load decides whether saving is
 * allowed at all: if it can neither read the file nor move it aside, it sets a guard that refuses
 * later saves until another Load clears it.
 */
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
    // Set under the lock, so the writer cannot check its wait condition, miss the change and then
    // sleep through the notify.
    _closing = true;
  }
  _wake.notify_one();
  _writer.join();  // the writer empties the queue first
}

bool ProgressStore::MayWrite() {
  if (_guardingUnreadable) {
    // What stands at the save's place could not be kept aside: writing now would destroy it.
    LogFailure("not saving: " + engine::QuotePath(_path) + " is left as it is (" + _guardReason + ")");
    return false;
  }
  return true;
}

void ProgressStore::LogFailure(const std::string& message) {
  std::lock_guard<std::mutex> lock(_logMutex);
  // A disk that stays full gives one log line, not one per save. Write clears the text on success,
  // so the same fault is logged again if it returns later.
  if (message == _lastFailure) return;
  _lastFailure = message;
  spdlog::error("[progress] {}", message);
}

SaveOutcome ProgressStore::Write(const std::vector<std::uint8_t>& bytes) {
  const engine::FileResult written = _files.WriteFileAtomic(_path, bytes);
  if (!written.Ok()) {
    LogFailure("save failed: " + written.message);
    return {false, written.reason.empty() ? written.message : written.reason};
  }
  {
    std::lock_guard<std::mutex> lock(_logMutex);
    _lastFailure.clear();
  }
  return {true, {}};
}

void ProgressStore::Tell(const SaveOutcome& outcome) {
  if (*_listener) (*_listener)(outcome);
}

SaveOutcome ProgressStore::SaveNow(const GyrelProgress& progress) {
  Flush();  // an earlier save handed to the writer must not land after this one
  if (!MayWrite()) return {false, _guardReason};
  return Write(WriteProgress(progress));
}

bool ProgressStore::Save(const GyrelProgress& progress) {
  const SaveOutcome outcome = SaveNow(progress);
  Tell(outcome);
  return outcome.saved;
}

void ProgressStore::SaveThen(const GyrelProgress& progress, std::function<void(bool saved)> done) {
  // Without a writer the save runs here and now. A refused save is also answered at once and never
  // enters the queue.
  if (!_mainThread || !MayWrite()) {
    const SaveOutcome outcome = _mainThread ? SaveOutcome{false, _guardReason} : SaveNow(progress);
    if (done) done(outcome.saved);
    Tell(outcome);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // The record becomes bytes before this returns, so later changes to `progress` do not reach
    // the queued save.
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
  // _busy is needed beside the empty queue, because the writer takes a job out before writing it.
  // With no writer both hold already and this returns at once.
  _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

void ProgressStore::WriterLoop() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _closing || !_jobs.empty(); });
    // _closing alone does not end the loop: with two jobs left, both are written before the thread
    // returns.
    if (_jobs.empty()) return;  // closing, and nothing left to write
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    _busy = true;
    // The disk write runs unlocked, so SaveThen can queue more jobs meanwhile without waiting for
    // it.
    lock.unlock();
    const SaveOutcome outcome = Write(job.bytes);
    // Posted before _busy falls, so once Flush returns the outcomes are already in the main
    // thread's queue. The lambda holds the listener's shared pointer and not `this`.
    _mainThread->Post([listener = _listener, done = std::move(job.done), outcome] {
      if (done) done(outcome.saved);
      if (*listener) (*listener)(outcome);
    });
    lock.lock();
    _busy = false;
    if (_jobs.empty()) _idle.notify_all();
  }
}

std::optional<GyrelProgress> ProgressStore::Load() {
  _keptAside.clear();
  _guardingUnreadable = false;
  _guardReason.clear();
  const engine::FileReadResult read = _files.ReadFile(_path, kMaxProgressFileBytes);
  if (read.result.status == engine::FileStatus::NotFound) return std::nullopt;
  if (read.result.status == engine::FileStatus::WrongKind) {
    // A folder or a pipe is no bad save to keep aside: it is someone's, and stays. Nothing replaces it.
    _guardingUnreadable = true;
    _guardReason = read.result.reason;
    spdlog::error("[progress] {}; it is left as it is and this run plays without saving", read.result.message);
    return std::nullopt;
  }

  std::string fault;
  if (read.result.Ok()) {
    ProgressReadResult parsed = ReadProgress(read.bytes);
    if (parsed.ok) return std::move(parsed.progress);
    fault = engine::QuotePath(_path) + " is not a progress file: " + parsed.error;
  } else {
    fault = read.result.message;
  }

  // Keep the player's bytes: whatever is wrong with them, a later look may recover them.
  std::string keptAs;
  const engine::FileResult moved = _files.MoveAside(_path, keptAs);
  if (moved.Ok()) {
    _keptAside = keptAs;
    spdlog::warn("[progress] {}; kept it as {} and starting fresh", fault, engine::QuotePath(keptAs));
  } else {
    // Nothing may overwrite it then: this run plays without saving.
    _guardingUnreadable = true;
    _guardReason = "the save file could not be read nor kept aside";
    spdlog::error("[progress] {}; and it could not be kept aside ({}); starting fresh without saving", fault,
                  moved.message);
  }
  return std::nullopt;
}

}  // namespace gyrel
