#pragma once
// The window an OpenGL renderer draws into: its client size and its OpenGL context. The 3D views
// are OpenGL widgets (GLCanvasWidget.h); drawing without a screen uses an off-screen window
// (OffscreenGLWindow.h).
#include "engine/RendererBase.h"

class TGLWindow : public TRenderWindow {
public:
  // Makes the window's context current with the window's framebuffer bound; false when the
  // window has no usable context (yet).
  virtual bool MakeCurrent() = 0;
  // Whether the window's context is the current one.
  virtual bool IsCurrent() const = 0;
  // Shows the frame just drawn.
  virtual void SwapBuffers() = 0;
};
