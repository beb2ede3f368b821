// Start-up: the main window from construction to its first painted 3D frame (no splash window
// here, so none of its pauses), beside a bare window holding one 3D view widget until its first
// paint; and the whole program started as a process until its main window is on the display,
// then closed from the window system.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "EditorBench.h"
#include "engine/GLCanvasWidget.h"
#include "engine/views/WorldCanvasComponent.h"
#include "shell/editor/HeightMapEditorForm.h"

namespace {

// The reference: the least a window with a 3D view does before its first frame.
class TBareGLWidget : public TGLCanvasWidget {
public:
  explicit TBareGLWidget(QWidget* parent) : TGLCanvasWidget(parent) {
    OnPaint = [this] { PaintGL(); };
  }
  bool Painted = false;

protected:
  virtual void PaintGL() {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Painted = true;
  }
};

// A second reference: the first frame also uploads one mipmapped 64 x 64 texture and draws one
// lit, textured quad through the fixed-function pipeline. On a software GL driver each new
// context compiles its shaders for such state at its first draw; this shows that share.
class TTexturedGLWidget : public TBareGLWidget {
public:
  using TBareGLWidget::TBareGLWidget;

protected:
  void PaintGL() override {
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-0.8f, -0.8f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.8f, -0.8f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(0.8f, 0.8f, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-0.8f, 0.8f, 0);
    glEnd();
    glFinish();
    glDeleteTextures(1, &texture);
    Painted = true;
  }
};

// Seconds from construction to the end of the first paintGL; the window is gone when it returns.
template <class TWidget>
double BareWindowFirstFrame(bool& ok) {
  auto start = TBenchClock::now();
  auto window = std::make_unique<QWidget>();
  window->resize(1275, 722);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* gl = new TWidget(window.get());
  layout->addWidget(gl);
  window->show();
  ok = WaitUntil([&] { return gl->Painted; });
  const double t = SecondsSince(start);
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

// The first frame is the view's background; the second holds the scene (terrain, water, sky).
double EditorFirstFrame(bool& ok, int frames = 1, double* scene = nullptr) {
  auto start = TBenchClock::now();
  auto form = std::make_unique<THeightMapEditorForm>();
  form->show();
  ok = WaitUntil([&] { return form->FramesPainted() > 0; });
  const double t = SecondsSince(start);
  if (frames > 1) {
    ok = ok && WaitUntil([&] { return form->FramesPainted() >= frames; });
    if (scene) *scene = SecondsSince(start);
  }
  form.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

template <class TWidget>
void BM_GLWindowFirstFrame(benchmark::State& state) {
  bool ok = true;
  BareWindowFirstFrame<TWidget>(ok);  // the GL driver loaded once before timing
  for (auto _ : state) {
    state.SetIterationTime(BareWindowFirstFrame<TWidget>(ok));
    if (!ok) state.SkipWithError("no frame");
  }
}
BENCHMARK(BM_GLWindowFirstFrame<TBareGLWidget>)->Name("BM_BareGLWindowFirstFrame")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_GLWindowFirstFrame<TTexturedGLWidget>)->Name("BM_TexturedGLWindowFirstFrame")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_EditorFirstFrame(benchmark::State& state) {
  bool ok = true;
  EditorFirstFrame(ok);
  for (auto _ : state) {
    state.SetIterationTime(EditorFirstFrame(ok));
    if (!ok) state.SkipWithError("no frame");
  }
}
BENCHMARK(BM_EditorFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The three in turn; the time shown is the editor's first frame, "ratio" the editor's over the bare
// window's and "ratio_textured" over the window that draws one textured quad; "scene_ms" is the
// time until the editor's frame that shows the scene.
void BM_EditorOverBareGLWindow(benchmark::State& state) {
  bool ok = true;
  BareWindowFirstFrame<TBareGLWidget>(ok);
  BareWindowFirstFrame<TTexturedGLWidget>(ok);
  EditorFirstFrame(ok);
  double editor = 0, bare = 0, textured = 0, scene = 0;
  for (auto _ : state) {
    bool okBare = true, okTextured = true, okEditor = true;
    bare += BareWindowFirstFrame<TBareGLWidget>(okBare);
    textured += BareWindowFirstFrame<TTexturedGLWidget>(okTextured);
    double sceneTime = 0;
    const double t = EditorFirstFrame(okEditor, 2, &sceneTime);
    editor += t;
    scene += sceneTime;
    state.SetIterationTime(t);
    if (!okBare || !okTextured || !okEditor) state.SkipWithError("no frame");
  }
  const double n = double(state.iterations());
  state.counters["editor_ms"] = 1e3 * editor / n;
  state.counters["bare_gl_ms"] = 1e3 * bare / n;
  state.counters["textured_gl_ms"] = 1e3 * textured / n;
  state.counters["ratio"] = editor / bare;
  state.counters["ratio_textured"] = editor / textured;
  // Until the frame that shows the scene.
  state.counters["scene_ms"] = 1e3 * scene / n;
}
BENCHMARK(BM_EditorOverBareGLWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// --- The program as a process ---

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

std::string TextProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr);
  std::string text;
  if (reply) text.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
  std::free(reply);
  return text;
}

uint32_t CardinalProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  uint32_t value = 0;
  if (reply && xcb_get_property_value_length(reply) >= 4) std::memcpy(&value, xcb_get_property_value(reply), 4);
  std::free(reply);
  return value;
}

struct TTopLevel {
  xcb_window_t Window = 0;
  bool Viewable = false;
};

// The child of the root window (the display has no window manager) with that title that belongs
// to the process; windows of other processes, this one's included, are passed over.
std::optional<TTopLevel> FindTopLevel(xcb_connection_t* c, xcb_window_t root, const std::string& title, uint32_t pid) {
  static const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING"),
                          netPid = Atom(c, "_NET_WM_PID");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return std::nullopt;
  std::optional<TTopLevel> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    if (TextProperty(c, children[i], netName, utf8) != title &&
        TextProperty(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) != title)
      continue;
    if (CardinalProperty(c, children[i], netPid) != pid) continue;
    TTopLevel top;
    top.Window = children[i];
    if (xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr)) {
      top.Viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
    }
    found = top;
  }
  std::free(tree);
  return found;
}

