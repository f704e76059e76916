#pragma once
// Linked shader programs kept on disk between runs, as the driver hands them
// out (glGetProgramBinary), so a later start loads them instead of compiling
// the sources again: a compile costs the first frame milliseconds and the
// process megabytes of compiler state it never gives back. A file is used
// only when it was written for exactly these sources on exactly this driver
// (its key says which, in full) and its bytes are whole (a checksum); the
// driver may still refuse a binary, and then the program is compiled from
// its sources and the file written anew. Where the GL offers no program
// binaries (WebGL), or no folder is given, nothing is kept.
//
// Index: ProgramCache.cpp — the key, the file layout, Load, Store.

#include <cstdint>
#include <string>

#include "engine/io/FileSystem.h"

namespace engine {

/// The folder of kept programs of one GL context's driver.
class ProgramCache {
 public:
  /// Keeps files in `folder` (made when first written) through `files`,
  /// which must outlive the cache; empty folder: keeps nothing.
  ProgramCache(FileSystem& files, std::string folder);

  /// Whether the current context can hand out and take back binaries.
  /// Needs a current GL context.
  static bool Supported();
  /// The full key of a program: the driver's identity and both sources.
  /// Needs a current GL context.
  static std::string KeyOf(const std::string& vertexSource, const std::string& fragmentSource);

  /// Puts the kept binary for `key` into `program` (a fresh program object);
  /// true when the driver took it and the program is linked.
  bool Load(const std::string& key, unsigned program);
  /// Keeps the binary of the linked `program` under `key` (the program was
  /// linked with its binary retrievable). Failures are logged, not fatal.
  void Store(const std::string& key, unsigned program);

  /// Where the file for `key` lies.
  std::string PathOf(const std::string& key) const;
  const std::string& folder() const { return _folder; }

  /// What happened so far: programs loaded, refused (bad or stale files),
  /// missing and written.
  struct Counts {
    int loaded = 0, refused = 0, missing = 0, stored = 0;
  };
  const Counts& counts() const { return _counts; }

 private:
  FileSystem& _files;
  std::string _folder;
  Counts _counts;
};

}  // namespace engine
