#pragma once
// The OpenGL widget of a 3D view: a QOpenGLWidget with a compatibility-profile context (depth 24,
// stencil 8) that is the window of its renderer. Qt calls paintGL for every repaint; the widget
// hands the frame to its canvas (or to the paint hook), which draws it through the renderer.
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <functional>

#include "engine/GLWindow.h"

class TOGLCanvas;
class QOpenGLContext;
class QSurface;

class TGLCanvasWidget : public QOpenGLWidget, public TGLWindow {
public:
  explicit TGLCanvasWidget(QWidget* parent = nullptr);
  ~TGLCanvasWidget() override;

  // The surface format of every 3D view.
  static QSurfaceFormat SurfaceFormat();

  // The canvas told to draw at each paint (not owned; none draws nothing).
  void SetCanvas(TOGLCanvas* canvas) { FCanvas = canvas; }
  TOGLCanvas* GetCanvas() const { return FCanvas; }
  // Called once the context exists (create the renderer here), before the context goes away
  // (delete the renderer here), and when no canvas is set, for each paint.
  std::function<void()> OnContextReady;
  std::function<void()> OnContextLost;
  std::function<void()> OnPaint;
  // Before every frame, whoever draws it: the owner brings up to date what it left to the frame.
  std::function<void()> OnBeforeFrame;
  // After every frame, whoever drew it.
  std::function<void()> OnFrameDone;

  // Window of the renderer: device pixels, the widget's context.
  void GetClientSize(int32_t& width, int32_t& height) const override;
  // Makes the widget's context current on its surface with its framebuffer bound; a call while
  // it already is returns at once (the driver's switch costs some microseconds, at every brush
  // move), one while another context, surface or framebuffer is current switches.
  bool MakeCurrent() override;
  bool IsCurrent() const override;
  // Inside a paint Qt shows the frame when paintGL returns; outside one, asks for a repaint.
  void SwapBuffers() override;

protected:
  void initializeGL() override;
  void paintGL() override;

private:
  // Whether `framebuffer` is the bound one for drawing and reading (in the current context).
  static bool FramebufferBound(GLuint framebuffer);
  // Nothing made current by MakeCurrent any more (a new context or framebuffer).
  void Forget();

  TOGLCanvas* FCanvas = nullptr;
  bool FPainting = false;
  // What MakeCurrent last made current: the widget's context, its surface and its framebuffer;
  // none before, once the context goes and once the framebuffer is made anew.
  const QOpenGLContext* FContext = nullptr;
  const QSurface* FSurface = nullptr;
  GLuint FFramebuffer = 0;
};
