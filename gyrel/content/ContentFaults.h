#pragma once
// The list of faults that a content check builds up, file by file.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gyrel/content/ContentCheck.h"

namespace engine {
class ContentError;
}

namespace gyrel {

/// Faults found so far.
class ContentFaults {
 public:
  void Add(std::string file, std::string place, std::string fault);
  /// A fault that loading refused with, unless one already listed in its file
  /// lies at, inside or around its place: the same fault found twice.
  void AddFromLoad(const engine::ContentError& e);
  bool empty() const { return _faults.empty(); }
  std::vector<ContentFault> Take() { return std::move(_faults); }

 private:
  std::vector<ContentFault> _faults;
};

/// The member `key` of `j` when `j` is an object that has it; else nothing.
const nlohmann::json* Member(const nlohmann::json& j, const char* key);

}  // namespace gyrel
