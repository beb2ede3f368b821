#pragma once
// What the mask editor's window offers its tools and their undo steps: the list of drawn groups
// (changed only through these calls, so that the picture and the result follow), its own history,
// the view the tools draw their feedback on, and the place of their option bars.
#include <cstdint>

class QWidget;
class TBitmapViewer;
class TMaskPointGroup;
class TTileHeightMap;
class TUndoOp;
struct TVector2d;

class TMaskGeneratorServices {
public:
  virtual ~TMaskGeneratorServices() = default;

  // The group joins the end of the list, which owns it from now on; it is drawn at once.
  virtual void AddPointGroup(TMaskPointGroup* group) = 0;
  // Takes the group out without deleting it (the caller owns it again).
  virtual void RemovePointGroup(TMaskPointGroup* group) = 0;
  // The point joins the end of the group, which owns it.
  virtual void AddPoint(TMaskPointGroup* group, TVector2d* point) = 0;
  // Takes the point out of the group without deleting it.
  virtual void RemovePoint(TMaskPointGroup* group, TVector2d* point) = 0;
  // The window's own history (never the editor's) takes the step, which is already applied.
  virtual void PushUndo(TUndoOp* operation) = 0;
  // The last group of the list, or none.
  virtual TMaskPointGroup* LastPointGroup() const = 0;
  // Docks an option bar's panel into the window's tool-bar area.
  virtual void AttachToolBar(QWidget* panel) = 0;

  // The view whose picture (the main picture while the result is not shown) the tools draw on.
  virtual TBitmapViewer* GetViewer() const = 0;
  // "Result View" is down: the drawing tools ignore the mouse.
  virtual bool ResultShown() const = 0;
  // The mask heightmap the result starts from (recordings are scaled to its size).
  virtual const TTileHeightMap* GetMaskHeightMap() const = 0;
  // Grows whenever the main picture is drawn afresh, which wipes what a tool drew on it.
  virtual uint64_t PictureSerial() const = 0;
};
