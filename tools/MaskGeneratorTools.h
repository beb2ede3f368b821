#pragma once
// The tools of the mask editor: pan and zoom (0), freehand lines (1), chained straight lines (2)
// and filled closed shapes (3). The window gives them left-button presses and releases and every
// mouse move over its view, in client pixels of the view; they turn positions into heightmap
// positions with the view's scale and offset, draw their feedback on the main picture and hand
// every finished group or added line point to the window's own history as one step.
//
// While "Result View" is down the drawing tools ignore the mouse: a press made before it went
// down is not finished by its release. A freehand or closed-shape group being drawn belongs to
// the tool until its release; it goes with the tool when the tool is switched, and with the old
// press when a new press starts. A line chain's group belongs to the window's list from its first
// click on; the chain stays open for further clicks while its group is the window's last one.
#include <Qt>
#include <cstdint>
#include <memory>

#include "foundation/geometry/Vector.h"
#include "tools/TerrainTool.h"

class THMPointGroupList;
class TMaskGeneratorServices;
class TMaskPointGroup;
class TToolBarForm;

enum : TToolId { mtPan = 0, mtFreeHand = 1, mtLines = 2, mtClosedShape = 3 };

class TMaskGeneratorTool : public TTool {
public:
  TMaskGeneratorTool(TToolId id, TMaskGeneratorServices* window) : TTool(id), FWindow(window) {}
  ~TMaskGeneratorTool() override = default;

  virtual void MouseDown(int32_t x, int32_t y) = 0;
  virtual void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) = 0;
  virtual void MouseUp(int32_t x, int32_t y) = 0;
  // Draws recorded groups as if the user had drawn them (none: nothing).
  virtual void Playback(const THMPointGroupList*) {}
  // After each redo and each undo of the window's history.
  virtual void RedoDone() {}
  virtual void UndoDone() {}

  bool InStroke() const { return FMouseDown; }
  int32_t GetAnchorX() const { return FAnchorX; }
  int32_t GetAnchorY() const { return FAnchorY; }
  int32_t GetLastX() const { return FLastX; }
  int32_t GetLastY() const { return FLastY; }

protected:
  // Client pixel of the view to heightmap position (unchanged without a view).
  TVector2d ToBitmap(int32_t x, int32_t y) const;

  TMaskGeneratorServices* FWindow;
  bool FMouseDown = false;
  int32_t FAnchorX = 0;
  int32_t FAnchorY = 0;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
};

class TMaskGeneratorPanTool : public TMaskGeneratorTool {
public:
  explicit TMaskGeneratorPanTool(TMaskGeneratorServices* window) : TMaskGeneratorTool(mtPan, window) {}

  void MouseDown(int32_t x, int32_t y) override;
  // While dragging: with Shift (from the event) the view zooms about the press point by 1 % per
  // pixel moved down since the previous event (out when moving up; a factor at or below 0 is
  // refused by the view); otherwise the picture follows the mouse.
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
};

// The attributes every new group of a drawing tool takes, and the tool's option bar (made by the
// derived tool's constructor, which restores the attributes through the setters; freed first by
// this destructor, which stores them).
class TMaskGeneratorDrawingTool : public TMaskGeneratorTool {
public:
  ~TMaskGeneratorDrawingTool() override;

  static constexpr int32_t kMinLineWidth = 1;
  static constexpr int32_t kMaxLineWidth = 1000;

  // Held to 1..1000 (a group keeps its width in 16 bits).
  void SetLineWidth(int32_t width);
  void SetMode(uint8_t mode) { FMode = mode; }
  void SetAbsoluteHeight(int16_t height) { FAbsoluteHeight = height; }
  void SetHeightAdjustment(int16_t adjustment) { FHeightAdjustment = adjustment; }
  int32_t GetLineWidth() const { return FLineWidth; }
  uint8_t GetMode() const { return FMode; }
  int16_t GetAbsoluteHeight() const { return FAbsoluteHeight; }
  int16_t GetHeightAdjustment() const { return FHeightAdjustment; }

  TToolBarForm* GetOptionBar() const { return FOptionBar.get(); }

protected:
  using TMaskGeneratorTool::TMaskGeneratorTool;
  // A new group with the tool's attributes; a filled group has width 1.
  std::unique_ptr<TMaskPointGroup> NewGroup(bool filled) const;
  // Docks the bar's panel in the window.
  void AttachOptionBar(std::unique_ptr<TToolBarForm> bar);

  int32_t FLineWidth = 5;
  uint8_t FMode = 1;  // 0 absolute height, 1 copy height
  int16_t FAbsoluteHeight = 0;
  int16_t FHeightAdjustment = 0;
  std::unique_ptr<TToolBarForm> FOptionBar;
};

// The freehand and line tools: both play recordings back.
class TTMaskGeneratorLineBaseTool : public TMaskGeneratorDrawingTool {
public:
  // One step for the whole list (none: nothing): each recorded group with points becomes a line
  // group, scaled to the mask heightmap's size, holding its first point twice and then the rest.
  // A list without groups (or with empty groups only) still adds its one, empty, step.
  void Playback(const THMPointGroupList* groups) override;

protected:
  using TMaskGeneratorDrawingTool::TMaskGeneratorDrawingTool;
};

class TTMaskGeneratorFreeHandTool : public TTMaskGeneratorLineBaseTool {
public:
  explicit TTMaskGeneratorFreeHandTool(TMaskGeneratorServices* window);
  ~TTMaskGeneratorFreeHandTool() override;

  // A press starts a group holding the press position twice; every move appends its position;
  // the release hands the group to the window's history.
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;

  // The group being drawn, or none.
  const TMaskPointGroup* CurrentGroup() const { return FGroup.get(); }

private:
  std::unique_ptr<TMaskPointGroup> FGroup;
};

class TTMaskGeneratorLineTool : public TTMaskGeneratorLineBaseTool {
public:
  explicit TTMaskGeneratorLineTool(TMaskGeneratorServices* window);
  ~TTMaskGeneratorLineTool() override;

  // The first press starts a chain (one step); every release at a position other than the
  // chain's last point adds that position (one step). Between press and release a white
  // exclusive-or line joins the chain's last point to the mouse.
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  void Playback(const THMPointGroupList* groups) override;
  // The chain ends when an undo or redo leaves another group last.
  void RedoDone() override;
  void UndoDone() override;

  // The chain's group (in the window's list), or none.
  const TMaskPointGroup* CurrentGroup() const { return FGroup; }
  bool RubberLineShown() const { return FRubber; }

private:
  void EndChainUnlessLast();
  void DrawRubberLine(const TVector2d& from, const TVector2d& to);
  void EraseRubberLine();

  TMaskPointGroup* FGroup = nullptr;  // not owned
  bool FRubber = false;
  int32_t FRubberFrom[2] = {0, 0};
  int32_t FRubberTo[2] = {0, 0};
  uint64_t FRubberPicture = 0;
};

class TTMaskGeneratorFilledShapeTool : public TMaskGeneratorDrawingTool {
public:
  explicit TTMaskGeneratorFilledShapeTool(TMaskGeneratorServices* window);
  ~TTMaskGeneratorFilledShapeTool() override;

  // A press starts a closed group at the press position; moves append positions that differ from
  // the last; the release closes the group and hands it to the window's history.
  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;

  const TMaskPointGroup* CurrentGroup() const { return FGroup.get(); }

private:
  std::unique_ptr<TMaskPointGroup> FGroup;
};
