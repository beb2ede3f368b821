// The OpenGL widget of the 3D views on a real (virtual) screen: its context is a compatibility
// profile, the renderer made when the context is ready draws each paint, and the frame shows.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QCoreApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <functional>
#include <memory>

#include "engine/GLCanvasWidget.h"
#include "engine/RendererGL.h"
#include "platform/Dialogs.h"

TEST(GLCanvasWidget, RendererMadeOnTheWidgetsContextDrawsItsPaints) {
  TScopedScriptedDialogs dialogs;
  std::unique_ptr<TRendererGL> renderer;  // outlives the widget, whose context-lost hook drops it
  TGLCanvasWidget widget;
  int paints = 0;
  widget.OnContextReady = [&] { renderer = std::make_unique<TRendererGL>(&widget); };
  widget.OnContextLost = [&] { renderer.reset(); };
  widget.OnPaint = [&] {
    ++paints;
    renderer->BeginFrame();
    renderer->Clear(0, 1, 0);
    renderer->SetColour(1, 0, 0, 1);
    renderer->DrawLine2D(0, 20, 80, 20);
    renderer->EndFrame();
  };
  widget.resize(80, 60);
  widget.show();
  for (int i = 0; i < 50 && !renderer; ++i) QCoreApplication::processEvents();
  QImage frame = widget.grabFramebuffer();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(renderer->HasContext());
  EXPECT_EQ(widget.context()->format().profile(), QSurfaceFormat::CompatibilityProfile);
  EXPECT_GE(widget.context()->format().depthBufferSize(), 24);
  EXPECT_GT(paints, 0);
  int32_t w = 0, h = 0;
  widget.GetClientSize(w, h);
  EXPECT_EQ(w, frame.width());
  EXPECT_EQ(h, frame.height());
  EXPECT_EQ(frame.pixelColor(10, 40), QColor(0, 255, 0));
  bool lineShown = frame.pixelColor(40, 19) == QColor(255, 0, 0) || frame.pixelColor(40, 20) == QColor(255, 0, 0);
  EXPECT_TRUE(lineShown);
  EXPECT_TRUE(dialogs.Messages.empty());
  widget.hide();
}

TEST(GLCanvasWidget, RendererMadeBeforeTheContextTakesItAtItsFirstFrame) {
  TScopedScriptedDialogs dialogs;
  std::unique_ptr<TRendererGL> renderer;
  TGLCanvasWidget widget;
  renderer = std::make_unique<TRendererGL>(&widget);
  EXPECT_FALSE(renderer->HasContext());
  renderer->BeginFrame();  // nothing to draw into yet
  EXPECT_FALSE(renderer->HasContext());
  widget.OnContextLost = [&] { renderer.reset(); };
  widget.OnPaint = [&] {
    renderer->BeginFrame();
    renderer->Clear(1, 0, 0);
    renderer->EndFrame();
  };
  widget.resize(40, 30);
  widget.show();
  QImage frame = widget.grabFramebuffer();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(renderer->HasContext());
  EXPECT_TRUE(renderer->GetFont().IsMade());
  EXPECT_EQ(frame.pixelColor(20, 15), QColor(255, 0, 0));
  widget.hide();
}

// MakeCurrent leaves the widget's context current on the widget's own surface with its
// framebuffer bound, whatever was current before: nothing else, another context (a dialog's GL
// widget), the same context on another surface, another framebuffer of the same context, or
// nothing at all, also once a resize made the widget's framebuffer anew. A call while all of it already holds changes nothing.
TEST(GLCanvasWidget, MakeCurrentSwitchesBackFromWhateverWasCurrent) {
  TScopedScriptedDialogs dialogs;
  TGLCanvasWidget widget;
  widget.resize(40, 30);
  widget.show();
  for (int i = 0; i < 50 && !widget.context(); ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(widget.context());
  ASSERT_TRUE(widget.MakeCurrent());
  QSurface* const own = widget.context()->surface();
  ASSERT_TRUE(own);
  QOffscreenSurface otherSurface;
  otherSurface.setFormat(TGLCanvasWidget::SurfaceFormat());
  otherSurface.create();
  QOpenGLContext otherContext;
  otherContext.setFormat(TGLCanvasWidget::SurfaceFormat());
  ASSERT_TRUE(otherContext.create());
  std::unique_ptr<QOpenGLFramebufferObject> otherFramebuffer;
  const struct {
    const char* Name;
    std::function<void()> Disturb;
  } cases[] = {
      {"already current", [] {}},
      {"another context", [&] { ASSERT_TRUE(otherContext.makeCurrent(&otherSurface)); }},
      {"own context on another surface", [&] { ASSERT_TRUE(widget.context()->makeCurrent(&otherSurface)); }},
      {"another framebuffer",
       [&] {
         otherFramebuffer = std::make_unique<QOpenGLFramebufferObject>(8, 8);
         ASSERT_TRUE(otherFramebuffer->bind());
       }},
      {"nothing current", [&] { widget.context()->doneCurrent(); }},
      {"only the read framebuffer another",
       [&] { QOpenGLContext::currentContext()->functions()->glBindFramebuffer(GL_READ_FRAMEBUFFER, otherFramebuffer->handle()); }},
      {"the widget's framebuffer made anew at a resize, another bound",
       [&] {
         widget.resize(60, 45);
         ASSERT_TRUE(otherFramebuffer->bind());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Disturb();
    ASSERT_TRUE(widget.MakeCurrent());
    EXPECT_EQ(QOpenGLContext::currentContext(), widget.context());
    EXPECT_EQ(widget.context()->surface(), own);
    GLint draw = -1, read = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(GLuint(draw), widget.defaultFramebufferObject());
    EXPECT_EQ(GLuint(read), widget.defaultFramebufferObject());
    EXPECT_NE(widget.defaultFramebufferObject(), 0u);
  }
  otherFramebuffer.reset();
  EXPECT_TRUE(dialogs.Messages.empty());
  widget.hide();
}
