// Inside the device layer: the OpenGL entry points it needs, the device object and what effects share with it.
#pragma once

#include <SDL2/SDL_video.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "render/d3d9/D3D9Layer.h"

namespace vortan::d3d9::detail {

// OpenGL 2.0 and framebuffer entry points, looked up once a context exists.
struct GLFunctions {
  // The pointers start null, and the effect layer calls them without testing, so Load has to
  // succeed before an effect is created.
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D = nullptr;
  // From here to Uniform4fv are the entry points that effect building and CommitChanges rely on.
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLUNIFORM4FVPROC Uniform4fv = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  bool Load();
};

// Attribute locations by declaration usage, fixed at link time.
inline constexpr GLuint kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord0 = 2, kAttribTexCoord1 = 3;

// The attribute lets the compiler check arguments against the format string; 1 and 2 are the
// positions of the format and of the first variadic argument.
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when the call should fail as a planned lock failure.
bool TakeLockFault();

class GLDevice;

class GLTexture final : public Texture9 {
 public:
  GLTexture(GLDevice* device, uint32_t width, uint32_t height, Format format);
  ~GLTexture() override;
  HRESULT LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  HRESULT UnlockRect(uint32_t level) override;
  HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;

  // Zero is GL's name for no texture object.
  GLuint name = 0;
  uint32_t width, height;
  Format format;
  // The sampler values last given to the GL object, so draws set only changes.
  uint32_t applied[4] = {0, 0, 0, 0};

 private:
  GLDevice* m_device;
  std::vector<uint8_t> m_bits;
  bool m_locked = false;
  Rect m_lockRect = {0, 0, 0, 0};
};

class GLDevice final : public Device9 {
 public:
  GLDevice(SDL_Window* hidden, SDL_GLContext context, const GLFunctions& gl, const PresentParameters& params);
  ~GLDevice() override;
  // Builds the off-screen target; false when the driver refuses it.
  bool CreateTarget();

  HRESULT TestCooperativeLevel() override;
  // The back end releases its effects before this call, then rebuilds them and sends its render
  // state, viewport and scissor again.
  HRESULT Reset(PresentParameters* params) override;
  // The back end passes null for all four arguments, so an implementation has to accept a null
  // window.
  HRESULT Present(const Rect* src, const Rect* dst, SDL_Window* window, const void* dirty) override;
  // Both CreateEffect and the back end take the shader model from the second byte of
  // pixelShaderVersion.
  HRESULT GetDeviceCaps(Caps* caps) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                uint32_t stencil) override;
  HRESULT SetRenderState(RenderState state, uint32_t value) override;
  HRESULT SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) override;
  // Effects call this from CommitChanges with the sampler index as the stage. The parser admits
  // only 0 and 1, which fits the two entries of m_textures.
  HRESULT SetTexture(uint32_t stage, Texture9* texture) override;
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                        Texture9** out, void* shared) override;
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer9** out,
                             void* shared) override;
  HRESULT CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) override;
  HRESULT SetVertexDeclaration(VertexDeclaration9* decl) override;
  // The back end passes a null buffer at teardown to drop the stream's reference.
  HRESULT SetStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) override;
  // The last argument counts primitives, not vertices: a triangle list of 12 vertices passes 4.
  HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  HRESULT SetViewport(const Viewport* viewport) override;
  HRESULT SetScissorRect(const Rect* rect) override;
  HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) override;
  HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool, Surface9** out,
                                      void* shared) override;
  HRESULT GetRenderTargetData(Surface9* target, Surface9* dest) override;

  // Makes the layer's own context current; every GL call follows this.
  void MakeCurrent();
  // A reference into the device itself, so it is valid only while the device lives; each effect
  // holds a device reference for that reason.
  const GLFunctions& GL() const { return m_gl; }
  // The program the current effect pass uses (0 none).
  void UseProgram(GLuint program);
  bool IsLost() const { return m_lost; }
  // Width and height come from the stored present parameters, not from a GL query.
  uint32_t Width() const { return m_params.backBufferWidth; }
  uint32_t Height() const { return m_params.backBufferHeight; }

 private:
  void DestroyTarget();
  void ApplySamplers(uint32_t stage, GLTexture* texture);
  // Shows a top-down ARGB frame in the window's client area.
  void PresentFrame(SDL_Window* target, SDL_Surface* frame);

  // The context is kept next to the hidden window it was handed over with, apart from the window a
  // frame is shown in.
  SDL_Window* m_hidden;
  SDL_GLContext m_context;
  // Held by value, so the device does not depend on the lifetime of the table given to the
  // constructor.
  GLFunctions m_gl;
  PresentParameters m_params;
  // GL reserves 0 for no object, so these read as not created yet.
  GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
  bool m_lost = false;
  bool m_inScene = false;
  GLuint m_program = 0;
  // One entry per sampler index an effect text can name.
  Texture9* m_textures[2] = {nullptr, nullptr};
  // Each row is one sampler: two address modes, then two filters. Wrap and point are Direct3D's
  // own starting values, so a caller that sets nothing gets what it would expect there.
  uint32_t m_samplers[2][4] = {{kAddressWrap, kAddressWrap, kFilterPoint, kFilterPoint},
                               {kAddressWrap, kAddressWrap, kFilterPoint, kFilterPoint}};
  VertexDeclaration9* m_decl = nullptr;
  VertexBuffer9* m_stream = nullptr;
  uint32_t m_streamOffset = 0, m_streamStride = 0;
  bool m_scissorOn = false;
  // Source factor, then destination factor. One and zero make a drawn pixel replace the old one,
  // as Direct3D does by default.
  GLenum m_blend[2] = {GL_ONE, GL_ZERO};
  Rect m_scissor = {0, 0, 0, 0};
  // The size stays zero until a viewport is set; the last two values are the depth range, 0 to 1.
  Viewport m_viewport = {0, 0, 0, 0, 0, 1};
};

}  // namespace vortan::d3d9::detail
