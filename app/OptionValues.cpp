#include "app/OptionValues.h"

#include <sys/stat.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/QuoteText.h"
#include "engine/core/ReadNumber.h"

namespace gyrel::app {

namespace {

namespace fs = std::filesystem;

/// A bound as a person writes it: 0.0001, 1, 2000000000.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

/// True when the path lies on the kernel's own file systems, whose files are
/// switches and reports rather than storage.
bool OnKernelFileSystem([[maybe_unused]] const std::string& path) {
#ifdef __linux__
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return false;
  return info.f_type == PROC_SUPER_MAGIC || info.f_type == SYSFS_MAGIC;
#else
  return false;  // the browser's files are all storage
#endif
}

/// The system's words for a failed call's errno (read at once, before anything else can change it).
std::string Reason(int error) { return std::strerror(error); }

std::string ParentOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

/// Finds what must already be at `path`; what is wrong when nothing can be found.
std::string LookUp(const std::string& path, struct stat& info) {
  if (::stat(path.c_str(), &info) == 0) return {};
  const int error = errno;
  if (error == ENOENT) return QuotedValue(path) + " does not exist";
  return QuotedValue(path) + " cannot be used: " + Reason(error);
}

/// The whole of `text` as a finite decimal number; nothing when it is not one
/// (from_chars reads "nan" and "inf" too, which no option takes).
std::optional<double> FiniteDecimal(std::string_view text) {
  double value = 0;
  const auto [end, ec] = engine::ReadDouble(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string QuotedValue(std::string_view text) { return engine::QuoteForMessage(text); }

std::string CheckWholeNumber(std::string_view text, long long min, long long max, std::string_view noun) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty() && value >= min && value <= max) {
    return {};
  }
  return QuotedValue(text) + " is not " + std::string(noun) + " from " + std::to_string(min) + " to " +
         std::to_string(max);
}

std::string CheckDecimal(std::string_view text, double min, double max, std::string_view what) {
  if (const auto value = FiniteDecimal(text); value && *value >= min && *value <= max) return {};
  return QuotedValue(text) + " is not a number of " + std::string(what) + " from " + Number(min) + " to " +
         Number(max);
}

std::string CheckShareOfOne(std::string_view text, std::string_view noun) {
  if (const auto value = FiniteDecimal(text); value && *value > 0 && *value <= 1) return {};
  return QuotedValue(text) + " is not " + std::string(noun) + " above 0 and at most 1";
}

std::string CheckFileToWrite(const std::string& path) {
  if (path.empty()) return QuotedValue(path) + " is not a file name";
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return QuotedValue(path) + " is a folder, not a file";
    if (OnKernelFileSystem(path)) return QuotedValue(path) + " is a kernel file, not one the game may write";
    if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
      return QuotedValue(path) + " is not a file the game can write";
    }
    if (::access(path.c_str(), W_OK) != 0) {
      const int error = errno;
      return QuotedValue(path) + " cannot be written: " + Reason(error);
    }
    return {};
  }
  if (const int error = errno; error != ENOENT) return QuotedValue(path) + " cannot be used: " + Reason(error);
  const std::string folder = ParentOf(path);
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return QuotedValue(path) + " is in a folder that does not exist";
  }
  if (OnKernelFileSystem(folder)) return QuotedValue(path) + " is a kernel file, not one the game may write";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int error = errno;
    return QuotedValue(path) + " cannot be made: " + Reason(error);
  }
  return {};
}

std::string CheckFileToRead(const std::string& path) {
  if (path.empty()) return QuotedValue(path) + " is not a file name";
  struct stat info {};
  if (std::string missing = LookUp(path, info); !missing.empty()) return missing;
  // What kind of file it is (a folder, a pipe, a device) the file door checks
  // when it reads the file, before the save folder is touched.
  return {};
}

std::string CheckExistingFolder(const std::string& path) {
  if (path.empty()) return QuotedValue(path) + " is not a folder name";
  struct stat info {};
  if (std::string missing = LookUp(path, info); !missing.empty()) return missing;
  if (!S_ISDIR(info.st_mode)) return QuotedValue(path) + " is not a folder";
  return {};
}

std::string CheckFolderName(const std::string& path) {
  if (path.empty()) return QuotedValue(path) + " is not a folder name";
  return {};
}

}  // namespace gyrel::app
