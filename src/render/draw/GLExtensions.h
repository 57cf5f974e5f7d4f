// The OpenGL entry points beyond 1.1, looked up at run time with their ARB and EXT fallbacks.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace vortan {

// Entry points that OpenGL 1.1 does not export; null when the driver lacks
// them. Filled by LoadGLExtensions once a context is current.
struct GLExtensions {
  PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  void (*ClientActiveTexture)(GLenum) = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLGETATTRIBLOCATIONPROC GetAttribLocation = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLUNIFORM1IVPROC Uniform1iv = nullptr;
  PFNGLUNIFORMMATRIX2FVPROC UniformMatrix2fv = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLUNIFORM2FVPROC Uniform2fv = nullptr;
  PFNGLUNIFORM4FVPROC Uniform4fv = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  PFNGLVERTEXATTRIB2FVPROC VertexAttrib2fv = nullptr;
  PFNGLVERTEXATTRIB4FVPROC VertexAttrib4fv = nullptr;

  // Every entry point the shader path calls.
  bool HasShaderEntryPoints() const;
};

// A procedure lookup: the window system's, or a test's.
using GLProcLookup = void* (*)(const char* name);

// Looks every entry point up, the first name of a pair first.
void LoadGLExtensions(GLExtensions& gl, GLProcLookup lookup);

}  // namespace vortan
