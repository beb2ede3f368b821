#pragma once
// An OpenGL window without a screen: a compatibility-profile context on an off-screen surface
// drawing into a framebuffer object of a fixed size. Renderers draw into it like into a 3D view;
// tests and thumbnail code read the pixels back.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GLWindow.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class TOffscreenGLWindow : public TGLWindow {
public:
  TOffscreenGLWindow(int32_t width, int32_t height);
  ~TOffscreenGLWindow() override;

  // Whether the context and framebuffer were made.
  bool Ok() const { return FOk; }

  void GetClientSize(int32_t& width, int32_t& height) const override;
  bool MakeCurrent() override;
  bool IsCurrent() const override;
  void SwapBuffers() override;
  // Frames shown so far.
  int32_t SwapCount() const { return FSwaps; }

  // Red | green << 8 | blue << 16 | alpha << 24 of the pixel at (x, y), y counted from the top
  // row as in window coordinates.
  uint32_t Pixel(int32_t x, int32_t y);
  // The whole frame, rows from the top, the same words as Pixel.
  std::vector<uint32_t> ReadFrame();
  QOpenGLContext* Context() const { return FContext.get(); }

private:
  int32_t FWidth;
  int32_t FHeight;
  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<QOpenGLFramebufferObject> FFramebuffer;
  bool FOk = false;
  int32_t FSwaps = 0;
};
