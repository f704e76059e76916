#pragma once
// A compiled GL shader program. Sources are written once in the subset that
// GLSL 3.30 core and GLSL ES 3.00 share; only the version line differs, so a
// browser build can use the same shaders.

#include <string>

namespace engine {

class ProgramCache;

/// One linked vertex + fragment program.
class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  /// Compiles and links; false with the driver's log in `error`. With a
  /// `cache`, a program kept from an earlier run is loaded instead, and a
  /// freshly linked one is kept for the next.
  bool Build(const char* vertexBody, const char* fragmentBody, std::string* error,
             ProgramCache* cache = nullptr);
  /// The location of a uniform (−1 if the program has none by that name).
  int Uniform(const char* name) const;
  unsigned id() const { return _id; }

  /// The first line(s) of every shader on this build's GL flavour.
  static const char* VersionHeader();

 private:
  unsigned _id = 0;
};

}  // namespace engine
