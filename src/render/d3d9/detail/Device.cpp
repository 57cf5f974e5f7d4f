// The device layer on OpenGL: its own context on a hidden window, an off-screen target, states, resources and draws.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/core/Log.h"
#include "framework/core/WindowPixels.h"
#include "render/d3d9/D3D9Testing.h"
#include "render/d3d9/detail/Layer_local.h"

namespace vortan::d3d9 {

namespace {
// Shared by the direct layer object and all devices, with no lock around it. Reads happen at the
// moment of a call, so a fault set after a device exists still reaches it.
FaultPlan g_faults;
bool g_logging = false;
// Grows by one line per logged call until ClearCallLog empties it; turning logging off keeps the
// lines already there.
std::vector<std::string> g_log;
}  // namespace

FaultPlan& Faults() { return g_faults; }
// Assigns a fresh plan in place, so a reference obtained earlier from Faults() stays valid and
// sees the defaults.
void ResetFaults() { g_faults = FaultPlan(); }
void SetCallLogging(bool on) { g_logging = on; }
// Hands out the live log, not a snapshot: later device calls append to it and can invalidate
// iterators into it.
const std::vector<std::string>& CallLog() { return g_log; }
void ClearCallLog() { g_log.clear(); }
int32_t CountCalls(const std::string& prefix) {
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
  // Prefixes run on into longer words: "SetTexture" counts "SetTexture 0" and "SetTexture 1", and
  // "Lock" counts "LockRect texture 0" as well as "Lock vertices 0 96".
  return int32_t(std::count_if(g_log.begin(), g_log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Gives back one reference. When the count reaches zero the object destroys itself, so the caller
// must not touch the pointer after a return of 0. The zero is returned as a literal because m_refs
// is gone by then.
uint32_t Unknown::Release() {
  if (--m_refs) return m_refs;
  delete this;
  return 0;
}

// Returns string literals, which the caller must not free. Codes outside the list share one
// fallback text, so the result is never null.
const char* ErrorName(HRESULT hr) {
  switch (hr) {
    case kOk: return "D3D_OK";
    case kErrDeviceLost: return "D3DERR_DEVICELOST";
    case kErrDeviceNotReset: return "D3DERR_DEVICENOTRESET";
    case kErrInvalidCall: return "D3DERR_INVALIDCALL";
    case kErrNotAvailable: return "D3DERR_NOTAVAILABLE";
    case kErrOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case kErrInvalidDevice: return "D3DERR_INVALIDDEVICE";
    default: return "unknown error";
  }
}

const char* ErrorDescription(HRESULT hr) {
  switch (hr) {
    case kOk: return "No error occurred.";
    case kErrDeviceLost: return "The device has been lost but cannot be reset at this time.";
    case kErrDeviceNotReset: return "The device has been lost but can be reset at this time.";
    case kErrInvalidCall: return "The method call is invalid.";
    case kErrNotAvailable: return "This device does not support the queried technique.";
    case kErrOutOfVideoMemory: return "The device does not have enough display memory.";
    case kErrInvalidDevice: return "The requested device type is not valid.";
    default: return "The result code is not one this layer knows.";
  }
}

namespace detail {

// Formats printf-style into a fixed buffer. vsnprintf cuts a line at 255 characters plus the
// terminator instead of overrunning it. Most callers log before they check their arguments, so
// refused calls appear in the log too.
void LogCall(const char* format, ...) {
  // Tested before any formatting, so a layer that is not being watched pays just for this branch.
  if (!g_logging) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_log.emplace_back(line);
}

// Uses up one planned lock failure. Callers put it last in their || chains, so a lock already
// refused by an earlier test in that chain leaves the count untouched. With failLocks at 2, the
// next two locks that get this far fail and the third succeeds.
bool TakeLockFault() {
  if (g_faults.failLocks <= 0) return false;
  --g_faults.failLocks;
  return true;
}

namespace {

// Fetches one entry point and casts it to the type of the pointer it fills, so each field of
// GLFunctions supplies its own signature. A context must be current, since some platforms resolve
// names per context.
template <typename T>
bool Lookup(T& fn, const char* name) {
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return fn != nullptr;
}

// Meaningful for uncompressed formats only; the block formats are sized by CompressedSize.
uint32_t BytesPerPixel(Format f) { return f == kFmtL8 ? 1 : 4; }
bool IsCompressed(Format f) { return f == kFmtDXT1 || f == kFmtDXT3 || f == kFmtDXT5; }
// Block formats store 4 x 4 pixel blocks, and a partly covered block still takes its full size,
// hence the rounding up. A 5 x 5 image needs 2 x 2 blocks: 32 bytes as DXT1, 64 as DXT3 or DXT5.
uint32_t CompressedSize(Format f, uint32_t w, uint32_t h) {
  return ((w + 3) / 4) * ((h + 3) / 4) * (f == kFmtDXT1 ? 8u : 16u);
}

GLenum GLBlend(uint32_t b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    // Catches the plain factor of one and also values that have no case above, so an unknown
    // factor still yields a legal GL enum.
    default: return GL_ONE;
  }
}

// Memory of the CPU side of a surface: rows top-down, B, G, R, X bytes.
class MemorySurface final : public Surface9 {
 public:
  // Storage is four bytes per pixel whatever the format says; the pitch in LockRect and the copy
  // in GetRenderTargetData both count on that. The vector starts zeroed.
  MemorySurface(uint32_t w, uint32_t h, Format f, Pool p) : m_desc{f, p, w, h}, bits(size_t(w) * h * 4) {}
  HRESULT GetDesc(SurfaceDesc* desc) override {
    if (!desc) return kErrInvalidCall;
    *desc = m_desc;
    return kOk;
  }
  // Gives a pointer into the surface's own memory, good until the surface dies. One lock at a
  // time: a second is refused until UnlockRect. An empty rectangle is accepted here, while
  // GLTexture::LockRect refuses it.
  HRESULT LockRect(LockedRect* out, const Rect* rect, uint32_t) override {
    if (!out || m_locked) return kErrInvalidCall;
    Rect r = rect ? *rect : Rect{0, 0, int32_t(m_desc.width), int32_t(m_desc.height)};
    if (r.left < 0 || r.top < 0 || r.right > int32_t(m_desc.width) || r.bottom > int32_t(m_desc.height) ||
        r.left > r.right || r.top > r.bottom)
      return kErrInvalidCall;
    out->pitch = int32_t(m_desc.width * 4);
    // The pitch stays that of the full surface even for a partial lock. On a surface 4 pixels
    // wide, a rectangle at left 2, top 1 starts at byte (1 * 4 + 2) * 4 = 24, and the row below it
    // is 16 bytes on.
    out->bits = bits.data() + (size_t(r.top) * m_desc.width + size_t(r.left)) * 4;
    m_locked = true;
    return kOk;
  }
  HRESULT UnlockRect() override {
    if (!m_locked) return kErrInvalidCall;
    m_locked = false;
    return kOk;
  }
  SurfaceDesc m_desc;
  // Public because GetRenderTargetData writes the frame straight into it, without a lock.
  std::vector<uint8_t> bits;

 private:
  bool m_locked = false;
};

// The device's render target as a surface: its pixels are read on demand.
class BackBufferSurface final : public Surface9 {
 public:
  // Holds a reference on the device, so the device outlives a back buffer surface somebody still
  // keeps. Such a surface must be released before the device can go away.
  explicit BackBufferSurface(GLDevice* device) : m_device(device) { m_device->AddRef(); }
  ~BackBufferSurface() override { m_device->Release(); }
  // Asks the device for its size on each call, so a surface kept across a Reset reports the new
  // dimensions.
  HRESULT GetDesc(SurfaceDesc* desc) override {
    if (!desc) return kErrInvalidCall;
    *desc = SurfaceDesc{kFmtX8R8G8B8, kPoolDefault, m_device->Width(), m_device->Height()};
    return kOk;
  }
  // The render target of a device cannot be locked without a lockable flag.
  HRESULT LockRect(LockedRect*, const Rect*, uint32_t) override { return kErrInvalidCall; }
  HRESULT UnlockRect() override { return kErrInvalidCall; }
  GLDevice* m_device;
};

// Vertices live in ordinary memory and are never copied to a GL buffer. DrawPrimitive passes
// pointers into `bytes`, which is why it refuses a buffer that is still locked.
class MemoryVertexBuffer final : public VertexBuffer9 {
 public:
  explicit MemoryVertexBuffer(uint32_t length) : bytes(length) {}
  // Clears the output pointer before the checks, so a failed lock leaves null behind and not a
  // stale address.
  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override {
    LogCall("Lock vertices %u %u", offset, size);
    if (!data) return kErrInvalidCall;
    *data = nullptr;
    // Size 0 means the rest of the buffer: with 96 bytes and offset 32 it becomes 64. The min
    // keeps the subtraction from wrapping when the offset lies past the end; the next test then
    // refuses that offset.
    if (size == 0) size = uint32_t(bytes.size()) - std::min(offset, uint32_t(bytes.size()));
    // The size is compared with what remains after the offset, since offset + size could wrap in
    // 32 bits and slip through. The offset test must come first for the subtraction to be valid.
    if (locked || offset > bytes.size() || size > bytes.size() - offset || TakeLockFault()) return kErrInvalidCall;
    *data = bytes.data() + offset;
    locked = true;
    return kOk;
  }
  HRESULT Unlock() override {
    LogCall("Unlock vertices");
    if (!locked) return kErrInvalidCall;
    locked = false;
    return kOk;
  }
  std::vector<uint8_t> bytes;
  bool locked = false;
};

// Keeps the element list as it was given; DrawPrimitive translates it to attribute pointers at
// each draw.
class Declaration final : public VertexDeclaration9 {
 public:
  std::vector<VertexElement> elements;
};

class GLDirect3D final : public Direct3D9 {
 public:
  HRESULT GetDeviceCaps(uint32_t, uint32_t, Caps* caps) override {
    if (!caps) return kErrInvalidCall;
    // Read from the fault plan on each query, which lets a test present weaker hardware without
    // creating a new object. GLDevice::GetDeviceCaps answers with the same values.
    caps->pixelShaderVersion = g_faults.pixelShaderVersion;
    caps->vertexShaderVersion = 0xFFFE0300u;
    // The same limit that CreateTexture enforces; change the two together.
    caps->maxTextureWidth = caps->maxTextureHeight = 4096;
    return kOk;
  }
  HRESULT CreateDevice(uint32_t adapter, uint32_t type, SDL_Window* focus, uint32_t behavior,
                       PresentParameters* params, Device9** out) override;
};

// Builds a hidden window, a GL context on it, the function table and the off-screen target, in
// that order, since each needs the one before. On success the new context is left current, and the
// caller owns the device reference in `out`.
HRESULT GLDirect3D::CreateDevice(uint32_t adapter, uint32_t type, SDL_Window*, uint32_t behavior,
                                 PresentParameters* params, Device9** out) {
  LogCall("CreateDevice %u %u 0x%X", adapter, type, behavior);
  if (!out || !params || adapter != 0 || type != kDeviceTypeHal) return kErrInvalidCall;
  *out = nullptr;
  // Runs after the argument checks, so an invalid call does not use up a planned failure.
  if (g_faults.failDeviceCreations > 0) {
    --g_faults.failDeviceCreations;
    return kErrNotAvailable;
  }
  // Creating a context makes it current. The caller's own window and context are remembered so
  // that they can be put back when the setup below fails.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  // One pixel is enough: drawing goes to a framebuffer object, and this window serves just to
  // carry the context.
  SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!hidden) {
    LogError("Direct3D layer: no hidden window for the device: %s", SDL_GetError());
    return kErrNotAvailable;
  }
  SDL_GLContext context = SDL_GL_CreateContext(hidden);
  GLFunctions gl;
  // The order matters: Load looks up functions in the current context, so it must not run when
  // there is no context.
  if (!context || !gl.Load()) {
    LogError("Direct3D layer: no OpenGL 2 context with framebuffer objects for the device");
    if (context) SDL_GL_DeleteContext(context);
    // The context goes before the window it was made for, the same order as in the device's
    // destructor.
    SDL_DestroyWindow(hidden);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return kErrNotAvailable;
  }
  // From here the device owns the hidden window and the context, and its destructor destroys both.
  // They must not be freed separately on the failure path below.
  auto* device = new GLDevice(hidden, context, gl, *params);
  if (!device->CreateTarget()) {
    device->Release();
    return kErrNotAvailable;
  }
  *out = device;
  return kOk;
}

}  // namespace

// All or nothing: the && chain stops at the first name that cannot be found and leaves the
// remaining pointers unfilled, so a table for which this returned false must not be used.
bool GLFunctions::Load() {
  return Lookup(GenFramebuffers, "glGenFramebuffers") && Lookup(DeleteFramebuffers, "glDeleteFramebuffers") &&
         Lookup(BindFramebuffer, "glBindFramebuffer") && Lookup(GenRenderbuffers, "glGenRenderbuffers") &&
         Lookup(DeleteRenderbuffers, "glDeleteRenderbuffers") && Lookup(BindRenderbuffer, "glBindRenderbuffer") &&
         Lookup(RenderbufferStorage, "glRenderbufferStorage") &&
         Lookup(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
         Lookup(CheckFramebufferStatus, "glCheckFramebufferStatus") && Lookup(ActiveTexture, "glActiveTexture") &&
         Lookup(CompressedTexImage2D, "glCompressedTexImage2D") && Lookup(CreateProgram, "glCreateProgram") &&
         Lookup(DeleteProgram, "glDeleteProgram") && Lookup(CreateShader, "glCreateShader") &&
         Lookup(ShaderSource, "glShaderSource") && Lookup(CompileShader, "glCompileShader") &&
         Lookup(DeleteShader, "glDeleteShader") && Lookup(AttachShader, "glAttachShader") &&
         Lookup(BindAttribLocation, "glBindAttribLocation") && Lookup(LinkProgram, "glLinkProgram") &&
         Lookup(GetShaderiv, "glGetShaderiv") && Lookup(GetShaderInfoLog, "glGetShaderInfoLog") &&
         Lookup(GetProgramiv, "glGetProgramiv") && Lookup(GetProgramInfoLog, "glGetProgramInfoLog") &&
         Lookup(UseProgram, "glUseProgram") && Lookup(GetUniformLocation, "glGetUniformLocation") &&
         Lookup(Uniform1i, "glUniform1i") && Lookup(Uniform1f, "glUniform1f") && Lookup(Uniform4fv, "glUniform4fv") &&
         Lookup(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
         Lookup(DisableVertexAttribArray, "glDisableVertexAttribArray") &&
         Lookup(VertexAttribPointer, "glVertexAttribPointer");
}

// ---- textures ----

GLTexture::GLTexture(GLDevice* device, uint32_t w, uint32_t h, Format f)
    : width(w), height(h), format(f), m_device(device) {
  // The CPU copy that locks hand out. It stays for the life of the texture, so a later lock sees
  // what earlier ones wrote.
  m_bits.assign(IsCompressed(f) ? CompressedSize(f, w, h) : size_t(w) * h * BytesPerPixel(f), 0);
  m_device->MakeCurrent();
  glGenTextures(1, &name);
  // Only level 0 is given storage. GL's initial minifying filter expects mip levels and would make
  // such a texture incomplete, so a plain filter has to be set before it is sampled.
  glBindTexture(GL_TEXTURE_2D, name);
  // Sampling starts as the device's defaults (wrap, point) until a draw says otherwise.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Mirrors the GL parameters just set, in the order ApplySamplers compares them: address U,
  // address V, magnify, minify. If the two disagreed, a needed change would be skipped.
  applied[0] = applied[1] = kAddressWrap;
  applied[2] = applied[3] = kFilterPoint;
  // Compressed textures get their storage at the first UnlockRect, which uploads the whole image.
  // The others are allocated here with undefined contents, and UnlockRect later replaces part or
  // all of them.
  if (!IsCompressed(f)) {
    const bool lum = f == kFmtL8;
    glTexImage2D(GL_TEXTURE_2D, 0, lum ? GL_LUMINANCE : GL_RGBA, GLsizei(w), GLsizei(h), 0,
                 lum ? GL_LUMINANCE : GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
}

GLTexture::~GLTexture() {
  // A texture name belongs to one context, so the device's must be current; otherwise the delete
  // could hit an unrelated texture of the same number elsewhere.
  m_device->MakeCurrent();
  glDeleteTextures(1, &name);
}

// Lends out the CPU copy; GL sees nothing until UnlockRect. Only level 0 exists, and one lock may
// be open at a time. The planned fault is tested before the rectangle, so a lock with a bad
// rectangle uses one up.
HRESULT GLTexture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t) {
  LogCall("LockRect texture %u", level);
  if (!out || level != 0 || m_locked || TakeLockFault()) return kErrInvalidCall;
  Rect r = rect ? *rect : Rect{0, 0, int32_t(width), int32_t(height)};
  if (r.left < 0 || r.top < 0 || r.right > int32_t(width) || r.bottom > int32_t(height) || r.left >= r.right ||
      r.top >= r.bottom)
    return kErrInvalidCall;
  if (IsCompressed(format)) {
    // Compressed textures lock whole; the pitch is one row of blocks.
    r = Rect{0, 0, int32_t(width), int32_t(height)};
    out->pitch = int32_t(((width + 3) / 4) * (format == kFmtDXT1 ? 8u : 16u));
    out->bits = m_bits.data();
  } else {
    const uint32_t bpp = BytesPerPixel(format);
    out->pitch = int32_t(width * bpp);
    // For a four-byte format 64 pixels wide, a rectangle at left 8, top 2 starts at byte (2 * 64 +
    // 8) * 4 = 544, with a pitch of 256.
    out->bits = m_bits.data() + (size_t(r.top) * width + size_t(r.left)) * bpp;
  }
  // Remembered because UnlockRect gets no rectangle and must know which part to upload.
  m_lockRect = r;
  m_locked = true;
  return kOk;
}

// Sends the locked part of the CPU copy to GL. Rows are not flipped: the first row lands at
// texture coordinate 0, which is where the device's coordinates put the top.
HRESULT GLTexture::UnlockRect(uint32_t level) {
  LogCall("UnlockRect texture %u", level);
  if (level != 0 || !m_locked) return kErrInvalidCall;
  m_locked = false;
  m_device->MakeCurrent();
  const GLFunctions& gl = m_device->GL();
  // Binding acts on the active unit, so the unit is fixed first; the unbinding at the end then
  // clears that same one.
  gl.ActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  if (IsCompressed(format)) {
    const GLenum internal = format == kFmtDXT1 ? 0x83F1 : format == kFmtDXT3 ? 0x83F2 : 0x83F3;
    gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(width), GLsizei(height), 0, GLsizei(m_bits.size()),
                            m_bits.data());
  } else {
    const uint32_t bpp = BytesPerPixel(format);
    const Rect& r = m_lockRect;
    // Rows in m_bits are packed tight. A one-byte format 3 pixels wide has 3-byte rows, and GL's
    // default alignment of 4 would read them as 4 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Makes GL step by the full texture width between rows, so a narrow rectangle is read
    // correctly out of the larger image. Both settings go back to GL's defaults below, as other
    // uploads in this context may expect.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width));
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    format == kFmtL8 ? GL_LUMINANCE : GL_BGRA, GL_UNSIGNED_BYTE,
                    m_bits.data() + (size_t(r.top) * width + size_t(r.left)) * bpp);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  // A stale binding of the texture unit would hide what the next draw binds.
  glBindTexture(GL_TEXTURE_2D, 0);
  return kOk;
}

// The pool is reported as managed whatever was asked for at creation, since CreateTexture does not
// keep that argument.
HRESULT GLTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
  if (level != 0 || !desc) return kErrInvalidCall;
  *desc = SurfaceDesc{format, kPoolManaged, width, height};
  return kOk;
}

// ---- device ----

GLDevice::GLDevice(SDL_Window* hidden, SDL_GLContext context, const GLFunctions& gl, const PresentParameters& params)
    : m_hidden(hidden), m_context(context), m_gl(gl), m_params(params) {}

// Bound resources are released while the context still exists, because a texture whose last
// reference this is deletes its GL name through this device. The target follows, then the context,
// then the window.
GLDevice::~GLDevice() {
  for (Texture9*& t : m_textures) {
    if (t) t->Release();
    t = nullptr;
  }
  if (m_decl) m_decl->Release();
  if (m_stream) m_stream->Release();
  MakeCurrent();
  DestroyTarget();
  // Detaches the context before it is deleted, so that no deleted context stays current on this
  // thread.
  SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(m_context);
  SDL_DestroyWindow(m_hidden);
}

// Called before GL work because other contexts may share the thread. The comparison avoids a
// switch when the right one is already current.
void GLDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_hidden, m_context);
}

// Needs the device's context current. Zeroing the names makes a second call do nothing, which
// CreateTarget relies on when it runs for the first time.
void GLDevice::DestroyTarget() {
  if (m_fbo) m_gl.DeleteFramebuffers(1, &m_fbo);
  if (m_colour) m_gl.DeleteRenderbuffers(1, &m_colour);
  if (m_depth) m_gl.DeleteRenderbuffers(1, &m_depth);
  m_fbo = m_colour = m_depth = 0;
}

// Builds the framebuffer for the size in m_params and puts the render states it covers at their
// defaults. It serves both device creation and Reset, replacing an older target if there is one.
// False means the framebuffer is incomplete.
bool GLDevice::CreateTarget() {
  MakeCurrent();
  DestroyTarget();
  // A zero size is raised to 1, as a renderbuffer without pixels would make the framebuffer
  // incomplete.
  const GLsizei w = GLsizei(std::max(1u, m_params.backBufferWidth)), h = GLsizei(std::max(1u, m_params.backBufferHeight));
  m_gl.GenFramebuffers(1, &m_fbo);
  m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  // RGB8 colour: the back buffer has no destination alpha, which the blend
  // factors reading it rely on (it reads as 1).
  m_gl.GenRenderbuffers(1, &m_colour);
  m_gl.BindRenderbuffer(GL_RENDERBUFFER, m_colour);
  m_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
  m_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  // Without a depth attachment GL's depth test passes for each fragment, so leaving the test
  // enabled below does no harm in that case.
  if (m_params.enableAutoDepthStencil) {
    m_gl.GenRenderbuffers(1, &m_depth);
    m_gl.BindRenderbuffer(GL_RENDERBUFFER, m_depth);
    m_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    m_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  }
  if (m_gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    LogError("Direct3D layer: the off-screen target of %d x %d is incomplete", int(w), int(h));
    return false;
  }
  m_viewport = Viewport{0, 0, uint32_t(w), uint32_t(h), 0, 1};
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The two blend factors arrive through separate render states, but GL takes them as a pair. They
  // are kept here so that setting one can resend the other.
  m_blend[0] = GL_ONE;
  m_blend[1] = GL_ZERO;
  glBlendFunc(GL_ONE, GL_ZERO);
  m_scissorOn = false;
  m_scissor = Rect{0, 0, int32_t(w), int32_t(h)};
  return true;
}

// Once Present has reported the loss, this says the device is ready for a Reset, so a caller that
// polls it can recover at once.
HRESULT GLDevice::TestCooperativeLevel() { return m_lost ? kErrDeviceNotReset : kOk; }

// Releases what was bound, takes the new parameters and rebuilds the target. A null argument or
// the planned fault returns before anything changes, so the old state and a lost flag both
// survive. Textures and buffers themselves are kept; only the device's references to them go.
HRESULT GLDevice::Reset(PresentParameters* params) {
  LogCall("Reset %u %u", params ? params->backBufferWidth : 0, params ? params->backBufferHeight : 0);
  if (!params || g_faults.failReset) return kErrInvalidCall;
  m_params = *params;
  // A reset device holds none of the state set before: nothing bound to the
  // stages, the stream or the declaration, samplers and render states at
  // their defaults (the target's creation sets the latter).
  for (Texture9*& t : m_textures) {
    if (t) t->Release();
    t = nullptr;
  }
  if (m_decl) m_decl->Release();
  m_decl = nullptr;
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
  m_streamOffset = m_streamStride = 0;
  for (auto& sampler : m_samplers) {
    sampler[0] = sampler[1] = kAddressWrap;
    sampler[2] = sampler[3] = kFilterPoint;
  }
  MakeCurrent();
  m_program = 0;
  m_gl.UseProgram(0);
  glDepthMask(GL_TRUE);
  if (!CreateTarget()) return kErrNotAvailable;
  // Cleared only after the target exists: if its creation fails, a lost device stays lost and
  // Reset can be tried again.
  m_lost = false;
  m_inScene = false;
  return kOk;
}

// Reads the finished frame back from GL, turns it the right way up and hands it to PresentFrame.
// The source and destination rectangles are ignored; the whole back buffer is shown.
HRESULT GLDevice::Present(const Rect*, const Rect*, SDL_Window* window, const void*) {
  LogCall("Present");
  if (m_lost) return kErrDeviceLost;
  if (g_faults.loseDeviceAtNextPresent) {
    // The fault works once, but its effect lasts: m_lost makes later Presents fail until a Reset
    // succeeds.
    g_faults.loseDeviceAtNextPresent = false;
    m_lost = true;
    return kErrDeviceLost;
  }
  // An explicit window overrides the one from the present parameters. With neither, the call
  // succeeds and shows nothing.
  SDL_Window* target = window ? window : m_params.deviceWindow;
  if (!target) return kOk;
  MakeCurrent();
  const int w = int(Width()), h = int(Height());
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; the window's run top-down.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Running out of memory here drops one frame and does not count as a device error.
  if (!frame) return kOk;
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<uint8_t*>(frame->pixels) + size_t(y) * size_t(frame->pitch),
                pixels.data() + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4);
  }
  // SDL gives a surface with an alpha channel blending by default. Turning it off makes the blits
  // below copy pixels rather than mix them with what the window held.
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  PresentFrame(target, frame);
  SDL_FreeSurface(frame);
  return kOk;
}

