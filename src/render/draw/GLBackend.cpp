// OpenGL back end: start-up and its option writes, GLSL programs, the fixed-function path and the flush.
#include "render/draw/GLBackend.h"

#include <SDL2/SDL_video.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "framework/core/MessageBox.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CResRef.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TextResource.h"

namespace vortan {

namespace {

constexpr int32_t kGlslResourceType = 1029;

bool ShaderTextFromResources(const char* name, std::string& text) {
  CResource* res = dimmFindResource(CResRef(name), kGlslResourceType, false);
  return res && ReadResourceText(res, text);
}

ShaderTextSource g_shaderSource = nullptr;
// Relative to the installation the program runs in: the loose override
// folder, read directly while the resource manager is not up yet.
std::string g_shaderFolder = "override";

bool ShaderTextDefault(const char* name, std::string& text) {
  return ShaderTextFromResources(name, text) || ShaderTextFromFolder(name, text);
}

const char* const kUniformNames[GLBackend::kUniformCount] = {
    "uST", "uTcScale", "uTex", "uTex2", "uColorTone", "uZoomStrength", "uTcClamp", "uScreenHeight",
    "uSpriteBlurAmount"};

const GLenum kBlendFactors[10] = {GL_ZERO,      GL_ONE, GL_DST_COLOR, GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
const GLenum kPrimitives[4] = {GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_STRIP};

GLenum BlendFactor(uint32_t code) { return code < 10 ? kBlendFactors[code] : GL_ONE; }

// Tone vectors; the tone field of programs 3, 5, 6 and 7 carries their own
// number, which means no tone.
void ToneVector(uint32_t tone, float out[4]) {
  static const float kTones[3][4] = {{1, 1, 1, 0}, {1, 1, 1, 1}, {1.2f, 1.0f, 0.8f, 1.0f}};
  const float* t = tone < 3 ? kTones[tone] : kTones[0];
  std::memcpy(out, t, sizeof(float) * 4);
}

const char* GLText(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

void* SdlProcLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

void SetShaderTextSource(ShaderTextSource source) { g_shaderSource = source; }

void SetShaderFolder(const std::string& folder) { g_shaderFolder = folder; }

bool ShaderTextFromFolder(const char* name, std::string& text) {
  if (g_shaderFolder.empty()) return false;
  // Program names are plain identifiers; anything else never names a file.
  for (const char* c = name; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  }
  std::ifstream in(g_shaderFolder + "/" + name + ".glsl", std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool GLBackend::Init(SDL_Window* window) {
  m_window = window;
  if (!glGetString(GL_VERSION)) {
    LogError("OpenGL: no current context to start the renderer on");
    return false;
  }
  m_extensions = GLText(GL_EXTENSIONS);
  m_version = GLText(GL_VERSION);
  m_major = m_version.size() > 0 ? m_version[0] - '0' : 1;
  m_minor = m_version.size() > 2 ? m_version[2] - '0' : 0;
  char line[512];
  std::snprintf(line, sizeof line, "OpenGL version %s - build XXXX", m_version.c_str());
  SetOptionString("Graphics", "version", line);
  SetOptionString("Graphics", "renderer", GLText(GL_RENDERER));
  SetOptionString("Graphics", "vendor", GLText(GL_VENDOR));

  LoadGLExtensions(m_gl, SdlProcLookup);
  m_useShaders = GetOptionInt("Graphics", "Shaders", 1) != 0 && m_gl.HasShaderEntryPoints() &&
                 (m_major >= 2 || m_extensions.find("GL_ARB_shader_objects") != std::string::npos);
  m_hasS3TC = m_gl.CompressedTexImage2D != nullptr;
  const bool bgra = GetOptionInt("Graphics", "BGRA", 1) != 0;
  m_uploadFormat = bgra ? GL_BGRA : GL_RGBA;
  m_uploadType = bgra && (m_major > 1 || m_minor >= 2) ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;

  for (Program& p : m_programs) p = Program();
  m_program = -1;
  if (m_useShaders) {
    bool ok = GLLoadProgram(0, "vpDraw", "fpDraw") && GLLoadProgram(1, "vpDraw", "fpTone") &&
              (GLLoadProgram(3, "vpYUV", "fpYUV") || GLLoadProgram(3, "vpDraw", "fpYUV")) &&
              (GLLoadProgram(4, "vpYUV", "fpYUVGRY") || GLLoadProgram(4, "vpYUV", "fpYUV")) &&
              GLLoadProgram(5, "vpDraw", "fpSprite") && GLLoadProgram(6, "vpDraw", "fpFONT") &&
              GLLoadProgram(7, "vpDraw", "fpSELECT") && GLLoadProgram(8, "vpDraw", "fpSEAM");
    if (!ok) {
      ShowMessageBox(ApplicationName(), "Could not compile OpenGL shaders.\n");
      ExitProgram(1);
    }
    m_gl.UseProgram(0);
    // The context is new: a name from an earlier one means nothing here.
    m_whiteTexture = 0;
    glGenTextures(1, &m_whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    SelectUnit(1);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    SelectUnit(0);
  }

  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  m_arrays = nullptr;
  m_lastTexW = m_lastTexH = -1;
  for (int32_t& v : m_lastViewport) v = -1;
  m_scissorOn = false;

  LogInfo(
      "gl.useShaders: %d\ngl.has_s3tc: %d\ngl.has_pvrtc: %d\ngl.has_atc: %d\ngl.postprocessing: %d\n"
      "gl.uploadFormat: 0x%X\ngl.uploadType: 0x%X\ngl.versionstring: %s\ngl.majorVersion: %d\n"
      "gl.minorVersion: %d\n",
      m_useShaders ? 1 : 0, m_hasS3TC ? 1 : 0, 0, 0, 0, m_uploadFormat, m_uploadType, m_version.c_str(), m_major,
      m_minor);
  return true;
}

GLuint GLBackend::CompileShader(const char* name, GLenum kind, const std::string& text) {
  static const char* kPrologue =
      "#if !defined(GL_ES)\n#define highp\n#define mediump\n#define lowp\n#else\nprecision highp float;\n#endif\n\n";
  std::string source = std::string(kPrologue) + "\n// " + name + ".glsl\n" + text;
  GLuint shader = m_gl.CreateShader(kind);
  if (!shader) {
    LogError("OpenGL: could not create a shader object for %s.glsl", name);
    return 0;
  }
  const GLchar* src = source.c_str();
  m_gl.ShaderSource(shader, 1, &src, nullptr);
  m_gl.CompileShader(shader);
  GLint status = GL_FALSE;
  m_gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    char log[2048] = {};
    m_gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    LogError("OpenGL: %s.glsl does not compile: %s", name, log);
    m_gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint GLBackend::CompileShaderSource(const char* vertexName, const char* fragmentName) {
  ShaderTextSource source = g_shaderSource ? g_shaderSource : ShaderTextDefault;
  std::string vertexText, fragmentText;
  if (!source(vertexName, vertexText)) {
    LogError("OpenGL: the program text %s.glsl is missing", vertexName);
    return 0;
  }
  if (!source(fragmentName, fragmentText)) {
    LogError("OpenGL: the program text %s.glsl is missing", fragmentName);
    return 0;
  }
  GLuint vs = CompileShader(vertexName, GL_VERTEX_SHADER, vertexText);
  if (!vs) return 0;
  GLuint fs = CompileShader(fragmentName, GL_FRAGMENT_SHADER, fragmentText);
  if (!fs) {
    m_gl.DeleteShader(vs);
    return 0;
  }
  GLuint program = m_gl.CreateProgram();
  if (!program) {
    LogError("OpenGL: could not create a program for %s and %s", vertexName, fragmentName);
    m_gl.DeleteShader(vs);
    m_gl.DeleteShader(fs);
    return 0;
  }
  m_gl.AttachShader(program, vs);
  m_gl.AttachShader(program, fs);
  m_gl.BindAttribLocation(program, 1, "aTc");
  m_gl.BindAttribLocation(program, 2, "aColor");
  m_gl.BindAttribLocation(program, 0, "aPos");
  m_gl.BindAttribLocation(program, 3, "aRef");
  m_gl.LinkProgram(program);
  m_gl.DeleteShader(vs);
  m_gl.DeleteShader(fs);
  GLint status = GL_FALSE;
  m_gl.GetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    char log[2048] = {};
    m_gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    LogError("OpenGL: %s.glsl with %s.glsl does not link: %s", vertexName, fragmentName, log);
    m_gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

bool GLBackend::GLLoadProgram(int32_t slot, const char* vertexName, const char* fragmentName) {
  GLuint program = CompileShaderSource(vertexName, fragmentName);
  if (!program) return false;
  Program& p = m_programs[slot];
  p.program = program;
  for (int i = 0; i < kUniformCount; ++i) p.location[i] = m_gl.GetUniformLocation(program, kUniformNames[i]);
  m_gl.UseProgram(program);
  if (p.location[uTex] >= 0) m_gl.Uniform1i(p.location[uTex], 0);
  if (p.location[uTex2] >= 0) m_gl.Uniform1i(p.location[uTex2], 1);
  return true;
}

void GLBackend::SelectUnit(int32_t unit) {
  if (m_gl.ActiveTexture) m_gl.ActiveTexture(unit ? GL_TEXTURE1 : GL_TEXTURE0);
}

void GLBackend::SetArrays(const DrawVertexRecord* vertices) {
  const char* base = reinterpret_cast<const char*>(vertices);
  constexpr GLsizei kStride = sizeof(DrawVertexRecord);
  if (m_useShaders) {
    m_gl.VertexAttribPointer(0, 3, GL_SHORT, GL_FALSE, kStride, base + 0);
    m_gl.VertexAttribPointer(1, 2, GL_SHORT, GL_FALSE, kStride, base + 6);
    m_gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, base + 12);
    m_gl.VertexAttribPointer(3, 2, GL_SHORT, GL_FALSE, kStride, base + 16);
    for (GLuint i = 0; i < 4; ++i) m_gl.EnableVertexAttribArray(i);
  } else {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + 12);
    for (int unit = 1; unit >= 0; --unit) {
      if (m_gl.ClientActiveTexture) m_gl.ClientActiveTexture(unit ? GL_TEXTURE1 : GL_TEXTURE0);
      else if (unit) continue;
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_SHORT, kStride, base + 6);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_SHORT, kStride, base + 0);
  }
  m_arrays = vertices;
}

void GLBackend::BeginFlush(const DrawFrameView& frame) {
  if (frame.vertices != m_arrays) SetArrays(frame.vertices);
}

void GLBackend::ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) {
  using namespace drawstate;
  const uint32_t state = batch.state;
  if (changed & kScissorBit) {
    m_scissorOn = (state & kScissorBit) != 0;
    m_scissorOn ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
  }
  if (changed & kBlendBit) (state & kBlendBit) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
  if (changed & (kSrcMask | kDstMask)) glBlendFunc(BlendFactor(SrcFactor(state)), BlendFactor(DstFactor(state)));
  if (changed & kProgramMask) {
    changed |= kProjectionMask | kToneMask | kTextureMask;
    if (m_useShaders) {
      int32_t slot = static_cast<int32_t>(drawstate::Program(state));
      if (slot > 8 || !m_programs[slot].program) slot = 0;
      m_program = slot;
      const Program& p = m_programs[slot];
      m_gl.UseProgram(p.program);
      m_lastTexW = m_lastTexH = -1;
      if (p.location[uScreenHeight] >= 0) m_gl.Uniform1f(p.location[uScreenHeight], float(frame.screenHeight));
      // No off-screen target exists in this program: the zoom strength and
      // clamp inputs stay 0, so both receive 0 instead of a division by 0.
      const float zero[2] = {0, 0};
      if (p.location[uZoomStrength] >= 0) m_gl.Uniform2fv(p.location[uZoomStrength], 1, zero);
      if (p.location[uTcClamp] >= 0) m_gl.Uniform2fv(p.location[uTcClamp], 1, zero);
      if (p.location[uSpriteBlurAmount] >= 0) m_gl.Uniform1f(p.location[uSpriteBlurAmount], frame.spriteBlurAmount);
    }
  }
  const Program* prog = (m_useShaders && m_program >= 0) ? &m_programs[m_program] : nullptr;
  if ((changed & kToneMask) && prog && prog->location[uColorTone] >= 0) {
    float tone[4];
    ToneVector(Tone(state), tone);
    m_gl.Uniform4fv(prog->location[uColorTone], 1, tone);
  }
  if (changed & kProjectionMask) {
    const DrawProjection& pr = frame.projections[Projection(state)];
    if (prog) {
      const float st[4] = {pr.sx, pr.sy, pr.ox, pr.oy};
      if (prog->location[uST] >= 0) m_gl.Uniform4fv(prog->location[uST], 1, st);
    } else {
      const float m[16] = {pr.sx, 0, 0, 0, 0, pr.sy, 0, 0, 0, 0, 1, 0, pr.ox, pr.oy, 0, 1};
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(m);
      glMatrixMode(GL_MODELVIEW);
    }
  }
  if (changed & kTextureMask) {
    DrawTextureSlot& slot = frame.slots[Texture(state)];
    if ((slot.width != m_lastTexW || slot.height != m_lastTexH) && slot.width > 0 && slot.height > 0) {
      m_lastTexW = slot.width;
      m_lastTexH = slot.height;
      const float sx = 1.0f / float(slot.width), sy = 1.0f / float(slot.height);
      if (prog) {
        const float scale[2] = {sx, sy};
        if (prog->location[uTcScale] >= 0) m_gl.Uniform2fv(prog->location[uTcScale], 1, scale);
      } else {
        glMatrixMode(GL_TEXTURE);
        for (int unit = 1; unit >= 0; --unit) {
          if (unit && !m_gl.ActiveTexture) continue;
          SelectUnit(unit);
          glLoadIdentity();
          glScalef(sx, sy, 1.0f);
        }
        glMatrixMode(GL_MODELVIEW);
      }
    }
    if (slot.alphaTexture && m_gl.ActiveTexture) {
      SelectUnit(0);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, slot.texture);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      SelectUnit(1);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, slot.alphaTexture);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
      SelectUnit(0);
    } else {
      if (m_gl.ActiveTexture) {
        SelectUnit(1);
        // Programs sample unit 1 whether the fixed-function unit is on or
        // not: an earlier slot's alpha texture must not stay there.
        if (m_useShaders) glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
        glDisable(GL_TEXTURE_2D);
        SelectUnit(0);
      }
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, slot.texture);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    if (!slot.applied && slot.texture) ApplySampling(slot);
  }
  if (batch.count < 0) {
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else if (batch.count > 0) {
    glDrawArrays(kPrimitives[Primitive(state)], batch.first, batch.count);
  }
}

void GLBackend::Present() {
  if (m_window) SDL_GL_SwapWindow(m_window);
}

bool GLBackend::ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) {
  // Errors left by earlier calls must not be taken for the read's own.
  while (glGetError() != GL_NO_ERROR) {
  }
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  return glGetError() == GL_NO_ERROR;
}

bool GLBackend::ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) {
  const bool read = ReadFrame(x, y, w, h, buffer);
  // The read-back leaves the whole frame cleared, scissor or not.
  if (m_scissorOn) glDisable(GL_SCISSOR_TEST);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (m_scissorOn) glEnable(GL_SCISSOR_TEST);
  return read;
}

void GLBackend::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x == m_lastViewport[0] && y == m_lastViewport[1] && w == m_lastViewport[2] && h == m_lastViewport[3]) return;
  m_lastViewport[0] = x;
  m_lastViewport[1] = y;
  m_lastViewport[2] = w;
  m_lastViewport[3] = h;
  glViewport(x, y, w, h);
}

void GLBackend::Scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  glScissor(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

}  // namespace vortan
