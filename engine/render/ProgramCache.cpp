#include "engine/render/ProgramCache.h"

#include "engine/render/Gl.h"

#include <cstring>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

// File layout, all numbers little-endian as this machine writes them:
//   magic "GYRELPB1", u32 key length, key bytes, u32 binary format,
//   u32 binary length, binary bytes, u64 FNV-1a of the binary bytes.
constexpr char kMagic[8] = {'G', 'Y', 'R', 'E', 'L', 'P', 'B', '1'};
// A program binary is tens of kilobytes; anything far larger is no file of ours.
constexpr uint32_t kMaxBinary = 64u << 20;
// The binary, its key (two sources and the driver's names) and the header.
constexpr size_t kMaxFile = kMaxBinary + (1u << 20);

uint64_t Fnv1a(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

const char* GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

template <class T>
void Put(std::vector<uint8_t>& out, T value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// Reads from a file's bytes; every read fails once past the end.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  template <class T>
  bool Get(T& value) {
    if (bytes.size() - at < sizeof value) return false;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
  }
  bool Span(size_t size, const uint8_t*& start) {
    if (bytes.size() - at < size) return false;
    start = bytes.data() + at;
    at += size;
    return true;
  }
};

}  // namespace

ProgramCache::ProgramCache(FileSystem& files, std::string folder) : _files(files), _folder(std::move(folder)) {}

bool ProgramCache::Supported() {
#ifdef __EMSCRIPTEN__
  // WebGL hands out no program binaries: the browser keeps its own cache.
  return false;
#else
  if (!epoxy_has_gl_extension("GL_ARB_get_program_binary") && epoxy_gl_version() < (epoxy_is_desktop_gl() ? 41 : 30)) {
    return false;
  }
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
#endif
}

std::string ProgramCache::KeyOf(const std::string& vertexSource, const std::string& fragmentSource) {
  std::string key;
  for (const char* part : {GlString(GL_VENDOR), GlString(GL_RENDERER), GlString(GL_VERSION)}) {
    key += part;
    key += '\n';
  }
  key += "--- vertex\n" + vertexSource + "\n--- fragment\n" + fragmentSource;
  return key;
}

std::string ProgramCache::PathOf(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key.data(), key.size())));
  return _folder + "/" + name;
}

bool ProgramCache::Load(const std::string& key, unsigned program) {
  if (_folder.empty()) return false;
  const std::string path = PathOf(key);
  const FileReadResult read = _files.ReadFile(path, kMaxFile);
  if (read.result.status == FileStatus::NotFound) {
    ++_counts.missing;
    return false;
  }
  const std::vector<uint8_t>& bytes = read.bytes;
  Reader r{bytes};
  char magic[sizeof kMagic];
  uint32_t keyLength = 0, format = 0, length = 0;
  uint64_t sum = 0;
  const uint8_t* keyBytes = nullptr;
  const uint8_t* binary = nullptr;
  // An unreadable or oversized file is refused like a torn one.
  const bool whole = read.result.Ok() && r.Get(magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0 &&
                     r.Get(keyLength) && r.Span(keyLength, keyBytes) && r.Get(format) && r.Get(length) && length <= kMaxBinary &&
                     r.Span(length, binary) && r.Get(sum) && r.at == bytes.size() &&
                     Fnv1a(binary, length) == sum;
  if (!whole || std::string_view(reinterpret_cast<const char*>(keyBytes), keyLength) != key) {
    // Torn, foreign or written for other sources (a name clash): compile.
    ++_counts.refused;
    spdlog::info("[render] kept program {} does not fit; compiling the sources", path);
    return false;
  }
  glProgramBinary(program, format, binary, static_cast<GLsizei>(length));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    // The driver changed in a way its version string does not tell.
    ++_counts.refused;
    spdlog::info("[render] the driver refused the kept program {}; compiling the sources", path);
    return false;
  }
  ++_counts.loaded;
  return true;
}

void ProgramCache::Store(const std::string& key, unsigned program) {
  if (_folder.empty()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<uint32_t>(length) > kMaxBinary) return;
  std::vector<uint8_t> binary(static_cast<size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return;
  binary.resize(static_cast<size_t>(written));

  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put(out, static_cast<uint32_t>(key.size()));
  out.insert(out.end(), key.begin(), key.end());
  Put(out, static_cast<uint32_t>(format));
  Put(out, static_cast<uint32_t>(binary.size()));
  out.insert(out.end(), binary.begin(), binary.end());
  Put(out, Fnv1a(binary.data(), binary.size()));

  // Through the one door to files, so a browser build keeps them in its own
  // storage; written whole or not at all (only the compiling run pays it).
  FileResult result = _files.CreateFolders(_folder);
  if (result.Ok()) result = _files.WriteFileAtomic(PathOf(key), out);
  if (!result.Ok()) {
    spdlog::info("[render] cannot keep the program: {}", result.message);
    return;
  }
  ++_counts.stored;
}

}  // namespace engine
