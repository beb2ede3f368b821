#pragma once
// The modal "Mask Editor": the source terrain drawn grey or lit, optionally tinted where it lies at
// or below ("Water") or above ("UnderWater") the water level, and the point groups drawn over it
// in yellow with the freehand, line and closed-shape tools. "Result View" shows the mask the
// groups build (rebuilt on every change while shown), "Smooth Result" filters it once. The window
// keeps its own history of ten steps, apart from the editor's, and plays the editor's recorded
// point groups back as drawn groups.
//
// The window works on copies: the caller's mask heightmap is copied (and resampled to the
// source's size when the sizes differ) and only Ok writes the built mask back into it, so a
// cancelled editor leaves the caller's map exactly as it was.
#include <cstdint>
#include <memory>

#include "ui/BasicForm.h"
#include "tools/MaskGeneratorServices.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QToolBar;
class QToolButton;
class TDibBitmap;
class TMaskGeneratorTool;
class TMaskPointGroup;
class TMaskPointGroupList;
class TNamedSavedPoints;
class TTerrainHeightMap;
class TTileHeightMap;
class TUndoList;

class TMaskGeneratorForm : public TTextureBasicForm, public TMaskGeneratorServices {
  Q_OBJECT
public:
  // The history's depth.
  static constexpr int32_t kUndoLimit = 10;

  // waterLevel in height units (compared with the source's cells); recorded: the editor's named
  // recordings offered for playback (none: no playback); mask receives the result on Ok; source is
  // the terrain drawn and copied from. Neither map is changed before Ok.
  TMaskGeneratorForm(QWidget* owner, float waterLevel, const TNamedSavedPoints* recorded, TTileHeightMap* mask,
                     const TTileHeightMap* source);
  ~TMaskGeneratorForm() override;

  // Runs the window through the dialog service; 1 after Ok.
  int ShowModal();

  // --- TMaskGeneratorServices ---
  void AddPointGroup(TMaskPointGroup* group) override;
  void RemovePointGroup(TMaskPointGroup* group) override;
  void AddPoint(TMaskPointGroup* group, TVector2d* point) override;
  void RemovePoint(TMaskPointGroup* group, TVector2d* point) override;
  void PushUndo(TUndoOp* operation) override;
  TMaskPointGroup* LastPointGroup() const override;
  void AttachToolBar(QWidget* panel) override;
  TBitmapViewer* GetViewer() const override { return Viewer; }
  bool ResultShown() const override;
  const TTileHeightMap* GetMaskHeightMap() const override { return FMask.get(); }
  uint64_t PictureSerial() const override { return FPictureSerial; }

  // 0 pan, 1 freehand, 2 lines, 3 closed shape; any other number leaves no tool.
  void SetTool(int32_t n);
  // The main picture drawn afresh (while the result is shown, the result is shown again instead).
  void RedrawMainView();
  void RefreshMainView() { RedrawMainView(); }
  // A group of two points or more: its segments in yellow at its width, its last cell yellow.
  void DrawPointGroup(const TMaskPointGroup& group);
  // The result is out of date; while shown it is built and shown again.
  void InvalidateResult();
  // The mask the groups make now, with Smooth Result as the button says.
  std::unique_ptr<TTerrainHeightMap> BuildMask();
  // Zooms about the view's centre by 1 + delta x 0.002.
  void WheelZoom(int delta);

  // Handlers.
  void PanExecute() { SetTool(0); }
  void PointToolExecute() { SetTool(1); }
  void LinesToolExecute() { SetTool(2); }
  void ClosedShapeActionExecute() { SetTool(3); }
  void ZoomInExecute();
  void ZoomOutExecute();
  void ExtentsExecute();
  void NoWaterButtonClick() { RedrawMainView(); }
  void WaterButtonClick() { RedrawMainView(); }
  void UnderWaterButtonClick() { RedrawMainView(); }
  void MainViewClick();
  void ResultViewClick();
  void SmoothResultClick();
  void LightActionExecute();
  void UndoActionExecute();
  void RedoActionExecute();
  void PlaybackButtonClick();
  void OkButtonClick();
  void BottomPanelResize();

  // What the window holds, for its callers and tests.
  const TMaskPointGroupList& PointGroupList() const { return *FGroups; }
  TUndoList& GetUndoList() { return *FUndoList; }
  TMaskGeneratorTool* CurrentTool() const { return FTool.get(); }
  int32_t CurrentToolNumber() const { return FToolNumber; }
  TDibBitmap* MainBitmap() const { return FMainBitmap.get(); }
  TDibBitmap* ResultBitmap() const { return FResultBitmap.get(); }
  bool ResultValid() const { return FResultValid; }
  float GetWaterLevel() const { return FWaterLevel; }
  bool GetLight() const { return FLight; }
  const TTileHeightMap& GetSourceHeightMap() const { return *FSource; }

  QToolBar* ToolBar1 = nullptr;
  QAction* PanAction = nullptr;
  QAction* ExtentsAction = nullptr;
  QAction* ZoomInAction = nullptr;
  QAction* ZoomOutAction = nullptr;
  QAction* LightAction = nullptr;
  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  QAction* PointToolAction = nullptr;
  QAction* LinesToolAction = nullptr;
  QAction* ClosedShapeAction = nullptr;
  QComboBox* PointGroups = nullptr;
  QToolButton* PlaybackButton = nullptr;
  QWidget* ToolBarContainer = nullptr;
  QWidget* ButtonPanel = nullptr;
  QToolButton* NoWaterButton = nullptr;
  QToolButton* WaterButton = nullptr;
  QToolButton* UnderWaterButton = nullptr;
  QToolButton* MainViewButton = nullptr;
  QToolButton* ResultViewButton = nullptr;
  QToolButton* SmoothResultButton = nullptr;
  TBitmapViewer* Viewer = nullptr;
  QWidget* BottomPanel = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildLayout();
  void DrawHeightMap(TDibBitmap& bitmap, const TTileHeightMap& map) const;
  void SetWaterButtonsEnabled(bool enabled);
  void UpdateUndoActions();

  TTileHeightMap* FCallerMask;  // not owned; written on Ok only
  std::unique_ptr<TTileHeightMap> FMask;
  std::unique_ptr<TTileHeightMap> FSource;
  const TNamedSavedPoints* FRecorded;  // not owned
  float FWaterLevel;
  std::unique_ptr<TDibBitmap> FMainBitmap;
  std::unique_ptr<TDibBitmap> FResultBitmap;
  bool FResultValid = false;
  // The main picture missed a redraw while the result was shown.
  bool FMainStale = false;
  uint64_t FPictureSerial = 0;
  std::unique_ptr<TMaskPointGroupList> FGroups;
  std::unique_ptr<TUndoList> FUndoList;
  std::unique_ptr<TMaskGeneratorTool> FTool;
  int32_t FToolNumber = -1;
  bool FLight = false;
  bool FFitted = false;
};
