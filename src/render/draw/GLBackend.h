// The OpenGL back end: start-up, programs, the fixed-function path, texture images and the flush.
#pragma once

#include <string>

#include "render/draw/DrawBackend.h"
#include "render/draw/GLExtensions.h"

namespace vortan {

// A GLSL text by name (without ".glsl"); false when there is none.
using ShaderTextSource = bool (*)(const char* name, std::string& text);
// Replaces where program texts come from. Null restores the default: the
// resource manager's type-1029 resources, else "<folder>/<name>.glsl" of the
// shader folder ("override" of the installation unless set), which feeds the
// programs while the resource manager cannot find them yet.
void SetShaderTextSource(ShaderTextSource source);
void SetShaderFolder(const std::string& folder);
// "<folder>/<name>.glsl"; false when missing or the name is not a plain identifier.
bool ShaderTextFromFolder(const char* name, std::string& text);

// Carries out the recorder's flushes on OpenGL 1.x with run-time
// extensions, with GLSL programs when the driver has them and "Graphics"
// "Shaders" allows, else with the fixed-function pipeline.
class GLBackend : public DrawBackend {
 public:
  // Uniforms in the order of each program's location table.
  enum Uniform { uST, uTcScale, uTex, uTex2, uColorTone, uZoomStrength, uTcClamp, uScreenHeight, uSpriteBlurAmount,
                 kUniformCount };
  struct Program {
    GLuint program = 0;
    GLint location[kUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  };

  int32_t Id() const override { return 0; }
  // The start-up of the back end; ends the program when the programs cannot
  // be built. False only without a current context.
  bool Init(SDL_Window* window) override;
  void SetScreenSize(int32_t, int32_t, bool) override {}
  bool SupportsNPOT() const override { return m_useShaders; }
  bool HasClampToEdge() const override { return m_major > 1 || m_minor >= 2; }
  bool CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) override;
  void ReleaseTextureObjects(DrawTextureSlot& slot) override;
  void TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) override;
  void TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                   bool alpha) override;
  void CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t format, uint32_t size,
                          const void* data) override;
  void BeginFlush(const DrawFrameView& frame) override;
  void ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) override;
  void Present() override;
  bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) override;
  bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) override;
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) override;

  // Builds a program from two named texts; 0 when a text is missing or a
  // stage does not compile or link (the info log is logged).
  GLuint CompileShaderSource(const char* vertexName, const char* fragmentName);
  GLuint CompileShader(const char* name, GLenum kind, const std::string& text);
  bool GLLoadProgram(int32_t slot, const char* vertexName, const char* fragmentName);

  // Facts read at start-up.
  bool UseShaders() const { return m_useShaders; }
  bool HasS3TC() const { return m_hasS3TC; }
  int32_t MajorVersion() const { return m_major; }
  int32_t MinorVersion() const { return m_minor; }
  GLenum UploadFormat() const { return m_uploadFormat; }
  GLenum UploadType() const { return m_uploadType; }
  const GLExtensions& Extensions() const { return m_gl; }
  const Program& ProgramSlot(int32_t slot) const { return m_programs[slot]; }

 private:
  void ApplySampling(DrawTextureSlot& slot);
  // Upload format of the slot's main or alpha image.
  GLenum SlotFormat(const DrawTextureSlot& slot, bool alpha) const;
  void SelectUnit(int32_t unit);
  void SetArrays(const DrawVertexRecord* vertices);

  SDL_Window* m_window = nullptr;
  GLExtensions m_gl;
  std::string m_extensions, m_version;
  int32_t m_major = 1, m_minor = 1;
  bool m_useShaders = false;
  bool m_hasS3TC = false;
  GLenum m_uploadFormat = GL_BGRA;
  GLenum m_uploadType = GL_UNSIGNED_BYTE;
  Program m_programs[9];
  int32_t m_program = -1;
  int32_t m_lastViewport[4] = {-1, -1, -1, -1};
  int32_t m_lastTexW = -1, m_lastTexH = -1;
  const DrawVertexRecord* m_arrays = nullptr;
  bool m_scissorOn = false;
  // With programs, unit 1 holds this one opaque white texel whenever the
  // slot has no alpha texture: the programs multiply their alpha by unit
  // 1's, which then keeps the main texture's own.
  GLuint m_whiteTexture = 0;
};

}  // namespace vortan
