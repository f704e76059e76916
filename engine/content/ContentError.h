#pragma once
// Authored content that cannot be used: names the file, the place in it and the fault.

#include <stdexcept>
#include <string>

#include "engine/core/QuoteText.h"

namespace engine {

/// Thrown while loading content; caught where loading started, never in play.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string place, std::string fault)
      : std::runtime_error(Format(file, place, fault)),
        _file(std::move(file)),
        _place(std::move(place)),
        _fault(std::move(fault)) {}
  const std::string& file() const { return _file; }
  const std::string& place() const { return _place; }
  const std::string& fault() const { return _fault; }

 private:
  // The message is one line of bounded length whatever the file held: names
  // from the file are quoted where the fault is written, and this last pass
  // escapes any control byte that still slipped through.
  static std::string Format(const std::string& f, const std::string& p, const std::string& m) {
    return KeepToOneLine(f, kFileBytes) + ": " + (p.empty() ? "/" : KeepToOneLine(p, kPlaceBytes)) + ": " +
           KeepToOneLine(m, kFaultBytes);
  }
  static constexpr std::size_t kFileBytes = 1024, kPlaceBytes = 512, kFaultBytes = 1024;
  std::string _file, _place, _fault;
};

}  // namespace engine