// The frame covers the window's client area, stretched when the back buffer
// has another size. That area is the window's real one: SDL's window surface
// has the full-screen size SDL asked for even where the window never got it,
// so when the two differ the frame goes to the window past SDL.
void GLDevice::PresentFrame(SDL_Window* target, SDL_Surface* frame) {
  int32_t cw = 0, ch = 0;
  const bool known = WindowPixelSize(target, cw, ch);
  int sw = 0, sh = 0;
  // SDL's idea of the size, to compare with the real one. When the real size is unknown, the SDL
  // route below is taken.
  SDL_GetWindowSizeInPixels(target, &sw, &sh);
  if (known && (cw != sw || ch != sh)) {
    SDL_Surface* client = SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_ARGB8888);
    bool put = false;
    if (client) {
      if (cw == frame->w && ch == frame->h) SDL_BlitSurface(frame, nullptr, client, nullptr);
      else SDL_BlitScaled(frame, nullptr, client, nullptr);
      // PutWindowPixels gets no pitch, so the rows must be contiguous; a padded surface would come
      // out skewed and is not sent.
      put = client->pitch == cw * 4 && PutWindowPixels(target, static_cast<const uint32_t*>(client->pixels), cw, ch);
      SDL_FreeSurface(client);
    }
    // If the direct route failed, whether for lack of memory, padding or the call itself, the
    // frame still goes through SDL's window surface.
    if (put) return;
  }
  // The window takes the frame as a plain software surface: left to itself
  // SDL would back that surface with a GL renderer of its own and give the
  // window the OpenGL flag this back end must not have.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Fetched anew for each frame, since SDL invalidates the surface when the window is resized. SDL
  // owns it, so it is not freed here.
  SDL_Surface* screen = SDL_GetWindowSurface(target);
  if (!screen) {
    LogWarn("Direct3D layer: the window has no surface to present into: %s", SDL_GetError());
    return;
  }
  if (screen->w == frame->w && screen->h == frame->h) SDL_BlitSurface(frame, nullptr, screen, nullptr);
  else SDL_BlitScaled(frame, nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(target);
}

