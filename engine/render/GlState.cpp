/*
 * Puts a record between the passes and GL: a setter compares the value asked for with the one
 * kept, and only a difference reaches GL. Plain settings go through Changes and uniforms through
 * Changed, and both count the call as sent or spared. Uniform values are kept per program and
 * location, so UseProgram has to come before SetUniform. Forget and ForgetBindings discard what is
 * known, which forces the next set through.
 */
#include "engine/render/GlState.h"

#include <cstring>

#include "engine/render/Gl.h"

namespace engine {

GlState::GlState() {
  // The three passes' programs hold about twenty uniforms between them.
  _uniforms.reserve(32);
}

void GlState::Forget() {
  // The switches hold 0 or 1 once set, so −1 differs from both and the next set is sent whichever
  // way it goes.
  _program = _vao = _arrayBuffer = kUnknown;
  _depthTest = _cullFace = _blend = _depthMask = -1;
  _blendFunc = {kUnknown, kUnknown};
  _depthFunc = _frontFace = kUnknown;
  // A program made anew may come back under a known name with other values.
  _uniforms.clear();
}

void GlState::ForgetBindings() { _vao = _arrayBuffer = kUnknown; }

template <typename T>
bool GlState::Changes(T& known, T value) {
  // A true result obliges the caller to make the GL call, as the record already holds the new
  // value.
  if (known == value) {
    ++_spared;
    return false;
  }
  known = value;
  ++_sent;
  return true;
}

void GlState::UseProgram(unsigned program) {
  if (Changes(_program, program)) glUseProgram(program);
}

void GlState::BindVertexArray(unsigned vao) {
  if (Changes(_vao, vao)) glBindVertexArray(vao);
}

void GlState::BindArrayBuffer(unsigned buffer) {
  if (Changes(_arrayBuffer, buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

namespace {
void Toggle(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}
}  // namespace

void GlState::SetDepthTest(bool on) {
  if (Changes(_depthTest, static_cast<int8_t>(on))) Toggle(GL_DEPTH_TEST, on);
}

void GlState::SetCullFace(bool on) {
  if (Changes(_cullFace, static_cast<int8_t>(on))) Toggle(GL_CULL_FACE, on);
}

void GlState::SetBlend(bool on) {
  if (Changes(_blend, static_cast<int8_t>(on))) Toggle(GL_BLEND, on);
}

void GlState::SetDepthMask(bool on) {
  if (Changes(_depthMask, static_cast<int8_t>(on))) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::SetBlendFunc(unsigned source, unsigned destination) {
  if (Changes(_blendFunc, std::pair{source, destination})) glBlendFunc(source, destination);
}

void GlState::SetDepthFunc(unsigned func) {
  if (Changes(_depthFunc, func)) glDepthFunc(func);
}

void GlState::SetFrontFace(unsigned winding) {
  if (Changes(_frontFace, winding)) glFrontFace(winding);
}

bool GlState::Changed(int location, const float* values, int count) {
  for (UniformValue& u : _uniforms) {
    if (u.program != _program || u.location != location) continue;
    // Compares bits, not numbers: 0.0 and −0.0 count as different, which costs one extra call at
    // most.
    if (u.count == count && std::memcmp(u.values, values, sizeof(float) * static_cast<size_t>(count)) == 0) {
      ++_spared;
      return false;
    }
    u.count = count;
    std::memcpy(u.values, values, sizeof(float) * static_cast<size_t>(count));
    ++_sent;
    return true;
  }
  UniformValue u{_program, location, count, {}};
  std::memcpy(u.values, values, sizeof(float) * static_cast<size_t>(count));
  _uniforms.push_back(u);
  ++_sent;
  return true;
}

void GlState::SetUniform(int location, float v) {
  if (location >= 0 && Changed(location, &v, 1)) glUniform1f(location, v);
}

void GlState::SetUniform(int location, int v) {
  // The int's bits are copied, not converted: as a float, 16777217 would round to 16777216 and a
  // change between the two would be missed.
  float bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (location >= 0 && Changed(location, &bits, 1)) glUniform1i(location, v);
}

void GlState::SetUniform(int location, const glm::vec2& v) {
  if (location >= 0 && Changed(location, &v[0], 2)) glUniform2f(location, v.x, v.y);
}

void GlState::SetUniform(int location, const Vector3& v) {
  if (location >= 0 && Changed(location, &v[0], 3)) glUniform3fv(location, 1, &v[0]);
}

void GlState::SetUniform(int location, const Matrix4& m) {
  // The matrix lies column by column, as GL expects, hence no transposing.
  if (location >= 0 && Changed(location, &m[0][0], 16)) glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
}

}  // namespace engine
