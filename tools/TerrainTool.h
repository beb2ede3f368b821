#pragma once
// The tools of the heightmap editor: the base every tool derives from, and the base of the tools
// that the main window drives with the mouse of its 2D view (and, when the tool allows it, with
// the terrain point under the mouse in the 3D view).
//
// A terrain tool gets view positions: integer client pixels of the 2D view. It converts them to
// heightmap positions (cells of the live heightmap, relative to the edit window in windowed
// editing) with the view's current scale and offset, and records whole-heightmap positions while
// the user records a point list. A stroke keeps one growing rectangle of the cells it touched;
// it becomes the one undo step of the stroke.
#include <QPointer>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "foundation/geometry/Rect2d.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/CellRect.h"

class QWidget;
class TBitmapViewer;
class TEditorServices;
class THeightMapCompUndo;
class THMPointGroupList;
class TPointGroup;
class TPointGroupIterator;

// Tool identifiers, as passed to the main window's tool switch and kept in every tool.
using TToolId = int32_t;
enum : TToolId {
  tiPan = 0,
  tiOverview = 1,
  tiBuild = 2,
  tiDig = 3,
  tiLevel = 4,
  tiSmooth = 5,
  tiNoise = 6,
  tiSharpen = 7,
  tiLines = 8,
  tiRoad = 9,
  tiPaint = 10,
  tiSelectRect = 11,
  tiSelectFreehand = 12,
  tiSelectAll = 13,
  tiSelectNone = 14,
  tiInvertSelection = 15,
  tiMeshShift = 16,
  tiMeshRotate = 17,
  tiMeshScale = 18,
  tiMeshLevelUnder = 19,
  tiMeshSnapToTerrain = 20,
  tiMeshCopy = 21,
  tiMeshDelete = 22,
  tiMeshProperties = 23,
};

class TTool {
public:
  explicit TTool(TToolId id) : FToolId(id) {}
  TTool(const TTool&) = delete;
  TTool& operator=(const TTool&) = delete;
  virtual ~TTool() = default;

  // The tool switch reads it back after a one-shot tool has run.
  TToolId GetToolId() const { return FToolId; }

protected:
  TToolId FToolId;
};

// A rectangle of heightmap cells grown point by point: the cells of a stroke, or of one event of
// it. While Set is clear the numbers mean nothing.
struct TStrokeRect {
  TRect2d Rect;
  bool Set = false;

  // Unset: becomes the single point. Set: widened to take the point in.
  void Grow(float x, float y);
  // By the corners (Left, Bottom) and (Right, Top); a rectangle without cells adds nothing, so a
  // stamp or ramp that missed the map never stretches the rectangle towards the origin.
  void Grow(const TCellRect& r);
  // By the other's two corners, when it is set.
  void Grow(const TStrokeRect& other);
  void Clear() { Set = false; }
  // Each bound plus 0.5, truncated toward zero: Left = minimum x, Top = maximum y, Right =
  // maximum x, Bottom = minimum y.
  TCellRect ToCellRect() const;
};

class TTerrainTool;

// Makes the option bar of a tool, restores the tool's saved settings through its setters, docks
// the bar's panel and hands the bar over to the tool (none: the tool has no bar). The bars sit in
// a library above the tools, so the tools reach them through this hook, which the main window
// installs at start-up; until then, and in tests that install none, tools have no bar.
using TToolBarFactory = std::function<std::unique_ptr<QWidget>(TTerrainTool& tool)>;
void SetToolBarFactory(TToolBarFactory factory);
const TToolBarFactory& GetToolBarFactory();

class TTerrainTool : public TTool {
public:
  TTerrainTool(TToolId id, TEditorServices* editor);
  ~TTerrainTool() override;

