// Movie pictures in a real window (Xvfb, Mesa): each frame's colour on screen and the alpha channel letting the background through.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include "Movie_Fixtures.h"

namespace vortan::testing {
namespace {

// Plays short generated movies through an OpenGL window and checks the colours that arrive there.
// The fixture creates the window and its context first and looks up the GL functions after that,
// since the lookup needs a context. A test hands the fixture's target to the movie and parses it,
// then for each frame advances the movie, clears to blue, draws and reads pixels back. Inside the
// target, DrawQuad turns the movie's finished picture into a texture on a quad, and WindowPixel
// reads the result.
constexpr int kW = 64, kH = 64;

// The movie's target drawn with OpenGL 1.1 calls looked up through SDL, the
// way a back end shows the texture: the colour and alpha images become one
// RGBA texture and the quad is drawn with the movie's blend factors.
class GLMovieTarget : public MovieBufferTarget {
 public:
  // The macro uses a member's name both as the string to look up and, through decltype, as the
  // type to cast to. After one failed lookup the && skips the rest, which stay null, and the
  // result is false.
  bool Load() {
#define VORTAN_GL(name) ok = ok && (name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress(#name))) != nullptr
    bool ok = true;
    VORTAN_GL(glGenTextures);
    VORTAN_GL(glBindTexture);
    VORTAN_GL(glTexImage2D);
    VORTAN_GL(glTexParameteri);
    VORTAN_GL(glEnable);
    VORTAN_GL(glDisable);
    VORTAN_GL(glBlendFunc);
    VORTAN_GL(glBegin);
    VORTAN_GL(glEnd);
    VORTAN_GL(glTexCoord2f);
    VORTAN_GL(glVertex2i);
    VORTAN_GL(glColor4ub);
    VORTAN_GL(glMatrixMode);
    VORTAN_GL(glLoadIdentity);
    VORTAN_GL(glOrtho);
    VORTAN_GL(glViewport);
    VORTAN_GL(glClearColor);
    VORTAN_GL(glClear);
    VORTAN_GL(glFinish);
    VORTAN_GL(glReadPixels);
#undef VORTAN_GL
    return ok;
  }

