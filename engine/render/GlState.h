#pragma once
// The GL settings the scene, effects and HUD passes make each frame, kept on
// our side so that a setting already in place is not sent again: in the
// browser every GL call crosses from the game's code into the page's script,
// and nearly every setting of a frame (program, switches, blending, most
// uniforms) is the one the frame before left. One per GL context; GL code
// that changes these settings behind its back must call Forget (or
// ForgetBindings) before the next frame.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A record of GL's current settings, sending only changes.
class GlState {
 public:
  GlState();

  /// Makes `program` current.
  void UseProgram(unsigned program);
  /// Binds a vertex array.
  void BindVertexArray(unsigned vao);
  /// Binds a buffer to GL_ARRAY_BUFFER.
  void BindArrayBuffer(unsigned buffer);
  /// Switches depth testing, back-face culling and blending on or off.
  void SetDepthTest(bool on);
  void SetCullFace(bool on);
  void SetBlend(bool on);
  /// Whether drawing writes depth.
  void SetDepthMask(bool on);
  /// The blend factors (GL enums).
  void SetBlendFunc(unsigned source, unsigned destination);
  /// The depth comparison and the winding of front faces (GL enums).
  void SetDepthFunc(unsigned func);
  void SetFrontFace(unsigned winding);

  /// Uniforms of the current program (set it first with UseProgram); a
  /// value the program already holds is not sent again. Location −1 is
  /// ignored, as GL does.
  void SetUniform(int location, float v);
  void SetUniform(int location, int v);
  void SetUniform(int location, const glm::vec2& v);
  void SetUniform(int location, const Vector3& v);
  void SetUniform(int location, const Matrix4& m);

  /// Nothing is known of GL's settings any more: each is sent when next set
  /// (a new context, or GL code that set things without this record).
  void Forget();
  /// The bindings of vertex arrays and buffers are no longer known (meshes
  /// uploaded outside this record bind their own).
  void ForgetBindings();

  /// GL calls sent and spared since the record was made (for tests and benchmarks).
  long callsSent() const { return _sent; }
  long callsSpared() const { return _spared; }

 private:
  // A uniform's last value in one program: up to a 4×4 matrix of floats
  // (ints are kept by their bits).
  struct UniformValue {
    unsigned program;
    int location;
    int count;
    float values[16];
  };
  // Whether the value differs from the one kept (and keeps it if so).
  bool Changed(int location, const float* values, int count);
  // Whether `value` differs from the setting known (and keeps it if so).
  template <typename T>
  bool Changes(T& known, T value);

  static constexpr unsigned kUnknown = ~0u;
  unsigned _program = kUnknown, _vao = kUnknown, _arrayBuffer = kUnknown;
  int8_t _depthTest = -1, _cullFace = -1, _blend = -1, _depthMask = -1;
  std::pair<unsigned, unsigned> _blendFunc{kUnknown, kUnknown};
  unsigned _depthFunc = kUnknown, _frontFace = kUnknown;
  std::vector<UniformValue> _uniforms;
  long _sent = 0, _spared = 0;
};

}  // namespace engine
