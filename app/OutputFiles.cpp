#include "app/OutputFiles.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/OptionValues.h"

namespace gyrel::app {

namespace {

namespace fs = std::filesystem;

// One output's file, looked up once for all the files it is held against.
struct Looked {
  const std::string& path;
  struct stat info {};
  bool exists = false;

  explicit Looked(const std::string& p) : path(p) { exists = ::stat(p.c_str(), &info) == 0; }
};

// Whether `a` and `b` are one regular file: the same file where both exist
// (links included), else the same place once the links on the way are followed.
bool SameRegularFile(const Looked& a, const std::string& b) {
  struct stat sb {};
  const bool bExists = ::stat(b.c_str(), &sb) == 0;
  if (a.exists && bExists) return S_ISREG(a.info.st_mode) && a.info.st_dev == sb.st_dev && a.info.st_ino == sb.st_ino;
  if (a.exists != bExists) return false;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(a.path, ea), pb = fs::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

}  // namespace

std::string CheckOutputsApart(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& kept) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& out = outputs[i];
    const Looked looked(out.path);
    for (const NamedFile& k : kept) {
      if (!k.path.empty() && SameRegularFile(looked, k.path)) {
        return out.what + ": " + QuotedValue(out.path) + " is " + k.what + "; writing there would lose it";
      }
    }
    // Several screenshots may go to one file (the last one stays); other outputs each need their own.
    for (size_t j = 0; j < i; ++j) {
      if (out.what == outputs[j].what && out.what == "--screenshot") continue;
      if (SameRegularFile(looked, outputs[j].path)) {
        return out.what + ": " + QuotedValue(out.path) + " is also " + outputs[j].what + "'s file";
      }
    }
  }
  return {};
}

}  // namespace gyrel::app