  void Clear(float r, float g, float b) {
    glViewport(0, 0, kW, kH);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void DrawQuad(const MovieQuad& q) override {
    // This override does not count quads itself, so the base class has to see even those that are
    // not drawn below.
    MovieBufferTarget::DrawQuad(q);
    const Texture* t = Find(q.slot);
    if (!t || t->luminance) return;
    std::vector<uint8_t> rgba(t->image);
    // Pixel i takes its alpha from a separate image with one byte per pixel: pixel 2 fills
    // rgba[11] from alpha[2]. Without an alpha image, 255 keeps the picture opaque under blending.
    for (size_t i = 0; i < rgba.size() / 4; ++i) rgba[i * 4 + 3] = t->hasAlpha ? t->alpha[i] : 255;
    if (!gl_) glGenTextures(1, &gl_);
    glBindTexture(GL_TEXTURE_2D, gl_);
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; without this
    // setting the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top is 0 and bottom is kH, so quad coordinates run downwards from the top left corner.
    glOrtho(0, kW, kH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    // The movie's blend numbers index this table, so its order matters: 6 and 7 are GL_SRC_ALPHA
    // and GL_ONE_MINUS_SRC_ALPHA. The modulo brings a number such as 12 back into range, as 2.
    static const GLenum factors[10] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,          GL_SRC_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,     GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,     GL_DST_ALPHA,          GL_ONE_MINUS_DST_ALPHA};
    if (q.blend) {
      glEnable(GL_BLEND);
      glBlendFunc(factors[q.blendSrc % 10], factors[q.blendDst % 10]);
    } else {
      glDisable(GL_BLEND);
    }
    glColor4ub(255, 255, 255, 255);
    float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    glBegin(GL_QUADS);
    // The quad's u and v count texels, GL wants 0 to 1: in a texture 32 wide, u = 32 becomes 1.0.
    glTexCoord2f(q.u0 / w, q.v0 / h), glVertex2i(q.left, q.top);
    glTexCoord2f(q.u1 / w, q.v0 / h), glVertex2i(q.right, q.top);
    glTexCoord2f(q.u1 / w, q.v1 / h), glVertex2i(q.right, q.bottom);
    glTexCoord2f(q.u0 / w, q.v1 / h), glVertex2i(q.left, q.bottom);
    glEnd();
    glFinish();
  }

  std::vector<int> WindowPixel(int x, int y) {
    uint8_t p[4] = {};
    // GL counts rows from the bottom, so y = 5 reads row 58. Nothing swaps the buffers, so the
    // frame just drawn is still the one being read.
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

 private:
  GLuint gl_ = 0;
  // Inside the class these members hide the global functions of the same names, so the calls above
  // go through the pointers and must wait for Load.
  void (*glGenTextures)(GLsizei, GLuint*) = nullptr;
  void (*glBindTexture)(GLenum, GLuint) = nullptr;
  void (*glTexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
  void (*glTexParameteri)(GLenum, GLenum, GLint) = nullptr;
  void (*glEnable)(GLenum) = nullptr;
  void (*glDisable)(GLenum) = nullptr;
  void (*glBlendFunc)(GLenum, GLenum) = nullptr;
  void (*glBegin)(GLenum) = nullptr;
  void (*glEnd)() = nullptr;
  void (*glTexCoord2f)(GLfloat, GLfloat) = nullptr;
  void (*glVertex2i)(GLint, GLint) = nullptr;
  void (*glColor4ub)(GLubyte, GLubyte, GLubyte, GLubyte) = nullptr;
  void (*glMatrixMode)(GLenum) = nullptr;
  void (*glLoadIdentity)() = nullptr;
  void (*glOrtho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) = nullptr;
  void (*glViewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void (*glClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*glClear)(GLbitfield) = nullptr;
  void (*glFinish)() = nullptr;
  void (*glReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
};

class MovieWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    window_ = SDL_CreateWindow("movie", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    ASSERT_TRUE(gl.Load());
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, so either handle may still be null. The context
    // goes before the window it was made for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // Video stays up: quitting it unloads the GL driver, whose own leftovers
    // the leak checker could then no longer name.
  }

  // The movie's frames drawn over a dark blue background, one after another.
  void Show(MovieUnderTest& m) {
    // Clearing before each draw matters for transparent frames, which would otherwise show the
    // previous frame instead of the background.
    gl.Clear(0, 0, 0.5f);
    m.movie.SetRect(0, 0, kW, kH);
    m.movie.Draw();
  }

  GLMovieTarget gl;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(MovieWindow, EachFrameShowsItsColour) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm",
                              "--size 32x32 --color FF0000FF:1 --color 00FF00FF:1 --color FFFFFFFF:1 "
                              "--color 204060FF:1"));
  SetMovieDrawTarget(&gl);
  ASSERT_TRUE(m.movie.Parse(m.movie.m_data));
  const std::vector<std::vector<int>> want = {{255, 0, 0}, {0, 255, 0}, {255, 255, 255}, {32, 64, 96}};
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(m.movie.UpdateFrame());
    Show(m);
    // The centre and two points near opposite corners show that the 32x32 picture was stretched
    // over the whole 64x64 window.
    for (auto [x, y] : {std::pair{32, 32}, std::pair{5, 5}, std::pair{58, 58}})
      EXPECT_TRUE(ColorNear(gl.WindowPixel(x, y), want[i], 8)) << "frame " << i << " at " << x << "," << y;
  }
  EXPECT_EQ(gl.quadCount, 4);
}

TEST_F(MovieWindow, AlphaChannelLetsTheBackgroundThrough) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 32x32 --alpha --color FFFF00FF:1 --color FFFF0000:1 "
                                             "--color FFFF0080:1"));
  SetMovieDrawTarget(&gl);
  ASSERT_TRUE(m.movie.Parse(m.movie.m_data));
  // The last frame has alpha 0x80, about one half: yellow 255 falls to 128, and the background's
  // blue 128 falls to 64.
  const std::vector<std::vector<int>> want = {{255, 255, 0}, {0, 0, 128}, {128, 128, 64}};
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(m.movie.UpdateFrame());
    Show(m);
    EXPECT_TRUE(ColorNear(gl.WindowPixel(32, 32), want[i], 8)) << "frame " << i;
  }
}

}  // namespace
}  // namespace vortan::testing
