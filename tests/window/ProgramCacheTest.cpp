// Linked programs kept between runs: a second start loads what the first
// kept and draws with it; a damaged or foreign file is refused, compiled
// from the sources and written anew; other sources never pick up the file.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/io/PosixFileSystem.h"
#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"
#include "tests/window/WindowSupport.h"

namespace {

namespace fs = std::filesystem;
using gyrel::window_test::TempDir;

// Each test builds programs from these sources through a ProgramCache over a temporary folder,
// then judges the result twice: by the cache's counters, which tell whether the program was
// loaded, missing, refused or stored, and by a pixel the program draws into a small framebuffer.
// The fixture owns the hidden window, whose GL context has to exist before any GL call, and the
// target drawn into. The two fragment shaders differ only in their colour, so the pixel tells
// which source a program really came from.
constexpr const char* kVertex = R"(
void main() {
  // One triangle over the whole target.
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kRed = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor * vec4(1.0, 0.0, 0.0, 1.0); }
)";
constexpr const char* kGreen = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor * vec4(0.0, 1.0, 0.0, 1.0); }
)";

class ProgramCacheTest : public ::testing::Test {
 protected:
  // The window comes first because both the support check and the GL objects need its context. A
  // skip or a failed assertion returns from here at once, leaving the later GL names at 0.
  void SetUp() override {
    engine::WindowSettings ws;
    ws.width = 64;
    ws.height = 64;
    ws.hidden = true;
    std::string error;
    window = engine::SdlWindow::Open(ws, &error);
    ASSERT_TRUE(window) << error;
    if (!engine::ProgramCache::Supported()) GTEST_SKIP() << "this GL keeps no program binaries";
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenVertexArrays(1, &vao);
  }
  // Runs even when SetUp skipped or failed, so each name is tested first: without a window there
  // may be no context to call into. The window member is destroyed only after this, so the context
  // still lives during the deletes.
  void TearDown() override {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (fbo) glDeleteFramebuffers(1, &fbo);
  }

  // The colour a program draws with uColor white, as RGBA bytes.
  std::vector<uint8_t> DrawWith(const engine::GlProgram& program) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, 4, 4);
    // Black matches neither expected colour, so a program that draws nothing gives 0,0,0,255 and
    // fails the comparison.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.id());
    // Sets the uniform of the program in use, so it has to follow glUseProgram.
    glUniform4f(program.Uniform("uColor"), 1, 1, 1, 1);
    glBindVertexArray(vao);
    // No vertex buffer is needed: ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a
    // triangle that contains the whole clip square.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixel(4);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  // A file that can't be opened gives an empty vector, not an error.
  static std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::unique_ptr<engine::SdlWindow> window;
  unsigned fbo = 0, colour = 0, vao = 0;
  engine::PosixFileSystem files;
  TempDir dir;
  const std::vector<uint8_t> red{255, 0, 0, 255}, green{0, 255, 0, 255};
};

TEST_F(ProgramCacheTest, AProgramKeptByOneStartIsLoadedByTheNextAndDraws) {
  const std::string folder = dir.path() + "/programs";
  std::string error;
  {
    engine::ProgramCache first(files, folder);
    engine::GlProgram program;
    ASSERT_TRUE(program.Build(kVertex, kRed, &error, &first)) << error;
    EXPECT_EQ(first.counts().missing, 1);
    EXPECT_EQ(first.counts().stored, 1);
    EXPECT_EQ(DrawWith(program), red);
  }
  // The key covers the full text handed to GL, version header included; made from the bare sources
  // it would name another file.
  const std::string key = engine::ProgramCache::KeyOf(std::string(engine::GlProgram::VersionHeader()) + kVertex,
                                                      std::string(engine::GlProgram::VersionHeader()) + kRed);
  engine::ProgramCache second(files, folder);
  ASSERT_TRUE(fs::exists(second.PathOf(key)));
  engine::GlProgram again;
  ASSERT_TRUE(again.Build(kVertex, kRed, &error, &second)) << error;
  EXPECT_EQ(second.counts().loaded, 1);
  EXPECT_EQ(second.counts().stored, 0) << "a loaded program is not written again";
  EXPECT_EQ(DrawWith(again), red);

  // Other sources: their own file, never the red one.
  engine::GlProgram other;
  ASSERT_TRUE(other.Build(kVertex, kGreen, &error, &second)) << error;
  // The counters add up over the cache's life: the red build was a load, so this one miss belongs
  // to the green sources.
  EXPECT_EQ(second.counts().missing, 1);
  EXPECT_EQ(DrawWith(other), green);
}

TEST_F(ProgramCacheTest, ADamagedOrForeignFileIsCompiledAgainAndRewritten) {
  const std::string folder = dir.path() + "/programs";
  const std::string key = engine::ProgramCache::KeyOf(std::string(engine::GlProgram::VersionHeader()) + kVertex,
                                                      std::string(engine::GlProgram::VersionHeader()) + kRed);
  std::string error;
  {
    engine::ProgramCache cache(files, folder);
    engine::GlProgram program;
    ASSERT_TRUE(program.Build(kVertex, kRed, &error, &cache)) << error;
  }
  const std::string path = engine::ProgramCache(files, folder).PathOf(key);
  const std::vector<char> whole = Bytes(path);
  // Guards the fixed offsets used below, 20 bytes from the end and byte 13, and catches a file
  // that was never written.
  ASSERT_GT(whole.size(), 64u);

  struct Damage {
    const char* what;
    std::vector<char> bytes;
  };
  std::vector<char> flipped = whole;
  // XOR with a nonzero mask changes the byte whatever its value was.
  flipped[flipped.size() - 20] ^= 0x5a;  // inside the binary: the checksum no longer fits
  std::vector<char> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
  std::vector<char> foreign = whole;
  foreign[12 + 1] ^= 0x01;  // a byte of the key: written for something else
  const std::vector<Damage> damages{{"flipped", flipped}, {"truncated", cut}, {"foreign key", foreign},
                                    {"empty", {}}};
  // Every round overwrites the file the round before restored, and its new cache counts from zero,
  // so one refusal and one store are expected each time.
  for (const Damage& d : damages) {
    {
      // The inner block closes the stream, so the damaged bytes are on disk before Build reads
      // them.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
    }
    engine::ProgramCache cache(files, folder);
    engine::GlProgram program;
    ASSERT_TRUE(program.Build(kVertex, kRed, &error, &cache)) << d.what << ": " << error;
    EXPECT_EQ(cache.counts().refused, 1) << d.what;
    EXPECT_EQ(cache.counts().stored, 1) << d.what;
    EXPECT_EQ(DrawWith(program), red) << d.what;
    // Compares byte for byte, so it relies on the same sources giving the same binary at each
    // build.
    EXPECT_EQ(Bytes(path), whole) << d.what << ": the file was not written anew";
  }
}

TEST_F(ProgramCacheTest, WithoutAFolderNothingIsKept) {
  engine::ProgramCache none(files, "");
  engine::GlProgram program;
  std::string error;
  // The cache is still passed in, so Build has to compile and succeed with one that stores
  // nothing.
  ASSERT_TRUE(program.Build(kVertex, kRed, &error, &none)) << error;
  EXPECT_EQ(none.counts().stored, 0);
  EXPECT_EQ(DrawWith(program), red);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