HRESULT GLDevice::GetDeviceCaps(Caps* caps) {
  if (!caps) return kErrInvalidCall;
  caps->pixelShaderVersion = g_faults.pixelShaderVersion;
  caps->vertexShaderVersion = 0xFFFE0300u;
  caps->maxTextureWidth = caps->maxTextureHeight = 4096;
  return kOk;
}

// Scenes do not nest: a second begin without an end is refused. The flag guards just this pairing;
// draws and clears do not look at it.
HRESULT GLDevice::BeginScene() {
  LogCall("BeginScene");
  if (m_inScene) return kErrInvalidCall;
  m_inScene = true;
  return kOk;
}

HRESULT GLDevice::EndScene() {
  LogCall("EndScene");
  if (!m_inScene) return kErrInvalidCall;
  m_inScene = false;
  return kOk;
}

// Fills the viewport area of the chosen buffers. The count and rectangle list are ignored. On a
// lost device it succeeds without drawing, so a frame in progress runs on until Present reports
// the loss.
HRESULT GLDevice::Clear(uint32_t, const Rect*, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  LogCall("Clear 0x%X 0x%08X", flags, color);
  if (m_lost) return kOk;
  MakeCurrent();
  m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  // A clear covers the viewport, cut by the scissor rectangle when that test is on.
  Rect r{int32_t(m_viewport.x), int32_t(m_viewport.y), int32_t(m_viewport.x + m_viewport.width),
         int32_t(m_viewport.y + m_viewport.height)};
  if (m_scissorOn) {
    r.left = std::max(r.left, m_scissor.left);
    r.top = std::max(r.top, m_scissor.top);
    r.right = std::min(r.right, m_scissor.right);
    r.bottom = std::min(r.bottom, m_scissor.bottom);
    // Viewport and scissor do not overlap, so there is nothing to clear; a negative size would
    // also be an error to glScissor.
    if (r.right <= r.left || r.bottom <= r.top) return kOk;
  }
  // glClear ignores the viewport but obeys the scissor test, so the area is imposed as a scissor
  // rectangle. With a height of 600, rows 100 to 300 from the top become y = 600 - 300 = 300 with
  // height 200. The caller's scissor state is put back after the clear.
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.left, int32_t(Height()) - r.bottom, r.right - r.left, r.bottom - r.top);
  GLbitfield mask = 0;
  if (flags & kClearTarget) {
    // The colour is packed as alpha, red, green, blue from the high byte down: 0xFF336699 gives
    // 0.2, 0.4, 0.6. Its alpha byte is not used.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, 1.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearZBuffer) {
    glDepthMask(GL_TRUE);
    glClearDepth(z);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kClearStencil) {
    glClearStencil(GLint(stencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  if (m_scissorOn) glScissor(m_scissor.left, int32_t(Height()) - m_scissor.bottom, m_scissor.right - m_scissor.left,
                             m_scissor.bottom - m_scissor.top);
  else glDisable(GL_SCISSOR_TEST);
  return kOk;
}

// Passes each state on to GL at once, unlike SetSamplerState, which waits for a draw. States
// without a case are refused.
HRESULT GLDevice::SetRenderState(RenderState state, uint32_t value) {
  LogCall("SetRenderState %u %u", uint32_t(state), value);
  MakeCurrent();
  switch (state) {
    case kRsZEnable: value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); break;
    case kRsZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case kRsZFunc: glDepthFunc(value == kCmpAlways ? GL_ALWAYS : GL_LESS); break;
    case kRsCullMode: glDisable(GL_CULL_FACE); break;
    case kRsAlphaBlendEnable: value ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
    case kRsSrcBlend: m_blend[0] = GLBlend(value); glBlendFunc(m_blend[0], m_blend[1]); break;
    case kRsDestBlend: m_blend[1] = GLBlend(value); glBlendFunc(m_blend[0], m_blend[1]); break;
    case kRsScissorTestEnable: {
      m_scissorOn = value != 0;
      if (m_scissorOn) {
        glEnable(GL_SCISSOR_TEST);
        // A rectangle set while the test was off was only stored, so it has to reach GL now.
        glScissor(m_scissor.left, int32_t(Height()) - m_scissor.bottom, m_scissor.right - m_scissor.left,
                  m_scissor.bottom - m_scissor.top);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      break;
    }
    default: return kErrInvalidCall;
  }
  return kOk;
}

// Only records the value. GL keeps these settings with the texture, not with the unit, so they can
// be applied just when a draw knows which texture sits in the stage.
HRESULT GLDevice::SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) {
  LogCall("SetSamplerState %u %u %u", sampler, uint32_t(state), value);
  if (sampler > 1) return kErrInvalidCall;
  switch (state) {
    case kSampAddressU: m_samplers[sampler][0] = value; break;
    case kSampAddressV: m_samplers[sampler][1] = value; break;
    case kSampMagFilter: m_samplers[sampler][2] = value; break;
    case kSampMinFilter: m_samplers[sampler][3] = value; break;
    default: return kErrInvalidCall;
  }
  return kOk;
}

HRESULT GLDevice::SetTexture(uint32_t stage, Texture9* texture) {
  LogCall("SetTexture %u", stage);
  if (stage > 1) return kErrInvalidCall;
  // The new reference is taken before the old one is dropped. Setting the texture that is already
  // bound could otherwise destroy it if the stage held the last reference. Null empties the stage.
  if (texture) texture->AddRef();
  if (m_textures[stage]) m_textures[stage]->Release();
  m_textures[stage] = texture;
  return kOk;
}

HRESULT GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, Format format, Pool,
                                Texture9** out, void*) {
  LogCall("CreateTexture %u %u 0x%X", width, height, uint32_t(format));
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Levels may be 0 or 1, and both give a single level. The size bounds also keep the byte counts
  // in GLTexture small enough for GL's signed sizes.
  if (width == 0 || height == 0 || width > 4096 || height > 4096 || levels > 1) return kErrInvalidCall;
  if (format != kFmtA8R8G8B8 && format != kFmtL8 && !IsCompressed(format)) return kErrInvalidCall;
  *out = new GLTexture(this, width, height, format);
  return kOk;
}

