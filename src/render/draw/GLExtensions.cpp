// Run-time lookup of the OpenGL entry points beyond 1.1.
#include "render/draw/GLExtensions.h"

namespace vortan {

namespace {

// F is deduced from the member passed in, so nothing checks that the name matches the pointer's
// signature; a mismatched pair still compiles. The fallback is tried only after a null first
// result, and if both fail the member is set to null.
template <typename F>
void Find(F& out, GLProcLookup lookup, const char* name, const char* fallback = nullptr) {
  void* p = lookup(name);
  if (!p && fallback) p = lookup(fallback);
  out = reinterpret_cast<F>(p);
}

}  // namespace

// A single null here makes the whole test false. It does not cover the full table: ActiveTexture,
// GetAttribLocation or Uniform1iv can still be null when this returns true, so they need their own
// test before a call.
bool GLExtensions::HasShaderEntryPoints() const {
  return CreateProgram && CreateShader && ShaderSource && DeleteShader && AttachShader && LinkProgram &&
         UseProgram && CompileShader && GetShaderiv && GetShaderInfoLog && GetProgramiv && GetProgramInfoLog &&
         GetUniformLocation && BindAttribLocation && Uniform1i && Uniform1f && Uniform2fv && Uniform4fv &&
         EnableVertexAttribArray && VertexAttribPointer && DeleteProgram;
}

void LoadGLExtensions(GLExtensions& gl, GLProcLookup lookup) {
  // Clearing first means a second load keeps no pointer from an earlier context, and a null lookup
  // leaves the whole table null.
  gl = GLExtensions();
  if (!lookup) return;
  Find(gl.CompressedTexImage2D, lookup, "glCompressedTexImage2D", "glCompressedTexImage2DARB");
  // With a driver that knows only glActiveTextureARB, the first lookup gives null and the second
  // fills this same member, so callers need not know which name matched.
  Find(gl.ActiveTexture, lookup, "glActiveTexture", "glActiveTextureARB");
  Find(gl.ClientActiveTexture, lookup, "glClientActiveTexture", "glClientActiveTextureARB");
  // Each framebuffer name falls back on its own, so finding one says nothing about the other
  // three.
  Find(gl.GenFramebuffers, lookup, "glGenFramebuffers", "glGenFramebuffersEXT");
  Find(gl.DeleteFramebuffers, lookup, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  Find(gl.BindFramebuffer, lookup, "glBindFramebuffer", "glBindFramebufferEXT");
  Find(gl.FramebufferTexture2D, lookup, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
  // From here on there is no second name: a driver without the core name leaves the member null,
  // which HasShaderEntryPoints reports for those it tests.
  Find(gl.CreateProgram, lookup, "glCreateProgram");
  Find(gl.DeleteProgram, lookup, "glDeleteProgram");
  Find(gl.CreateShader, lookup, "glCreateShader");
  Find(gl.ShaderSource, lookup, "glShaderSource");
  Find(gl.DeleteShader, lookup, "glDeleteShader");
  Find(gl.AttachShader, lookup, "glAttachShader");
  Find(gl.LinkProgram, lookup, "glLinkProgram");
  Find(gl.UseProgram, lookup, "glUseProgram");
  Find(gl.CompileShader, lookup, "glCompileShader");
  Find(gl.GetShaderiv, lookup, "glGetShaderiv");
  Find(gl.GetShaderInfoLog, lookup, "glGetShaderInfoLog");
  // Compile and link status are checked, so the program queries come too.
  Find(gl.GetProgramiv, lookup, "glGetProgramiv");
  Find(gl.GetProgramInfoLog, lookup, "glGetProgramInfoLog");
  Find(gl.GetUniformLocation, lookup, "glGetUniformLocation");
  Find(gl.GetAttribLocation, lookup, "glGetAttribLocation");
  Find(gl.BindAttribLocation, lookup, "glBindAttribLocation");
  Find(gl.Uniform1i, lookup, "glUniform1i");
  Find(gl.Uniform1iv, lookup, "glUniform1iv");
  Find(gl.UniformMatrix2fv, lookup, "glUniformMatrix2fv");
  Find(gl.Uniform1f, lookup, "glUniform1f");
  Find(gl.Uniform2fv, lookup, "glUniform2fv");
  Find(gl.Uniform4fv, lookup, "glUniform4fv");
  Find(gl.EnableVertexAttribArray, lookup, "glEnableVertexAttribArray");
  // HasShaderEntryPoints tests the enabling call but not this one.
  Find(gl.DisableVertexAttribArray, lookup, "glDisableVertexAttribArray");
  Find(gl.VertexAttribPointer, lookup, "glVertexAttribPointer");
  Find(gl.VertexAttrib2fv, lookup, "glVertexAttrib2fv");
  Find(gl.VertexAttrib4fv, lookup, "glVertexAttrib4fv");
}

}  // namespace vortan
