#pragma once
// The OpenGL widget of a 3D view, with a compatibility-profile context (depth 24, stencil 8) that
// is the window of its renderer. Each frame is drawn into the widget's own framebuffer object and
// then copied to a native window of its own. A Qt OpenGL widget would instead have the whole
// top-level window composed through OpenGL whenever any control in it repaints: on a software
// driver that costs a large share of a core for an animated selection outline beside the view.
#include <QSurfaceFormat>
#include <QWidget>
#include <functional>
#include <memory>
#include <qopengl.h>

#include "engine/GLWindow.h"

class TOGLCanvas;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class TGLCanvasWidget : public QWidget, public TGLWindow {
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

  // The widget's context: none until the widget is first shown or grabbed.
  QOpenGLContext* context() const { return FContext.get(); }
  // The framebuffer object every frame is drawn into (0 while there is no context).
  GLuint defaultFramebufferObject() const;
  // The context current on the widget's surface with its framebuffer bound (nothing without one).
  void makeCurrent();
  void doneCurrent();
  // Draws a frame and returns it (made with its context if there was none yet).
  QImage grabFramebuffer();

  // Window of the renderer: device pixels, the widget's context.
  void GetClientSize(int32_t& width, int32_t& height) const override;
  // Makes the widget's context current on its surface with its framebuffer bound; a call while
  // it already is returns at once (the driver's switch costs some microseconds, at every brush
  // move), one while another context, surface or framebuffer is current switches.
  bool MakeCurrent() override;
  bool IsCurrent() const override;
  // Inside a paint the frame shows when the paint ends; outside one, asks for a repaint.
  void SwapBuffers() override;

  // Painted through OpenGL only.
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Makes the context, its surface and its framebuffer, then tells the owner; false when the
  // driver gives none.
  bool EnsureContext();
  // The framebuffer at the widget's size in device pixels (made anew when that changed).
  void EnsureFramebuffer();
  // Draws one frame into the framebuffer.
  void Render();
  // Copies the framebuffer to the widget's native window and shows it.
  void Present();
  // Whether `framebuffer` is the bound one for drawing and reading (in the current context).
  static bool FramebufferBound(GLuint framebuffer);
  // Nothing made current by MakeCurrent holds any more (a new framebuffer, the window drawn to).
  void Forget() { FCurrentKnown = false; }

  TOGLCanvas* FCanvas = nullptr;
  bool FPainting = false;
  // The off-screen surface the context draws on: the framebuffer holds the picture, so the
  // surface never changes, whether the window is there or not.
  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<QOpenGLFramebufferObject> FFramebuffer;
  // Whether MakeCurrent last made the context current on the surface with the framebuffer bound,
  // and nothing of it was changed since by this widget.
  bool FCurrentKnown = false;
};