HRESULT GLDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, Pool, VertexBuffer9** out, void*) {
  LogCall("CreateVertexBuffer %u 0x%X", length, usage);
  if (!out || length == 0) return kErrInvalidCall;
  *out = new MemoryVertexBuffer(length);
  return kOk;
}

HRESULT GLDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) {
  LogCall("CreateVertexDeclaration");
  if (!out || !elements) return kErrInvalidCall;
  auto* decl = new Declaration();
  // The element with stream 0xFF marks the end and is not stored. The limit of 16 stops the walk
  // through an array that lacks the marker.
  for (int i = 0; i < 16 && elements[i].stream != 0xFF; ++i) decl->elements.push_back(elements[i]);
  *out = decl;
  return kOk;
}

HRESULT GLDevice::SetVertexDeclaration(VertexDeclaration9* decl) {
  LogCall("SetVertexDeclaration");
  // Adds before releasing, for the same reason as SetTexture.
  if (decl) decl->AddRef();
  if (m_decl) m_decl->Release();
  m_decl = decl;
  return kOk;
}

// Only stream 0 exists. Offset and stride are stored unchecked; DrawPrimitive tests them against
// the buffer's size, when the vertex count is known too.
HRESULT GLDevice::SetStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) {
  LogCall("SetStreamSource %u %u %u", stream, offset, stride);
  if (stream != 0) return kErrInvalidCall;
  if (buffer) buffer->AddRef();
  if (m_stream) m_stream->Release();
  m_stream = buffer;
  m_streamOffset = offset;
  m_streamStride = stride;
  return kOk;
}

