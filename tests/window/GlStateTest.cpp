// The record of GL's settings sends a setting only when it changes: a
// uniform is kept per program (one location in two programs is two
// values), a forgotten record sends everything again, and a frame drawn
// with the settings the frame before left looks the same as that frame.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "OffscreenStage.h"
#include "engine/core/MeshData.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

using engine::Color;

constexpr int kWidth = 160, kHeight = 120;

class GlSettings : public gyrel::window_test::OffscreenStage {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenStage(kWidth, kHeight, Color{0, 0, 0, 1})); }

  // A program whose one uniform `uValue` tints what it draws.
  static void Build(engine::GlProgram& p) {
    std::string error;
    ASSERT_TRUE(p.Build("layout(location = 0) in vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n",
                        "uniform float uValue;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(uValue); }\n",
                        &error))
        << error;
  }
  static float ValueIn(const engine::GlProgram& p, int location) {
    float v = -1;
    glGetUniformfv(p.id(), location, &v);
    return v;
  }
};

}  // namespace

TEST_F(GlSettings, AUniformIsKeptPerProgramAndAForgottenRecordSendsAgain) {
  engine::GlProgram a, b;
  ASSERT_NO_FATAL_FAILURE(Build(a));
  ASSERT_NO_FATAL_FAILURE(Build(b));
  const int la = a.Uniform("uValue"), lb = b.Uniform("uValue");
  ASSERT_GE(la, 0);
  ASSERT_GE(lb, 0);
  engine::GlState gl;

  gl.UseProgram(a.id());
  gl.SetUniform(la, 0.25f);
  gl.UseProgram(b.id());
  gl.SetUniform(lb, 0.25f);  // the same value, but b has not got it yet
  EXPECT_FLOAT_EQ(ValueIn(b, lb), 0.25f);
  gl.SetUniform(lb, 0.75f);
  gl.UseProgram(a.id());
  const long sent = gl.callsSent();
  gl.SetUniform(la, 0.25f);  // a holds it still
  gl.UseProgram(a.id());
  EXPECT_EQ(gl.callsSent(), sent);
  EXPECT_FLOAT_EQ(ValueIn(a, la), 0.25f);
  EXPECT_FLOAT_EQ(ValueIn(b, lb), 0.75f);

  // GL code behind the record's back, then the record forgotten: all is sent again.
  glUseProgram(b.id());
  glUniform1f(lb, 0.5f);
  glDisable(GL_BLEND);
  gl.Forget();
  gl.UseProgram(b.id());
  gl.SetUniform(lb, 0.75f);
  gl.SetBlend(false);
  EXPECT_EQ(gl.callsSent(), sent + 3);
  EXPECT_FLOAT_EQ(ValueIn(b, lb), 0.75f);
  gl.SetBlend(true);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glUseProgram(0);
}

TEST_F(GlSettings, ASecondLikeFrameSendsFewerSettingsAndDrawsTheSamePicture) {
  AddMainCamera();
  const auto box = std::make_shared<engine::MeshData>(engine::mesh::Box({1, 1, 1}));
  const auto wall = std::make_shared<engine::Material>("Wall", Color{1, 0, 0, 1});
  const auto glass = std::make_shared<engine::Material>("Glass", Color{0, 0, 1, 0.5f});
  for (const auto& [at, material] : {std::pair{engine::Vector3{-1, 0, 0}, wall}, std::pair{engine::Vector3{1, 0, 0}, glass},
                                     std::pair{engine::Vector3{0, 0, 1.5f}, wall}}) {
    engine::Object& o = scene.CreateObject("Piece");
    o.transform().SetPosition(at);
    o.AddComponent<engine::MeshRenderer>(box, material->name()).SetSharedMaterial(material);
  }
  const auto frame = [&](std::vector<uint8_t>& rgba) {
    const long before = renderer->glState().callsSent();
    renderer->Render(scene, list, &materials, kWidth, kHeight);
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
    return renderer->glState().callsSent() - before;
  };
  std::vector<uint8_t> first, second, third;
  const long sentFirst = frame(first);
  const long sentSecond = frame(second);
  EXPECT_LT(sentSecond, sentFirst);
  EXPECT_TRUE(first == second) << "the second frame, drawn with the settings kept, looks different";
  // A moved camera is sent, and shows.
  scene.FindWithTag("MainCamera")->transform().SetPosition({0, 0.5f, 0});
  frame(third);
  EXPECT_FALSE(third == second);
}
