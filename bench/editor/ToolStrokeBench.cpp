// A build stroke in the main window on the 4097 x 4097 project, shown, with the build tool 128
// cells wide (radius 64), placed at the middle of the map and driven through the window's own
// route of the 2D view's mouse (the view's mouse callbacks, as its mouse events call them):
//   - one mouse move of a few pixels during a stroke (cursor position, the stamp, the brush
//     circle; the 3D mesh region, the 2D picture's cells and the position text are left to the
//     views' next paint and timed apart as "deferred") beside the bare stamp
//     (TTerrainHeightMap::AddBrush with the same brush at the same cell of the same map);
//   - the mouse release (undo capture from the stroke rectangle, objects, 3D repaint request, the
//     undo step pushed, the document modified, the whole 2D bitmap redrawn, the shadow copy
//     committed) beside a memcpy of the map's cells, with RedrawHeightMapBitmap timed alone too.
// The *Steps cases time the steps of each one by one through the window's public services, so
// that a ratio off its mark can be traced to the step that costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditorBench.h"
#include "engine/HeightMapSubMesh.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/UndoList.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/BrushTools.h"
#include "tools/HeightMapViewer.h"
#include "tools/undo/HeightMapUndo.h"

namespace {

constexpr int32_t BrushWidth = 128;
// The length of each mouse move, in view pixels.
constexpr int32_t MoveStep = 3;

// The iterations of a case; LW_STROKE_ITERATIONS=n caps them (a short run under a profiler).
int64_t Iterations(int64_t n) {
  if (const char* cap = std::getenv("LW_STROKE_ITERATIONS"))
    if (int64_t c = std::atoll(cap); c > 0) return std::min(n, c);
  return n;
}

// LW_PERF_CONTROL=fifo: the timed part of each move is sampled alone by a profiler listening there
// (perf record --control=fifo:that -D -1), so the untimed frames between moves stay out of it.
struct TProfilerSwitch {
  int Fd = -1, Ack = -1;
  bool On = false;
  TProfilerSwitch() {
    if (const char* path = std::getenv("LW_PERF_CONTROL")) Fd = ::open(path, O_WRONLY);
    if (const char* path = std::getenv("LW_PERF_ACK")) Ack = ::open(path, O_RDONLY);
  }
  ~TProfilerSwitch() {
    if (Fd >= 0) ::close(Fd);
    if (Ack >= 0) ::close(Ack);
  }
  // Waits for the profiler's answer, so that nothing before or after is sampled.
  void Set(bool on) {
    On = on;
    if (Fd < 0) return;
    const char* text = on ? "enable\n" : "disable\n";
    if (::write(Fd, text, std::strlen(text)) < 0) Fd = -1;
    char answer[8];
    if (Ack >= 0 && ::read(Ack, answer, 5) < 0) Ack = -1;
  }
};
TProfilerSwitch& Profiler() {
  static TProfilerSwitch s;
  return s;
}

double Seconds(TBenchClock::time_point a, TBenchClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The times of one step over the iterations: their mean, and their median (which a machine busy
// with other work shifts less).
struct TSamples {
  std::vector<double> Values;
  void Add(double v) { Values.push_back(v); }
  double Mean() const {
    double sum = 0;
    for (double v : Values) sum += v;
    return Values.empty() ? 0.0 : sum / double(Values.size());
  }
  double Median() const {
    if (Values.empty()) return 0.0;
    std::vector<double> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
  }
};

// The window with the project open, the build tool chosen and sized, and the view pixel of the
// map's middle.
struct TStrokeWindow {
  std::unique_ptr<THeightMapEditorForm> Form;
  TTerrainBuildTool* Tool = nullptr;
  THeightMapViewer* View = nullptr;
  TTerrainHeightMap* Map = nullptr;
  int32_t X = 0, Y = 0;

  // The side is the case's argument: the 4097 project is opened from its file; a larger map of
  // the same hills is put in place of the window's own through the whole-map exchange (a file
  // of it would only add minutes of saving to the run).
  bool Open(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    if (side != ProjectCells && !std::getenv("LW_BENCH_LARGEST")) {
      state.SkipWithError("the largest map runs only with LW_BENCH_LARGEST=1 (it needs about 12 GB)");
      return false;
    }
    const std::string& path = ProjectPath();
    Form = std::make_unique<THeightMapEditorForm>();
    Form->show();
    if (!WaitUntil([&] { return Form->FramesPainted() > 0; })) return Fail(state, "no first frame");
    const int32_t frames = Form->FramesPainted();
    if (side == ProjectCells) {
      if (!Form->LoadProject(path)) return Fail(state, "window load failed");
    } else {
      auto map = std::make_unique<TTerrainHeightMap>(side, side);
      FillHills(*map);
      map->SetExtents(Form->GetProjectSettings().TileSize, Form->GetProjectSettings().TileSize,
                      Form->GetProjectSettings().HeightScale);
      std::unique_ptr<TSelectionMask> oldMask;
      Form->ReplaceHeightMap(std::move(map), nullptr, oldMask);
      Form->CommitHeightMap();
    }
    if (!WaitUntil([&] { return Form->FramesPainted() > frames; })) return Fail(state, "no frame after load");
    // One stamp per move, at the target.
    Form->GetProjectSettings().FillInbetweenPixels = false;
    Form->SetToolMode(tiBuild);
    Tool = dynamic_cast<TTerrainBuildTool*>(Form->CurrentTool());
    View = Form->HeightMapView();
    Map = Form->GetHeightMap();
    if (!Tool || !View || !Map) return Fail(state, "no build tool, view or map");
    Tool->SetWidth(BrushWidth);
    Tool->PrepareBrush();
    const QPoint centre = View->BitmapToScreen(TVector2d(Map->GetWidth() / 2 + 0.5f, Map->GetHeight() / 2 + 0.5f));
    X = centre.x();
    Y = centre.y();
    // A move without a button, as the mouse comes over the view: the brush circle takes the
    // view's scale.
    Move(X, Y);
    Settle();
    return true;
  }
  bool Fail(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    return false;
  }

  void Down(int32_t x, int32_t y) { View->OnMouseDown(View, Qt::LeftButton, Qt::NoModifier, x, y); }
  void Move(int32_t x, int32_t y) { View->OnMouseMove(View, Qt::NoModifier, x, y); }
  void Up(int32_t x, int32_t y) { View->OnMouseUp(View, Qt::LeftButton, Qt::NoModifier, x, y); }
  // The cell the stamp of a move to that pixel lands on.
  void CellAt(int32_t x, int32_t y, int32_t& cx, int32_t& cy) const {
    const TVector2d p = View->ScreenToBitmap(double(x), double(y));
    cx = TTerrainTool::CellOf(p.x);
    cy = TTerrainTool::CellOf(p.y);
  }
  // The work that the paints after the last step make because of it, made now: the 2D view's
  // paint of the pixels it marked (the picture's cells brought up to date, the pixels scaled and
  // drawn as the window system's paint would draw them), the 3D mesh's region brought up to date
  // and sent to the GL buffers, and the GL work finished. The drawing of the 3D frame itself,
  // which the same view draws whatever changed, is left out (see PaintNow). The 2D paint is
  // drawn off the screen through QWidget::render, whose own set-up (polishing, pending moves and
  // resizes over the window's widgets) is no part of a paint: it is made first on another
  // widget, and timed apart. Each part is sampled apart. QWidget::render still walks every object
  // of the window (pending moves and resizes) at each call, the view's own included, which a
  // paint of the window system does not do: that walk is timed once more after the parts, on a
  // blank widget of the window ("render_walk", untimed, a part of paint2d's time).
  TSamples Picture, Paint2d, RenderSetUp, RenderWalk, Cells, Upload, MarkedPixels;
  // Returns the time of the parts together; `record` false leaves the parts' samples as they are.
  double PaintCaused(bool record = true) {
    auto t0 = TBenchClock::now();
    View->BringShownUpToDate();
    auto t1 = TBenchClock::now();
    const QRect marked = View->MarkedRect();
    if (record) MarkedPixels.Add(double(marked.width()) * marked.height());
    if (Offscreen.size() != View->size()) Offscreen = QImage(View->size(), QImage::Format_RGB32);
    // QWidget::render's set-up of the window first (made by rendering one pixel of a label of
    // the same window), then the paint itself.
    if (!SetUpWidget) SetUpWidget = Form->findChild<QLabel*>();
    const bool sampled = Profiler().On;
    if (sampled) Profiler().Set(false);
    if (SetUpWidget) SetUpWidget->render(&Offscreen, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
    if (sampled) Profiler().Set(true);
    auto t2 = TBenchClock::now();
    if (!marked.isEmpty()) View->render(&Offscreen, marked.topLeft(), QRegion(marked), QWidget::RenderFlags());
    auto t3 = TBenchClock::now();
    Form->BringViewsUpToDate();
    auto t4 = TBenchClock::now();
    TWorldCanvasComponent* canvas = Form->Canvas3d();
    THeightMapSubMesh* mesh = Form->GetTerrain() ? Form->GetTerrain()->GetSubMesh() : nullptr;
    if (canvas && mesh && Form->Renderer() && canvas->MakeCurrent()) {
      mesh->CompilePending(*Form->Renderer());
      glFinish();
    }
    auto t5 = TBenchClock::now();
    // The window's set-up for QWidget::render (t1 to t2) is no part of a paint.
    const double total = Seconds(t0, t1) + Seconds(t2, t5);
    if (!record) return total;
    if (!Blank) {
      Blank = new QWidget(Form.get());
      Blank->setGeometry(0, 0, 1, 1);
      Blank->show();
    }
    if (sampled) Profiler().Set(false);
    auto w0 = TBenchClock::now();
    Blank->render(&Offscreen, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
    RenderWalk.Add(Seconds(w0, TBenchClock::now()));
    if (sampled) Profiler().Set(true);
    Picture.Add(Seconds(t0, t1));
    Paint2d.Add(Seconds(t2, t3));
    RenderSetUp.Add(Seconds(t1, t2));
    Cells.Add(Seconds(t3, t4));
    Upload.Add(Seconds(t4, t5));
    return total;
  }
  QImage Offscreen;
  QWidget* SetUpWidget = nullptr;
  QWidget* Blank = nullptr;  // the window's
  void SetPaintCounters(benchmark::State& state, double unit, const std::string& suffix) const {
    state.counters["picture" + suffix] = unit * Picture.Median();
    state.counters["paint2d" + suffix] = unit * Paint2d.Median();
    state.counters["render_set_up" + suffix] = unit * RenderSetUp.Median();
    state.counters["render_walk" + suffix] = unit * RenderWalk.Median();
    state.counters["views" + suffix] = unit * Cells.Median();
    state.counters["upload3d" + suffix] = unit * Upload.Median();
    state.counters["marked_pixels"] = MarkedPixels.Median();
  }
  // The paints that the last step asked for, made now, as a person waits for them: the posted
  // update requests of the 2D and 3D views handled (the 2D view paints its marked pixels, the 3D
  // view brings its mesh up to date and draws its frame) and the GL work finished.
  void PaintNow() {
    QCoreApplication::processEvents();
    if (TWorldCanvasComponent* canvas = Form->Canvas3d()) {
      canvas->makeCurrent();
      glFinish();
    }
  }
  // Lets the window paint what the last step asked for, untimed, and the GL driver finish it (so
  // that no frame is still being drawn when the next timed step begins).
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    if (TWorldCanvasComponent* canvas = Form->Canvas3d(); canvas && canvas->MakeCurrent()) glFinish();
  }
  void SetViewCounters(benchmark::State& state) const {
    state.counters["cells_per_pixel"] = View->GetScale() != 0 ? 1.0 / View->GetScale() : 0.0;
    state.counters["brush_cells"] = double(Tool->GetBrush()->Diameter()) * Tool->GetBrush()->Diameter();
  }
};

// --- one mouse move during a stroke ----------------------------------------------------------

// Every move goes MoveStep pixels between the middle and its right neighbour; every 64 moves the
// stroke is released and undone (untimed), so the heights never saturate and the
// undo history stays short. The time of a move is the move and the work that the paints after it
// do because of it: the 2D view's pixels under the brush and the cursor, the 3D mesh region with
// its display lists, finished on the GL side. The drawing of a 3D frame, the same whatever the
// brush did (with a software GL driver a large part of a second for the whole terrain), is timed
// apart on a frame with nothing changed ("frame"), and so is the move alone. The order of ours
// and the reference changes from one iteration to the next, so that neither always finds the
// other's cells in the cache.
// Each move is followed at once by the move back, with its own bare stamp
// ("warm", untimed for the ratio): on a software GL driver the frame drawn between two moves
// leaves little of their memory and code in the caches, and the warm pair shows what the same
// work costs without that.
// `frames` false: the 3D view is hidden, and between two moves the window paints its 2D view and
// then waits about as long as a frame takes, on the clock alone (no memory touched, no system
// call): what the caches keep of a move then is what this machine keeps across any such gap,
// whatever the program draws in it.
void StrokeMove(benchmark::State& state, bool frames) {
  TStrokeWindow w;
  if (!w.Open(state)) return;
  if (!frames) {
    if (!w.Form->Canvas3d()) return state.SkipWithError("no 3D view to hide");
    w.Form->Canvas3d()->hide();
  }
  const TBrushBitmap& brush = *w.Tool->GetBrush();
  const TSelectionMask* mask = w.Form->GetSelectionMask();
  w.Down(w.X, w.Y);
  w.Settle();
  int64_t k = 0;
  TSamples ours, bare, alone, frame, warmOurs, warmBare;
  const int32_t framesBefore = w.Form->FramesPainted();
  for (auto _ : state) {
    // Out to the neighbour timed, back to the middle warm.
    const int32_t x = w.X + MoveStep;
    int32_t cx = 0, cy = 0;
    w.CellAt(x, w.Y, cx, cy);
    double tMove = 0, tBare = 0, tAlone = 0;
    Profiler().Set(true);
    if (k & 2) {
      auto t0 = TBenchClock::now();
      w.Map->AddBrush(brush, mask, cx, cy);
      auto t1 = TBenchClock::now();
      w.Move(x, w.Y);
      auto t2 = TBenchClock::now();
      const double paints = w.PaintCaused();
      tBare = Seconds(t0, t1);
      tAlone = Seconds(t1, t2);
      tMove = tAlone + paints;
    } else {
      auto t0 = TBenchClock::now();
      w.Move(x, w.Y);
      auto t1 = TBenchClock::now();
      const double paints = w.PaintCaused();
      auto t2 = TBenchClock::now();
      w.Map->AddBrush(brush, mask, cx, cy);
      auto t3 = TBenchClock::now();
      tAlone = Seconds(t0, t1);
      tMove = tAlone + paints;
      tBare = Seconds(t2, t3);
    }
    Profiler().Set(false);
    ours.Add(tMove);
    bare.Add(tBare);
    alone.Add(tAlone);
    state.SetIterationTime(tMove);
    state.PauseTiming();
    // The warm pair, in the same order as the timed one.
    {
      const int32_t wx = w.X;
      int32_t wcx = 0, wcy = 0;
      w.CellAt(wx, w.Y, wcx, wcy);
      auto move = [&] {
        auto t0 = TBenchClock::now();
        w.Move(wx, w.Y);
        auto t1 = TBenchClock::now();
        warmOurs.Add(Seconds(t0, t1) + w.PaintCaused(false));
      };
      auto stamp = [&] {
        auto t0 = TBenchClock::now();
        w.Map->AddBrush(brush, mask, wcx, wcy);
        warmBare.Add(Seconds(t0, TBenchClock::now()));
      };
      if (k & 2) {
        stamp();
        move();
      } else {
        move();
        stamp();
      }
      w.Form->UpdateTerrainRegion(brush.GetRect(wcx, wcy));
    }
    // The reference stamp's change shown and the frames drawn (untimed); now and then a frame
    // with nothing changed.
    w.Form->UpdateTerrainRegion(brush.GetRect(cx, cy));
    w.Settle();
    if (!frames) {
      const auto end = TBenchClock::now() + std::chrono::milliseconds(60);
      while (TBenchClock::now() < end) {
      }
    } else if (k % 8 == 0) {
      auto f0 = TBenchClock::now();
      w.Form->Repaint3DView();
      w.PaintNow();
      frame.Add(Seconds(f0, TBenchClock::now()));
    }
    if (++k % 64 == 0) {
      w.Up(x, w.Y);
      w.Form->UndoActionExecute();
      w.Settle();
      w.Down(w.X, w.Y);
      w.Settle();
    }
    state.ResumeTiming();
  }
  w.Up(w.X, w.Y);
  state.counters["move_us"] = 1e6 * ours.Mean();
  state.counters["AddBrush_us"] = 1e6 * bare.Mean();
  state.counters["ratio"] = ours.Mean() / bare.Mean();
  state.counters["move_median_us"] = 1e6 * ours.Median();
  state.counters["AddBrush_median_us"] = 1e6 * bare.Median();
  state.counters["ratio_median"] = ours.Median() / bare.Median();
  state.counters["move_alone_median_us"] = 1e6 * alone.Median();
  state.counters["move_warm_median_us"] = 1e6 * warmOurs.Median();
  state.counters["AddBrush_warm_median_us"] = 1e6 * warmBare.Median();
  state.counters["ratio_warm_median"] = warmOurs.Median() / warmBare.Median();
  state.counters["frame_median_us"] = 1e6 * frame.Median();
  w.SetPaintCounters(state, 1e6, "_median_us");
  state.counters["frames"] = double(w.Form->FramesPainted() - framesBefore);
  w.SetViewCounters(state);
}
void BM_ToolStrokeMove(benchmark::State& state) { StrokeMove(state, true); }
BENCHMARK(BM_ToolStrokeMove)->Arg(ProjectCells)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(Iterations(512));
void BM_ToolStrokeMoveWithoutFrames(benchmark::State& state) { StrokeMove(state, false); }
BENCHMARK(BM_ToolStrokeMoveWithoutFrames)->Arg(ProjectCells)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(Iterations(512));

// The steps of one move, each timed alone on the brush's rectangle at the move's cell, in the
// order of a move: the cursor position with its status text, the stamp, the 3D mesh region
// update, the partial 2D redraw, the 3D repaint request and the brush circle in the 2D view.
// Each counter is the step's median; the time shown is the mean of their sum.
void BM_ToolStrokeMoveSteps(benchmark::State& state) {
  TStrokeWindow w;
  if (!w.Open(state)) return;
  const TBrushBitmap& brush = *w.Tool->GetBrush();
  const TSelectionMask* mask = w.Form->GetSelectionMask();
  TKorTerrain* terrain = w.Form->GetTerrain();
  enum { Cursor, Stamp, Mesh, Rect2d, Repaint, Circle, Steps };
  static const char* const names[Steps] = {"cursor_us", "stamp_us", "mesh_us", "rect2d_us", "repaint3d_us", "circle_us"};
  TSamples samples[Steps];
  int64_t k = 0;
  for (auto _ : state) {
    const int32_t x = (k & 1) ? w.X : w.X + MoveStep;
    int32_t cx = 0, cy = 0;
    w.CellAt(x, w.Y, cx, cy);
    const TCellRect r = brush.GetRect(cx, cy);
    TBenchClock::time_point t[Steps + 1];
    t[0] = TBenchClock::now();
    w.Form->UpdateCursorPosition(w.View->ScreenToBitmap(x, w.Y), false);
    t[1] = TBenchClock::now();
    w.Map->AddBrush(brush, mask, cx, cy);
    t[2] = TBenchClock::now();
    if (terrain) terrain->UpdateMeshRegion(r);
    t[3] = TBenchClock::now();
    w.Form->RedrawHeightMapRect(r);
    t[4] = TBenchClock::now();
    w.Form->Repaint3DView();
    t[5] = TBenchClock::now();
    w.Form->MoveViewCursor(x, w.Y);
    t[6] = TBenchClock::now();
    for (int s = 0; s < Steps; ++s) samples[s].Add(Seconds(t[s], t[s + 1]));
    state.SetIterationTime(Seconds(t[0], t[Steps]));
    state.PauseTiming();
    w.Settle();
    // Puts back the cells of the shadow copy (the map as loaded), so that the heights never
    // saturate.
    if (++k % 64 == 0) {
      TStrokeRect both;
      w.CellAt(w.X, w.Y, cx, cy);
      both.Grow(brush.GetRect(cx, cy));
      w.CellAt(w.X + MoveStep, w.Y, cx, cy);
      both.Grow(brush.GetRect(cx, cy));
      THeightMapUndo restore(w.Form.get(), both.ToCellRect(), nullptr, true);
      restore.Undo();
      w.Settle();
    }
    state.ResumeTiming();
  }
  for (int s = 0; s < Steps; ++s) state.counters[names[s]] = 1e6 * samples[s].Median();
  w.SetViewCounters(state);
}
BENCHMARK(BM_ToolStrokeMoveSteps)->Arg(ProjectCells)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(Iterations(256));

// --- the mouse release -----------------------------------------------------------------------

// Each iteration: a press and one move (untimed), then the release with the work its paints do
// (as for a move) beside a memcpy
// of the map's cells into a buffer already touched, and RedrawHeightMapBitmap alone; the stroke is
// undone afterwards (untimed), so every release finds the same map.
void BM_ToolStrokeRelease(benchmark::State& state) {
  TStrokeWindow w;
  if (!w.Open(state)) return;
  const size_t bytes = size_t(w.Map->ByteCount());
  std::vector<uint8_t> copy(bytes, 1);
  int64_t k = 0;
  TSamples ours, plain, redraw;
  for (auto _ : state) {
    state.PauseTiming();
    w.Down(w.X, w.Y);
    w.Move(w.X + MoveStep, w.Y);
    w.Settle();
    state.ResumeTiming();
    double tUp = 0, tCopy = 0;
    if (k & 1) {
      auto t0 = TBenchClock::now();
      std::memcpy(copy.data(), w.Map->Data(), bytes);
      benchmark::DoNotOptimize(copy.data());
      auto t1 = TBenchClock::now();
      w.Up(w.X + MoveStep, w.Y);
      auto t2 = TBenchClock::now();
      tCopy = Seconds(t0, t1);
      tUp = Seconds(t1, t2) + w.PaintCaused();
    } else {
      auto t0 = TBenchClock::now();
      w.Up(w.X + MoveStep, w.Y);
      auto t1 = TBenchClock::now();
      tUp = Seconds(t0, t1) + w.PaintCaused();
      auto t2 = TBenchClock::now();
      std::memcpy(copy.data(), w.Map->Data(), bytes);
      benchmark::DoNotOptimize(copy.data());
      auto t3 = TBenchClock::now();
      tCopy = Seconds(t2, t3);
    }
    auto t3 = TBenchClock::now();
    w.Form->RedrawHeightMapBitmap();
    auto t4 = TBenchClock::now();
    ours.Add(tUp);
    plain.Add(tCopy);
    redraw.Add(Seconds(t3, t4));
    state.SetIterationTime(tUp);
    state.PauseTiming();
    if (w.Form->GetUndoList().UndoCount() < 1) state.SkipWithError("the release left no undo step");
    w.Form->UndoActionExecute();
    w.Settle();
    ++k;
    state.ResumeTiming();
  }
  state.counters["release_ms"] = 1e3 * ours.Mean();
  state.counters["memcpy_ms"] = 1e3 * plain.Mean();
  state.counters["ratio"] = ours.Mean() / plain.Mean();
  state.counters["release_median_ms"] = 1e3 * ours.Median();
  state.counters["memcpy_median_ms"] = 1e3 * plain.Median();
  state.counters["ratio_median"] = ours.Median() / plain.Median();
  state.counters["RedrawHeightMapBitmap_ms"] = 1e3 * redraw.Mean();
  w.SetPaintCounters(state, 1e3, "_median_ms");
  state.counters["map_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ToolStrokeRelease)->Arg(ProjectCells)->Arg(16384)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Iterations(12));

// The steps of the release, in its order, each timed alone on the rectangle of a press and a move
// (two stamps): the undo capture, objects in the rectangle, the 3D repaint request, the undo step
// pushed, the document modified, the whole 2D redraw and the commit; then the commit's two halves
// apart (Assign of the map into another map of its size, which frees and reallocates the cells
// before copying them, and the status bar) and a memcpy of the cells into a buffer already
// touched. Each counter is the step's median; the time shown is the mean of the release's steps.
void BM_ToolStrokeReleaseSteps(benchmark::State& state) {
  TStrokeWindow w;
  if (!w.Open(state)) return;
  const TBrushBitmap& brush = *w.Tool->GetBrush();
  const TSelectionMask* mask = w.Form->GetSelectionMask();
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  w.CellAt(w.X, w.Y, ax, ay);
  w.CellAt(w.X + MoveStep, w.Y, bx, by);
  TStrokeRect stroke;
  stroke.Grow(brush.GetRect(ax, ay));
  stroke.Grow(brush.GetRect(bx, by));
  const TCellRect rect = stroke.ToCellRect();
  TTerrainHeightMap scratch;
  scratch.Assign(*w.Map);
  const size_t bytes = size_t(w.Map->ByteCount());
  std::vector<uint8_t> copy(bytes, 1);
  enum { Capture, Objects, Repaint, Push, Modified, Redraw, Commit, Reassign, Status, Memcpy, Steps };
  static const char* const names[Steps] = {"undo_capture_ms", "objects_ms",   "repaint3d_ms", "push_undo_ms",
                                           "set_modified_ms", "redraw2d_ms",  "commit_ms",    "assign_ms",
                                           "status_bar_ms",   "memcpy_ms"};
  TSamples samples[Steps];
  for (auto _ : state) {
    state.PauseTiming();
    w.Map->AddBrush(brush, mask, ax, ay);
    w.Map->AddBrush(brush, mask, bx, by);
    w.Form->UpdateTerrainRegion(rect);
    w.Settle();
    state.ResumeTiming();
    TBenchClock::time_point t[Steps + 1];
    t[0] = TBenchClock::now();
    auto* undo = new THeightMapUndo(w.Form.get(), rect, nullptr, true);
    t[1] = TBenchClock::now();
    w.Form->UpdateObjectsInRegion(rect);
    t[2] = TBenchClock::now();
    w.Form->Repaint3DView();
    t[3] = TBenchClock::now();
    w.Form->PushUndo(undo);
    t[4] = TBenchClock::now();
    w.Form->SetModified();
    t[5] = TBenchClock::now();
    w.Form->RedrawHeightMapBitmap();
    t[6] = TBenchClock::now();
    w.Form->CommitHeightMap();
    t[7] = TBenchClock::now();
    scratch.Assign(*w.Map);
    t[8] = TBenchClock::now();
    w.Form->RefreshStatusBar();
    t[9] = TBenchClock::now();
    std::memcpy(copy.data(), w.Map->Data(), bytes);
    benchmark::DoNotOptimize(copy.data());
    t[10] = TBenchClock::now();
    for (int s = 0; s < Steps; ++s) samples[s].Add(Seconds(t[s], t[s + 1]));
    state.SetIterationTime(Seconds(t[0], t[Commit + 1]));
    state.PauseTiming();
    w.Form->UndoActionExecute();
    w.Settle();
    state.ResumeTiming();
  }
  for (int s = 0; s < Steps; ++s) state.counters[names[s]] = 1e3 * samples[s].Median();
  state.counters["rect_cells"] = double(rect.Width() + 1) * (rect.Top - rect.Bottom + 1);
}
BENCHMARK(BM_ToolStrokeReleaseSteps)->Arg(ProjectCells)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Iterations(12));

}  // namespace