void GLDevice::UseProgram(GLuint program) {
  MakeCurrent();
  // Kept so that DrawPrimitive can refuse to draw without a program; passing 0 here or calling
  // Reset brings that state back.
  m_program = program;
  m_gl.UseProgram(program);
}

// Needs the texture bound to the active unit, as DrawPrimitive leaves it. Only settings that
// differ from the texture's last ones are sent, so a texture drawn repeatedly with the same
// sampler costs four comparisons.
void GLDevice::ApplySamplers(uint32_t stage, GLTexture* t) {
  const uint32_t* s = m_samplers[stage];
  if (t->applied[0] != s[0]) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s[0] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  if (t->applied[1] != s[1]) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s[1] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  if (t->applied[2] != s[2]) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s[2] == kFilterLinear ? GL_LINEAR : GL_NEAREST);
  if (t->applied[3] != s[3]) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s[3] == kFilterLinear ? GL_LINEAR : GL_NEAREST);
  std::copy(s, s + 4, t->applied);
}

// Checks the bound state and the vertex range, then binds target, textures and attributes afresh
// before drawing. Nothing is taken over from the previous draw, because texture uploads and
// Present change GL bindings in between.
HRESULT GLDevice::DrawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
  LogCall("DrawPrimitive %u %u %u", uint32_t(type), start, count);
  // The casts hold as long as the bound objects came from this layer's own Create calls.
  auto* vb = static_cast<MemoryVertexBuffer*>(m_stream);
  auto* decl = static_cast<Declaration*>(m_decl);
  if (!vb || !decl || !m_program || m_streamStride == 0 || vb->locked) return kErrInvalidCall;
  if (m_lost) return kOk;
  GLenum mode = GL_TRIANGLES;
  // Counted in 64 bits so that a large list count cannot wrap and pass the range check below.
  uint64_t vertices = 0;
  switch (type) {
    case kPointList: mode = GL_POINTS; vertices = count; break;
    case kLineList: mode = GL_LINES; vertices = uint64_t(count) * 2; break;
    case kLineStrip: mode = GL_LINE_STRIP; vertices = count ? count + 1u : 0; break;
    case kTriangleList: mode = GL_TRIANGLES; vertices = uint64_t(count) * 3; break;
    case kTriangleStrip: mode = GL_TRIANGLE_STRIP; vertices = count ? count + 2u : 0; break;
    default: return kErrInvalidCall;
  }
  // `start` counts vertices, not primitives. Two listed triangles from vertex 2 with stride 24 and
  // offset 0 end at (2 + 6) * 24 = 192, so the buffer needs at least 192 bytes. GL reads plain
  // memory here, and this check is what keeps it inside the buffer.
  const uint64_t end = m_streamOffset + (uint64_t(start) + vertices) * m_streamStride;
  if (end > vb->bytes.size()) return kErrInvalidCall;
  // Comes after the range check, so an empty draw with a start past the end is still an error.
  if (vertices == 0) return kOk;
  MakeCurrent();
  m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  for (uint32_t stage = 0; stage < 2; ++stage) {
    m_gl.ActiveTexture(GL_TEXTURE0 + stage);
    auto* t = static_cast<GLTexture*>(m_textures[stage]);
    glBindTexture(GL_TEXTURE_2D, t ? t->name : 0);
    if (t) ApplySamplers(stage, t);
  }
  m_gl.ActiveTexture(GL_TEXTURE0);
  // Includes the stream offset but not `start`, which glDrawArrays adds itself; counting it in
  // both places would skip vertices.
  const uint8_t* base = vb->bytes.data() + m_streamOffset;
  bool used[4] = {false, false, false, false};
  for (const VertexElement& e : decl->elements) {
    // 99 stands for no matching attribute. Elements with another usage or stream are passed over,
    // and the test below also keeps `loc` inside `used`.
    GLuint loc = 99;
    if (e.usage == kUsagePosition) loc = kAttribPosition;
    else if (e.usage == kUsageColor) loc = kAttribColor;
    else if (e.usage == kUsageTexCoord) loc = e.usageIndex == 0 ? kAttribTexCoord0 : kAttribTexCoord1;
    if (loc > 3 || e.stream != 0) continue;
    // With no GL array buffer bound, the attribute pointer is a real address in the vertex
    // buffer's memory. GL reads it during glDrawArrays, so the buffer may be locked and rewritten
    // once the draw returns.
    const void* p = base + e.offset;
    if (e.type == kDeclColor) {
      // The colour's bytes are blue, green, red, alpha.
      m_gl.VertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(m_streamStride), p);
    } else {
      m_gl.VertexAttribPointer(loc, e.type == kDeclFloat3 ? 3 : 2, GL_FLOAT, GL_FALSE, GLsizei(m_streamStride), p);
    }
    m_gl.EnableVertexAttribArray(loc);
    used[loc] = true;
  }
  for (GLuint loc = 0; loc < 4; ++loc) {
    // An array left enabled by an earlier declaration would still point into that draw's buffer,
    // which may be gone by now. Disabled, the attribute takes a constant value instead.
    if (!used[loc]) m_gl.DisableVertexAttribArray(loc);
  }
  glDrawArrays(mode, GLint(start), GLsizei(vertices));
  return kOk;
}

