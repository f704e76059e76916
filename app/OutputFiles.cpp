#include "app/OutputFiles.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/OptionValues.h"

namespace gyrel::app {

namespace {

namespace fs = std::filesystem;

// Whether `a` and `b` are one regular file: the same file where both exist
// (links included), else the same place once the links on the way are followed.
bool SameRegularFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  const bool aExists = ::stat(a.c_str(), &sa) == 0, bExists = ::stat(b.c_str(), &sb) == 0;
  if (aExists && bExists) return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (aExists != bExists) return false;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(a, ea), pb = fs::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

}  // namespace

std::string CheckOutputsApart(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& kept) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& out = outputs[i];
    for (const NamedFile& k : kept) {
      if (!k.path.empty() && SameRegularFile(out.path, k.path)) {
        return out.what + ": " + QuotedValue(out.path) + " is " + k.what + "; writing there would lose it";
      }
    }
    // Several screenshots may go to one file (the last one stays); other outputs each need their own.
    for (size_t j = 0; j < i; ++j) {
      if (out.what == outputs[j].what && out.what == "--screenshot") continue;
      if (SameRegularFile(out.path, outputs[j].path)) {
        return out.what + ": " + QuotedValue(out.path) + " is also " + outputs[j].what + "'s file";
      }
    }
  }
  return {};
}

}  // namespace gyrel::app
