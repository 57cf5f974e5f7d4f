// The effect layer: our effect texts (GLSL sections with sampler bindings) built into programs with named parameters.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Log.h"
#include "render/d3d9/detail/EffectText_local.h"
#include "render/d3d9/detail/Layer_local.h"

namespace vortan::d3d9::detail {

// Effect texts become linked GL programs here, each wrapped in an object with named parameters and
// a pass protocol. CreateEffect has ParseEffectText split the text into its two sections, checks
// the required model against the device caps, compiles and links, then has AddParams scan the same
// GLSL for uniforms. The setters only store values in the parameter list; CommitChanges sends them
// to GL, and BeginPass calls it after selecting the program. Callers therefore go Begin,
// BeginPass, draw, EndPass, End, and a value set inside a pass needs another CommitChanges.
bool ParseEffectText(std::string_view text, EffectText& out, std::string& error) {
  std::string* section = nullptr;
  size_t pos = 0;
  int32_t line = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    // Without a final newline, end is text.size(), so pos lands one past it and the loop ends.
    pos = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // rfind with position 0 is a prefix test. Lines before the first section directive are dropped
    // without an error.
    if (l.rfind("@", 0) != 0) {
      if (section) section->append(l).append("\n");
      continue;
    }
    char word[32] = {}, name[64] = {};
    int32_t value = 0;
    // sscanf needs a terminated string, which a string_view into the text does not provide.
    const std::string directive(l);
    // The section directives must match the whole line, so a trailing space makes them unknown.
    // Repeating one appends to the same section.
    if (directive == "@vertex") section = &out.vertex;
    else if (directive == "@fragment") section = &out.fragment;
    else if (std::sscanf(directive.c_str(), "@model %d", &value) == 1 && value >= 1 && value <= 3) out.model = value;
    else if (std::sscanf(directive.c_str(), "@sampler %63s %d", name, &value) == 2 && value >= 0 && value <= 1)
      out.samplers.emplace_back(name, value);
    else {
      // Only the first word is reported, cut to 31 characters to fit the buffer.
      std::sscanf(directive.c_str(), "%31s", word);
      error = "line " + std::to_string(line) + ": unknown directive " + word;
      return false;
    }
  }
  // Section lines keep their newline, so a section of one blank line counts as present; one with
  // no lines at all does not.
  if (out.vertex.empty() || out.fragment.empty()) {
    error = "a @vertex or @fragment section is missing";
    return false;
  }
  return true;
}

namespace {

class GLEffect final : public Effect9 {
 public:
  enum Kind { kTexture, kBool, kFloat, kVector };
  struct Param {
    std::string name;
    Kind kind = kVector;
    // Stays -1 when the linked program has no active uniform of this name; CommitChanges then
    // skips the uniform call.
    GLint location = -1;
    int32_t sampler = 0;
    // A counted reference, taken in SetTexture and dropped on replacement or in the destructor.
    Texture9* texture = nullptr;
    float value[4] = {0, 0, 0, 0};
  };

  GLEffect(GLDevice* device, GLuint program) : m_device(device), m_program(program) { m_device->AddRef(); }
  // The device is released last, because deleting the program still needs its context and function
  // table.
  ~GLEffect() override {
    for (Param& p : m_params) {
      if (p.texture) p.texture->Release();
    }
    m_device->MakeCurrent();
    m_device->GL().DeleteProgram(m_program);
    m_device->Release();
  }

  // Needs a linked program for the location lookup. It runs once per section, and Find keeps a
  // uniform declared in both from becoming two parameters.
  void AddParams(const std::string& glsl, const EffectText& text) {
    size_t at = 0;
    while ((at = glsl.find("uniform ", at)) != std::string::npos) {
      char type[32] = {}, name[64] = {};
      // For "uniform float gain;" this reads type "float" and name "gain", since the set stops at
      // the semicolon.
      if (std::sscanf(glsl.c_str() + at, "uniform %31s %63[A-Za-z0-9_]", type, name) == 2 && !Find(name)) {
        Param p;
        p.name = name;
        const std::string t = type;
        p.kind = t == "sampler2D" ? kTexture : t == "bool" ? kBool : t == "float" ? kFloat : kVector;
        p.location = m_device->GL().GetUniformLocation(m_program, name);
        // A sampler without an @sampler line keeps index 0.
        for (const auto& s : text.samplers) {
          if (s.first == p.name) p.sampler = s.second;
        }
        m_params.push_back(p);
      }
      // Steps over the eight characters of "uniform " so the search moves on even when nothing was
      // parsed.
      at += 8;
    }
  }