HRESULT GLDevice::SetViewport(const Viewport* v) {
  if (!v) return kErrInvalidCall;
  LogCall("SetViewport %u %u %u %u", v->x, v->y, v->width, v->height);
  // Stored as given, since Clear works in the device's top-down rows. For GL, a view at y 0 with
  // height 200 on a target 600 high starts at 600 - 0 - 200 = 400.
  m_viewport = *v;
  MakeCurrent();
  // The device counts rows from the top, GL from the bottom.
  glViewport(GLint(v->x), GLint(Height()) - GLint(v->y) - GLint(v->height), GLsizei(v->width), GLsizei(v->height));
  glDepthRange(v->minZ, v->maxZ);
  return kOk;
}

HRESULT GLDevice::SetScissorRect(const Rect* r) {
  if (!r) return kErrInvalidCall;
  LogCall("SetScissorRect %d %d %d %d", r->left, r->top, r->right, r->bottom);
  m_scissor = *r;
  // An inverted rectangle shrinks to an empty one, because glScissor raises an error on negative
  // sizes and would keep the old rectangle.
  if (m_scissor.right < m_scissor.left) m_scissor.right = m_scissor.left;
  if (m_scissor.bottom < m_scissor.top) m_scissor.bottom = m_scissor.top;
  // While the test is off the rectangle is only stored; SetRenderState sends it when the test is
  // turned on.
  if (m_scissorOn) {
    MakeCurrent();
    glScissor(m_scissor.left, int32_t(Height()) - m_scissor.bottom, m_scissor.right - m_scissor.left,
              m_scissor.bottom - m_scissor.top);
  }
  return kOk;
}