  // What the main window forwards: the left and right buttons of the 2D view (the tool is not
  // told which), every move over it (pressed or not) with the keyboard modifiers of the event, and
  // the same from the 3D view converted to 2D view positions. The base records the point while
  // the user records a point list.
  virtual void MouseDown(int32_t x, int32_t y);
  virtual void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift);
  virtual void MouseUp(int32_t x, int32_t y);
  // Replays a saved point list (none: nothing) as one undo step.
  virtual void Playback(const THMPointGroupList* list);
  virtual bool UsableIn3DView() const { return true; }
  virtual bool TakesScreenCoordinates() const { return false; }
  // After every change of the document (a pushed undo step, undo, redo, a one-shot tool).
  virtual void DocumentChanged() {}
  // Ends what the mouse has begun as a release would: a stroke that changed the map becomes its
  // undo step, the document is marked modified and the shadow copy committed; a drag or an open
  // line that changed nothing yet is dropped. The main window calls it before a tool switch and
  // before it asks whether to save on closing; the destructors call it too. Nothing when idle.
  virtual void EndStroke() {}

  // A stroke, drag or line is in progress.
  bool InStroke() const { return FMouseDown; }
  int32_t GetAnchorX() const { return FAnchorX; }
  int32_t GetAnchorY() const { return FAnchorY; }
  int32_t GetLastX() const { return FLastX; }
  int32_t GetLastY() const { return FLastY; }
  const TStrokeRect& GetStrokeRect() const { return FStrokeRect; }
  // The point group being recorded for the current stroke, or none.
  const TPointGroup* GetRecordedGroup() const { return FRecordedGroup.get(); }
  TEditorServices* GetEditor() const { return FEditor; }
  // The tool's option bar; none when no bar factory is installed.
  QWidget* GetOptionBar() const { return FOptionBar.get(); }

  // The fill-in step of mouse moves: with the setting FillInbetweenPixels off, op runs once at the
  // target; on, it runs at every cell from the last position's cell to the target's cell (see
  // WalkCells). Steps whose cell lies farther than Reach() cells outside the live map are left
  // out: nothing they could do would touch the map.
  template <class Op>
  void ApplyAlongStroke(const TVector2d& target, TStrokeRect& changed, Op&& op) {
    ApplyAlongStroke(ViewToBitmap(FLastX, FLastY), target, changed, op);
  }
  // The same walk from a given heightmap position (playback walks from the previous point).
  template <class Op>
  void ApplyAlongStroke(const TVector2d& from, const TVector2d& target, TStrokeRect& changed, Op&& op) {
    if (!FillInbetweenPixels()) {
      op(target, changed);
      return;
    }
    TRect2d band = ReachBand();
    WalkCells(from, target, [&](const TVector2d& p) {
      if (p.x >= band.MinX && p.x <= band.MaxX && p.y >= band.MinY && p.y <= band.MaxY) op(p, changed);
    });
  }

  // The cell walk between the cells of two heightmap positions (each coordinate truncated toward
  // zero). The axis of the larger difference leads (y when both are equal); the walk runs towards
  // the leading coordinate's increase, so it covers the n cells after the lower end up to and
  // including the higher end, whichever way the segment points. Before each of the n steps the
  // leading coordinate grows by 1 and the other by the slope; step gets the point with that
  // coordinate fractional. Equal cells walk nothing.
  template <class Step>
  static void WalkCells(const TVector2d& from, const TVector2d& to, Step&& step) {
    int32_t sx = CellOf(from.x), sy = CellOf(from.y);
    int32_t ex = CellOf(to.x), ey = CellOf(to.y);
    int32_t dx = ex - sx, dy = ey - sy;
    const bool xMajor = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy);
    int32_t major = xMajor ? dx : dy;
    if (major < 0) {
      std::swap(sx, ex);
      std::swap(sy, ey);
      dx = -dx;
      dy = -dy;
      major = -major;
    }
    if (major == 0) return;
    const float slope = float(xMajor ? dy : dx) / float(major);
    float minor = float(xMajor ? sy : sx);
    int32_t lead = xMajor ? sx : sy;
    for (int32_t k = 0; k < major; ++k) {
      ++lead;
      minor += slope;
      step(xMajor ? TVector2d(float(lead), minor) : TVector2d(minor, float(lead)));
    }
  }
  // A coordinate truncated toward zero; far-off values are held to +-4194304 cells first, so a
  // damaged recording can neither overflow the conversion nor make a walk loop for ages.
  static int32_t CellOf(float v);

protected:
  // The 2D view, while it exists (none before the window made it and after it is gone).
  TBitmapViewer* View();
  // Client pixel of the 2D view to heightmap position, at the view's current scale and offset
  // (unchanged without a view).
  TVector2d ViewToBitmap(int32_t x, int32_t y);
  // Heightmap position to client pixel of the 2D view.
  void BitmapToView(const TVector2d& p, int32_t& x, int32_t& y);
  bool FillInbetweenPixels();
  // How far outside the map a stamp still reaches, in cells.
  virtual int32_t Reach() const { return 1 << 23; }
  TRect2d ReachBand();

  // The recording steps of the base mouse operations, for the tools whose own protocol records at
  // other moments: a new group (replacing any left over) with the down point, and a point
  // appended to the group in progress.
  void RecordDown(int32_t x, int32_t y);
  void RecordPoint(int32_t x, int32_t y);
  // The group, for the undo step of the stroke: none when the user stopped recording during the
  // stroke, since a group may only join a recording that is under way.
  std::unique_ptr<TPointGroup> TakeRecordedGroup();

  // The frame of every playback: the list's points scaled to the current layer's heightmap and
  // moved into the live map; per group with points, group(iterator, point count, composite) does
  // the tool's work and closes its undo steps with CloseStrokeInto. At the end the composite is
  // pushed and the views updated over the total rectangle, or it is dropped when nothing changed.
  using TPlaybackGroup = std::function<void(TPointGroupIterator& points, int32_t count, THeightMapCompUndo& composite)>;
  void PlaybackFrame(const THMPointGroupList* list, const TPlaybackGroup& group);
  // The stroke rectangle, when set, grows the playback's total and becomes one undo step (no
  // group, no refresh of its own) of the composite; the stroke rectangle is cleared.
  void CloseStrokeInto(THeightMapCompUndo& composite);

  // The place of a tool's option bar: the bar restores the tool's saved settings through the
  // tool's setters when the tool's constructor creates it, is docked with ShowToolOptionBar, and
  // stores the settings when the tool's destructor frees it (first, while every field is valid).
  std::unique_ptr<QWidget> FOptionBar;
  // Fills FOptionBar through the installed factory. A tool calls it at the end of its own
  // constructor, once every field the bar sets holds its default.
  void CreateOptionBar();

  TEditorServices* FEditor;
  bool FMouseDown = false;
  int32_t FAnchorX = 0;
  int32_t FAnchorY = 0;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
  TStrokeRect FStrokeRect;
  std::unique_ptr<TPointGroup> FRecordedGroup;

private:
  QPointer<TBitmapViewer> FView;
  bool FViewSeen = false;
  // The total rectangle of the playback under way.
  TStrokeRect FPlayTotal;
};
