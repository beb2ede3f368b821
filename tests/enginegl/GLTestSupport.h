#pragma once
// A current OpenGL context of the compatibility profile with a framebuffer of a given size to
// draw into and read back, for the tests that need real OpenGL (run under Xvfb with llvmpipe).
#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cstdint>
#include <memory>
#include <vector>

class TGLTestContext {
public:
  // Creates the context and the framebuffer and makes both current; Ok() tells whether it worked.
  TGLTestContext(int width = 64, int height = 64);
  ~TGLTestContext();
  bool Ok() const { return FOk; }

  // Red, green, blue, alpha of the pixel at (x, y), y counted from the bottom row.
  uint32_t Pixel(int x, int y) const;
  // The texture image of a level of the bound 2D texture, 4 bytes a pixel; its size in w and h.
  static std::vector<uint8_t> TextureImage(int level, int& w, int& h);

private:
  QOffscreenSurface FSurface;
  QOpenGLContext FContext;
  std::unique_ptr<QOpenGLFramebufferObject> FFramebuffer;
  bool FOk = false;
};

// RGBA bytes packed into the word the image buffer uses (red in the low byte).
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return r | g << 8 | b << 16 | a << 24;
}