// Each valid index gives a new surface over the same single render target. The caller owns it and
// must release it, as it keeps the device alive. A back buffer count of 0 is taken as 1.
HRESULT GLDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t, Surface9** out) {
  if (!out || swapChain != 0 || index >= std::max(1u, m_params.backBufferCount)) return kErrInvalidCall;
  *out = new BackBufferSurface(this);
  return kOk;
}

HRESULT GLDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                              Surface9** out, void*) {
  if (!out || width == 0 || height == 0 || width > 16384 || height > 16384) return kErrInvalidCall;
  *out = new MemorySurface(width, height, format, pool);
  return kOk;
}

// Copies the frame into a plain surface of exactly the same size in the system memory pool. The
// casts also turn away null and surfaces of the wrong kind, so the two arguments cannot be
// swapped.
HRESULT GLDevice::GetRenderTargetData(Surface9* target, Surface9* dest) {
  LogCall("GetRenderTargetData");
  auto* mem = dynamic_cast<MemorySurface*>(dest);
  if (!dynamic_cast<BackBufferSurface*>(target) || !mem || mem->m_desc.width != Width() ||
      mem->m_desc.height != Height() || mem->m_desc.pool != kPoolSystemMem)
    return kErrInvalidCall;
  MakeCurrent();
  const int w = int(Width()), h = int(Height());
  std::vector<uint8_t> rows(size_t(w) * h * 4);
  m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < h; ++y) {
    // GL delivers the bottom row first: at height 600, row 0 of the surface comes from row 599 of
    // the readback. Both sides are packed at width * 4 bytes, the pitch that MemorySurface
    // reports.
    std::memcpy(mem->bits.data() + size_t(y) * size_t(w) * 4, rows.data() + size_t(h - 1 - y) * size_t(w) * 4,
                size_t(w) * 4);
  }
  return kOk;
}

// Refuses a caller built for another interface version by returning null. Otherwise the caller
// owns the returned object.
Direct3D9* CreateDirect3D(uint32_t sdkVersion) {
  LogCall("Direct3DCreate9 %u", sdkVersion);
  if (sdkVersion != kSdkVersion) return nullptr;
  return new GLDirect3D();
}

}  // namespace detail
}  // namespace vortan::d3d9