  // A handle is the parameter's index plus one, which leaves 0 free to mean not found: the first
  // parameter gets 1. Handles stay valid because parameters are only added during creation.
  EffectHandle GetParameterByName(EffectHandle, const char* name) override {
    for (size_t i = 0; i < m_params.size(); ++i) {
      if (name && m_params[i].name == name) return EffectHandle(i + 1);
    }
    return 0;
  }
  HRESULT SetTexture(EffectHandle h, Texture9* texture) override {
    Param* p = At(h, kTexture);
    if (!p) return kErrInvalidCall;
    // Taking the new reference first keeps the texture alive when the same one is set again.
    if (texture) texture->AddRef();
    if (p->texture) p->texture->Release();
    p->texture = texture;
    return kOk;
  }
  HRESULT SetBool(EffectHandle h, bool value) override { return SetValue(h, kBool, value ? 1.0f : 0.0f, nullptr); }
  HRESULT SetFloat(EffectHandle h, float value) override { return SetValue(h, kFloat, value, nullptr); }
  HRESULT SetVector(EffectHandle h, const float value[4]) override { return SetValue(h, kVector, 0, value); }
  HRESULT Begin(uint32_t* passes, uint32_t) override {
    // A second Begin without an End is refused, and so is a null pass count.
    if (!passes || m_begun) return kErrInvalidCall;
    *passes = 1;
    m_begun = true;
    return kOk;
  }
  HRESULT BeginPass(uint32_t pass) override {
    if (!m_begun || pass != 0 || m_inPass) return kErrInvalidCall;
    m_inPass = true;
    // glUniform calls act on the program in use, so this has to come before CommitChanges.
    m_device->UseProgram(m_program);
    return CommitChanges();
  }
  HRESULT CommitChanges() override {
    if (!m_inPass) return kErrInvalidCall;
    const GLFunctions& gl = m_device->GL();
    for (const Param& p : m_params) {
      if (p.kind == kTexture) {
        // A pass hands its textures to the device stages of their samplers.
        m_device->SetTexture(uint32_t(p.sampler), p.texture);
        // The uniform receives the texture unit's index, not a GL texture name.
        if (p.location >= 0) gl.Uniform1i(p.location, p.sampler);
        continue;
      }
      if (p.location < 0) continue;
      if (p.kind == kBool) gl.Uniform1i(p.location, p.value[0] != 0 ? 1 : 0);
      else if (p.kind == kFloat) gl.Uniform1f(p.location, p.value[0]);
      else gl.Uniform4fv(p.location, 1, p.value);
    }
    return kOk;
  }
  // Only the flag changes; the program and textures stay bound until something replaces them.
  HRESULT EndPass() override {
    if (!m_inPass) return kErrInvalidCall;
    m_inPass = false;
    return kOk;
  }
  HRESULT End() override {
    if (!m_begun || m_inPass) return kErrInvalidCall;
    m_begun = false;
    return kOk;
  }

 private:
  Param* Find(const char* name) {
    for (Param& p : m_params) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  Param* At(EffectHandle h, Kind kind) {
    // Rejects the not-found handle 0 as well as anything past the list, so setters fail instead of
    // indexing out of range.
    if (h <= 0 || size_t(h) > m_params.size()) return nullptr;
    Param& p = m_params[size_t(h - 1)];
    // Vectors of two and four take the same call, as floats and bools do.
    return p.kind == kind || (kind != kTexture && p.kind != kTexture) ? &p : nullptr;
  }
  HRESULT SetValue(EffectHandle h, Kind kind, float scalar, const float* vector) {
    Param* p = At(h, kind);
    if (!p) return kErrInvalidCall;
    // A vector must supply four floats. A scalar changes only the first component and leaves the
    // other three as they were.
    if (vector) std::memcpy(p->value, vector, sizeof p->value);
    else p->value[0] = scalar;
    return kOk;
  }

  GLDevice* m_device;
  GLuint m_program;
  std::vector<Param> m_params;
  bool m_begun = false, m_inPass = false;
};

GLuint Compile(const GLFunctions& gl, GLenum kind, const std::string& body, std::string& error) {
  // GLSL wants the version line first, so the sections must not carry their own.
  const std::string source = "#version 120\n" + body;
  GLuint shader = gl.CreateShader(kind);
  const GLchar* src = source.c_str();
  gl.ShaderSource(shader, 1, &src, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " section: " + log;
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Only the device, text, length and out pointer matter; defines, include, flags and pool are
// ignored. The error buffer is always null, and failure reasons go to the log.
HRESULT CreateEffect(Device9* device, const void* data, uint32_t length, const void*, void*, uint32_t, void*,
                     Effect9** out, void** errors) {
  LogCall("D3DXCreateEffect %u", length);
  if (errors) *errors = nullptr;
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  auto* dev = dynamic_cast<GLDevice*>(device);
  if (!dev || !data) return kErrInvalidCall;
  const std::string_view text(static_cast<const char*>(data), length);
  EffectText parsed;
  std::string error;
  if (!ParseEffectText(text, parsed, error)) {
    LogWarn("Direct3D layer: effect text refused: %s", error.c_str());
    return kErrInvalidCall;
  }
  Caps caps;
  dev->GetDeviceCaps(&caps);
  // The major version sits in the second byte: 0x0300 gives 3, which passes a text asking for
  // model 2.
  if (int32_t((caps.pixelShaderVersion >> 8) & 0xFF) < parsed.model) {
    LogWarn("Direct3D layer: the effect needs pixel shader model %d", parsed.model);
    return kErrInvalidCall;
  }
  dev->MakeCurrent();
  const GLFunctions& gl = dev->GL();
  GLuint vs = Compile(gl, GL_VERTEX_SHADER, parsed.vertex, error);
  // The fragment section is not compiled after a vertex failure, so error still describes the
  // vertex one.
  GLuint fs = vs ? Compile(gl, GL_FRAGMENT_SHADER, parsed.fragment, error) : 0;
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    LogWarn("Direct3D layer: effect does not compile: %s", error.c_str());
    return kErrInvalidCall;
  }
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  // Attribute bindings take effect only at the next link, so they must come before LinkProgram.
  gl.BindAttribLocation(program, kAttribPosition, "aPos");
  gl.BindAttribLocation(program, kAttribColor, "aColor");
  gl.BindAttribLocation(program, kAttribTexCoord0, "aTc");
  gl.BindAttribLocation(program, kAttribTexCoord1, "aRef");
  gl.LinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them together with the program,
  // on the failure path too.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    LogWarn("Direct3D layer: effect does not link: %s", log);
    gl.DeleteProgram(program);
    return kErrInvalidCall;
  }
  // From here the effect owns the program and deletes it in its destructor.
  auto* effect = new GLEffect(dev, program);
  effect->AddParams(parsed.vertex, parsed);
  effect->AddParams(parsed.fragment, parsed);
  *out = effect;
  return kOk;
}

}  // namespace vortan::d3d9::detail
