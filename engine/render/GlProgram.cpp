/*
 * Builds a GL program from two shader bodies, or takes its linked binary from a cache. Build tries
 * the cache first; on a miss it compiles both stages, links them and stores the result under the
 * same key. A failed build leaves the id at 0, which the destructor skips.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/Gl.h"

#include "engine/render/ProgramCache.h"

namespace engine {

namespace {

GLuint Compile(GLenum type, const char* body, std::string* error) {
  // GLSL wants the version line before any other code, so it goes in as the first string.
  const char* parts[] = {GlProgram::VersionHeader(), body};
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

const char* GlProgram::VersionHeader() {
#ifdef GYREL_GLES
  return "#version 300 es\nprecision mediump float;\n";
#else
  return "#version 330 core\n";
#endif
}

GlProgram::~GlProgram() {
  if (_id) glDeleteProgram(_id);
}

bool GlProgram::Build(const char* vertexBody, const char* fragmentBody, std::string* error,
                      ProgramCache* cache) {
  std::string key;
  if (cache && ProgramCache::Supported()) {
    // The version header is part of the key, so a changed header does not match an older entry.
    key = ProgramCache::KeyOf(std::string(VersionHeader()) + vertexBody, std::string(VersionHeader()) + fragmentBody);
    _id = glCreateProgram();
    if (cache->Load(key, _id)) return true;
    // A miss drops this program object; the link below starts with a new one.
    glDeleteProgram(_id);
    _id = 0;
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  _id = glCreateProgram();
  glAttachShader(_id, vs);
  glAttachShader(_id, fs);
  // The hint takes effect at the next link, so it must precede glLinkProgram.
  if (!key.empty()) glProgramParameteri(_id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(_id);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(_id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(_id, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(_id);
    _id = 0;
    return false;
  }
  // The key is filled only when a cache was given, so this test also covers a null `cache`.
  if (!key.empty()) cache->Store(key, _id);
  return true;
}

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(_id, name); }

}  // namespace engine
