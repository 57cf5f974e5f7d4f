// Entry-point lookup: the first name of a pair wins, its ARB or EXT fallback fills in, the rest have none.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "render/draw/GLExtensions.h"

namespace vortan::testing {
namespace {

// What the fake driver exports; each name answers with its own address.
std::set<std::string> g_exported;

void* FakeLookup(const char* name) {
  auto it = g_exported.find(name);
  return it == g_exported.end() ? nullptr : const_cast<void*>(static_cast<const void*>(it->c_str()));
}

template <typename F>
const char* NameOf(F f) {
  return reinterpret_cast<const char*>(f);
}

TEST(GLExtensionLookup, PairsPreferTheFirstNameAndFallBackToTheSecond) {
  GLExtensions gl;
  // Only the suffixed names: every pair falls back.
  g_exported = {"glCompressedTexImage2DARB", "glActiveTextureARB", "glClientActiveTextureARB",
                "glGenFramebuffersEXT", "glDeleteFramebuffersEXT", "glBindFramebufferEXT",
                "glFramebufferTexture2DEXT", "glCreateProgramARB", "glUseProgramEXT"};
  LoadGLExtensions(gl, FakeLookup);
  EXPECT_STREQ(NameOf(gl.CompressedTexImage2D), "glCompressedTexImage2DARB");
  EXPECT_STREQ(NameOf(gl.ActiveTexture), "glActiveTextureARB");
  EXPECT_STREQ(NameOf(gl.ClientActiveTexture), "glClientActiveTextureARB");
  EXPECT_STREQ(NameOf(gl.GenFramebuffers), "glGenFramebuffersEXT");
  EXPECT_STREQ(NameOf(gl.DeleteFramebuffers), "glDeleteFramebuffersEXT");
  EXPECT_STREQ(NameOf(gl.BindFramebuffer), "glBindFramebufferEXT");
  EXPECT_STREQ(NameOf(gl.FramebufferTexture2D), "glFramebufferTexture2DEXT");
  // The program entry points have no fallback names.
  EXPECT_EQ(gl.CreateProgram, nullptr);
  EXPECT_EQ(gl.UseProgram, nullptr);
  EXPECT_FALSE(gl.HasShaderEntryPoints());

  // Both names exported: the first one is taken.
  g_exported.insert({"glCompressedTexImage2D", "glActiveTexture", "glBindFramebuffer", "glCreateProgram"});
  LoadGLExtensions(gl, FakeLookup);
  EXPECT_STREQ(NameOf(gl.CompressedTexImage2D), "glCompressedTexImage2D");
  EXPECT_STREQ(NameOf(gl.ActiveTexture), "glActiveTexture");
  EXPECT_STREQ(NameOf(gl.BindFramebuffer), "glBindFramebuffer");
  EXPECT_STREQ(NameOf(gl.GenFramebuffers), "glGenFramebuffersEXT");
  EXPECT_STREQ(NameOf(gl.CreateProgram), "glCreateProgram");
}

TEST(GLExtensionLookup, ShaderPathNeedsEveryProgramEntryPointAndNoLookupLeavesNone) {
  g_exported.clear();
  for (const char* n : {"glCreateProgram", "glDeleteProgram", "glCreateShader", "glShaderSource", "glDeleteShader",
                        "glAttachShader", "glLinkProgram", "glUseProgram", "glCompileShader", "glGetShaderiv",
                        "glGetShaderInfoLog", "glGetProgramiv", "glGetProgramInfoLog", "glGetUniformLocation",
                        "glBindAttribLocation", "glUniform1i", "glUniform1f", "glUniform2fv", "glUniform4fv",
                        "glEnableVertexAttribArray", "glVertexAttribPointer"})
    g_exported.insert(n);
  GLExtensions gl;
  LoadGLExtensions(gl, FakeLookup);
  EXPECT_TRUE(gl.HasShaderEntryPoints());
  // A driver without the link-status query cannot run the checked shader path.
  g_exported.erase("glGetProgramiv");
  LoadGLExtensions(gl, FakeLookup);
  EXPECT_EQ(gl.GetProgramiv, nullptr);
  EXPECT_FALSE(gl.HasShaderEntryPoints());
  // No lookup at all leaves everything empty.
  LoadGLExtensions(gl, nullptr);
  EXPECT_EQ(gl.CreateProgram, nullptr);
}

}  // namespace
}  // namespace vortan::testing
