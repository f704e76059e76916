#pragma once
// Authored content that cannot be used: names the file, the place in it and the fault.

#include <stdexcept>
#include <string>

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
  static std::string Format(const std::string& f, const std::string& p, const std::string& m) {
    return f + ": " + (p.empty() ? "/" : p) + ": " + m;
  }
  std::string _file, _place, _fault;
};

}  // namespace engine