std::string ProgramPath() {
  if (const char* p = std::getenv("LW_PROGRAM")) return p;
  return LW_PROGRAM_PATH;
}

// The process started, its main window found on the display (and mapped), a close sent as a
// window manager sends it, and the process waited for.
void BM_ProgramStartUp(benchmark::State& state) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    state.SkipWithError("no X display");
    xcb_disconnect(c);
    return;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::string title = "Untitled - Korvalen3d";
  double exists = 0, viewable = 0, closing = 0;
  int runs = 0;
  for (auto _ : state) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANDWEAVER_SETTINGS", QString::fromStdString(BenchFile("program-settings.ini")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(BenchFolder()));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = TBenchClock::now();
    program.start(QString::fromStdString(ProgramPath()), {});
    if (!program.waitForStarted(10000)) {
      state.SkipWithError("the program did not start");
      break;
    }
    std::optional<double> seen, mapped;
    std::optional<TTopLevel> top;
    const auto deadline = start + std::chrono::seconds(60);
    while (!mapped && TBenchClock::now() < deadline && program.state() == QProcess::Running) {
      top = FindTopLevel(c, root, title, uint32_t(program.processId()));
      if (top && !seen) seen = SecondsSince(start);
      if (top && top->Viewable) mapped = SecondsSince(start);
      if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!mapped) {
      state.SkipWithError("the main window did not appear");
      program.kill();
      program.waitForFinished(5000);
      break;
    }
    state.SetIterationTime(*mapped);
    exists += *seen;
    viewable += *mapped;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = top->Window;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    const auto closeStart = TBenchClock::now();
    xcb_send_event(c, 0, top->Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    if (!program.waitForFinished(30000) || program.exitCode() != 0) {
      state.SkipWithError("the program did not close cleanly");
      program.kill();
      program.waitForFinished(5000);
      break;
    }
    closing += SecondsSince(closeStart);
    ++runs;
  }
  xcb_disconnect(c);
  if (runs == 0) return;
  state.counters["window_exists_ms"] = 1e3 * exists / runs;
  state.counters["window_mapped_ms"] = 1e3 * viewable / runs;
  state.counters["close_to_exit_ms"] = 1e3 * closing / runs;
  // The splash window's deliberate pauses (0.3 s and 0.5 s) are inside these times.
  state.counters["splash_pauses_ms"] = 800;
  state.counters["mapped_less_pauses_ms"] = 1e3 * viewable / runs - 800;
}
BENCHMARK(BM_ProgramStartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
