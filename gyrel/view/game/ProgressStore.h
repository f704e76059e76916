#pragma once
// Keeps the player's progress in <save folder>/gyrelProgress.fern and never
// loses what was saved: a save replaces the file whole or not at all, and a
// file that cannot be read as a GyrelProgress is kept aside, never overwritten.
// A window run writes on a thread of its own, so no frame waits for the disk
// (making a file durable can take tens of milliseconds, at times far more).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/FileSystem.h"
#include "gyrel/view/game/GyrelProgress.h"

namespace engine {
class MainThreadQueue;
}

namespace gyrel {

/// What became of one save.
struct SaveOutcome {
  bool saved = false;  ///< the file now holds the record
  std::string reason;  ///< when not saved: the fault in a few words, without the path
};

/// Reads and writes the one save file.
class ProgressStore {
 public:
  /// The save file's name inside the save folder.
  static constexpr const char* kFileName = "gyrelProgress.fern";

  /// A store for the file in `saveFolder`, reached through `files` (which must outlive the store).
  ProgressStore(engine::FileSystem& files, const std::string& saveFolder);
  /// Writes every save handed over, then stops the writer.
  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  /// The save file's path.
  const std::string& Path() const { return _path; }
  /// Ok when the save file is a regular file or not there yet; otherwise why it cannot be one
  /// (a folder or a named pipe stands at its path).
  engine::FileResult CheckPlace() { return _files.CheckFileKind(_path); }

  /// Tells `listener` (main thread) the outcome of every save from now on, after the save's own
  /// callback; an empty function stops it. One listener: the game's save notice.
  void SetOutcomeListener(std::function<void(const SaveOutcome&)> listener) { *_listener = std::move(listener); }

  /// Replaces the file with `progress`. On failure logs an error (once while the same fault repeats),
  /// keeps the previous file and returns false.
  bool Save(const GyrelProgress& progress);

  /// Saves like Save and hands the outcome to `done`: at once, or, once
  /// WriteInBackground is on, on the main thread in a later frame, when the
  /// file has been replaced or the write has failed. Saves are written in
  /// the order they were made.
  void SaveThen(const GyrelProgress& progress, std::function<void(bool saved)> done);
  /// From now on SaveThen writes on a thread of its own and posts each
  /// outcome through `mainThread` (which must outlive the store).
  void WriteInBackground(engine::MainThreadQueue& mainThread);
  /// Waits until every save handed over is on disk or has failed (their
  /// outcomes are posted, not run).
  void Flush();

  /// The saved record, or nothing when there is none to use (the first-run case). A file that exists but
  /// cannot be read as a GyrelProgress is renamed aside (see KeptAsidePath) with a warning, and also gives nothing.
  std::optional<GyrelProgress> Load();

  /// Where the last Load put an unreadable file; empty if it did not.
  const std::string& KeptAsidePath() const { return _keptAside; }

 private:
  struct Job {
    std::vector<std::uint8_t> bytes;
    std::function<void(bool)> done;
  };
  // False (logged) when the save must not be written at all.
  bool MayWrite();
  // Saves on the calling thread once the writer is idle.
  SaveOutcome SaveNow(const GyrelProgress& progress);
  // Replaces the file; not saved (logged) when that failed.
  SaveOutcome Write(const std::vector<std::uint8_t>& bytes);
  // Logs a failed save, unless it is the same fault as the one before.
  void LogFailure(const std::string& message);
  // Hands an outcome to the listener (main thread).
  void Tell(const SaveOutcome& outcome);
  void WriterLoop();

  engine::FileSystem& _files;
  std::string _path;
  std::string _keptAside;
  // Set when an unreadable file could not be moved aside: saves are refused
  // so that nothing overwrites it.
  bool _guardingUnreadable = false;
  std::string _guardReason;
  // Shared with the outcomes posted to the main thread, which may run after the store is gone.
  std::shared_ptr<std::function<void(const SaveOutcome&)>> _listener =
      std::make_shared<std::function<void(const SaveOutcome&)>>();
  // The last failure logged, cleared by a save that works; writes never run two at a time, but they
  // run on the writer thread and on the main thread in turn.
  std::mutex _logMutex;
  std::string _lastFailure;

  engine::MainThreadQueue* _mainThread = nullptr;
  std::thread _writer;
  std::mutex _mutex;
  std::condition_variable _wake;  // a job came, or the store is closing
  std::condition_variable _idle;  // the queue ran empty
  std::deque<Job> _jobs;
  bool _busy = false;  // the writer holds a job
  bool _closing = false;
};

}  // namespace gyrel
