#pragma once
// The program's main window and the owner of the one open document: the live heightmap and its
// shadow copy, the heightmap layers, the textures, the world of objects, the selection, the saved
// point groups and the undo history, with the 3D view, the 2D view and the overview around them.
//
// The class is large, so its members live in one file per command group:
//   HeightMapEditorForm.cpp  construction, set-up, tear-down and the window's small handlers
//   DocumentOperations.cpp   undo, commit, save state, region and texture updates
//   ProjectCommands.cpp      save, load, the save question, dropped files, texture export
//   ViewCommands.cpp         redraws, render modes, viewpoints, status texts, coordinates
//   InputRouting.cpp         mouse, wheel and keys of the three views, the tool switch
//   EditorSettings.cpp       settings store values, camera presets
//   HeightMapCommands.cpp    whole-map, selection and layer services, Import, Resize
//   PointGroupCommands.cpp   point-group bar, erosion
//   WindowedEditing.cpp      the edit window on the overview
//   ObjectCommands.cpp       object files and object services
//   PluginHost.cpp           the plug-in modules and their runs
//   MeshExportCommand.cpp    Export Mesh
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/CameraTools.h"
#include "foundation/CheckedSize.h"
#include "foundation/GuardedDataFile.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/CellRect.h"
#include "ui/BasicForm.h"
#include "viewers/HeightMapPicture.h"
#include "project/MRUList.h"
#include "services/EditorServices.h"
#include "texture/PaintGround.h"

class QAction;
class QComboBox;
class QTimer;
class QToolButton;
class THeightMapLayer;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class TStatusTextPanel;
class QToolBar;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;
class TBitmap32;
class TBitmapViewer;
class TOverviewTool;
class TTerrainTool;
class TTerrainBuildTool;
class TCameraTool;
class TCompUndoOp;
class TDibBitmap;
class TDragFromShell;
class THeightMapEditorSettings;
class TKorTerrain;
class TLongCommand;
class TProgress;
class TKorvalenWorld;
class TNamedSavedPoints;
class TSelectionMask;
class TTerrainHeightMap;
class TUndoList;
class TUserDataTemplateList;
class TWorldCanvasComponent;
class TWorldRenderer;
class TXPMainMenu;

// Dialog result codes of the save question.
enum TSaveAnswer { saYes = 6, saNo = 7, saCancel = 2 };

class THeightMapEditorForm : public TTextureBasicForm, public TEditorServices, public TCameraToolHost {
  Q_OBJECT
public:
  // arguments: the command line without the program's name; each naming an existing project or
  // object file is opened once the window is set up.
  explicit THeightMapEditorForm(const std::vector<std::string>& arguments = {}, QWidget* owner = nullptr);
  ~THeightMapEditorForm() override;

  // --- TEditorServices ---
  TTerrainHeightMap* GetHeightMap() override { return FHeightMap.get(); }
  TTerrainHeightMap* GetShadowHeightMap() override { return FShadowHeightMap.get(); }
  TSelectionMask* GetSelectionMask() override { return FSelection.get(); }
  TKorvalenWorld* GetWorld() override { return FWorld.get(); }
  TKorTerrain* GetTerrain() override { return FTerrain; }
  THeightMapEditorSettings& GetProjectSettings() override { return *FRecord; }
  TBitmap32* GetWorkingTexture() override { return FWorkingTexture.get(); }
  TBitmap32* GetDisplayedTexture() override { return FDisplayedTexture.get(); }
  TBitmap32* GetProjectTexture() override { return FProjectTexture.get(); }
  TBitmap32* GetPaintDisplay() override;
  TNamedSavedPoints* GetSavedPoints() override { return FSavedPoints.get(); }
  TUndoList& GetUndoList() override { return *FUndoList; }
  int32_t GetEditedLayerIndex() const override { return FEditedLayerIndex; }

  void PushUndo(TUndoOp* op) override;
  void AddToCompositeUndo(TUndoOp* op) override;
  void CommitHeightMap() override;
  void CommitHeightMapRect(const TCellRect& r) override;
  void RefreshStatusBar() override;
  void ShowStatusHint(const std::string& text) override;
  void SetModified() override;
  void UpdateTitle() override;
  void UpdateTerrainRegion(const TCellRect& r) override;
  void UpdateTextureRegion(const TAreaRect& r) override;
  void RefreshTextureRect(const TAreaRect& r) override;
  void UpdateObjectsInRegion(const TCellRect& r) override;
  void UpdateSampleSteps() override;
  void RegisterConvertEdit(TConvertEdit* e) override;
  void UnregisterConvertEdit(TConvertEdit* e) override;
  void RefreshConvertEdits() override;
  double GetCellSizeFactor() const override;
  double GetHeightScaleFactor() const override;
  void OfferTexturedMode() override;

  void SetToolMode(int32_t id) override;
  TVector2d ViewToHeightMap(const float p[2]) override;
  TVector2d ScreenToHeightMap(int32_t x, int32_t y) override;
  TVector3d ScreenToWorld(int32_t x, int32_t y) override;

  std::unique_ptr<TTerrainHeightMap> ReplaceHeightMap(std::unique_ptr<TTerrainHeightMap> map,
                                                      std::unique_ptr<TSelectionMask> mask,
                                                      std::unique_ptr<TSelectionMask>& oldMask) override;
  void ExchangeSelectionMask(int32_t oldWidth, int32_t oldHeight, std::unique_ptr<TSelectionMask>& oldMask,
                             std::unique_ptr<TSelectionMask> mask) override;
  std::unique_ptr<TSelectionMask> SetSelectionMask(std::unique_ptr<TSelectionMask> mask) override;
  THeightMapLayer* GetCurrentHeightMapLayer() override;
  void AddHeightMapLayer(THeightMapLayer* layer) override;
  void RemoveHeightMapLayer(THeightMapLayer* layer) override;
  void SetHeightMapLayerMap(THeightMapLayer* layer, const TTileHeightMap& map) override;
  void HeightMapLayerRenamed() override;
  void HeightMapLayerNamesChanged(const std::vector<TNameChange>& changes) override;
  void MakeHeightMapLayerCurrent(THeightMapLayer* layer, std::unique_ptr<TSelectionMask> mask,
                                 std::unique_ptr<TSelectionMask>& oldMask) override;
  void SetEditWindow(const TAreaRect& rect, bool windowed, std::unique_ptr<TSelectionMask>& oldMask,
                     std::unique_ptr<TSelectionMask> mask) override;
  bool IsWindowed() const override { return FWindowed; }
  TAreaRect GetEditWindowRect() const override { return FEditWindowRect; }
  TVector2d GetEditWindowOffset() const override;
  void ShowWindowRectInOverview(const TAreaRect& rect) override;
  void ApplyTerrainScales() override;
  void RefreshAfterHeightMapChange() override;
  bool IsRecordingPoints() const override;
  THMPointGroupList* GetRecordingPoints() override;
  uint64_t GetRecordingSerial() const override;
  THeightMapViewer* GetHeightMapViewer() override;
  THeightMapOverview* GetOverview() override;

  void RedrawHeightMapBitmap() override;
  void RedrawHeightMapRect(const TCellRect& r) override;
  void RedrawOverview() override;
  void RefreshTerrainTexture() override;
  void Repaint3DView() override;
  void SetBrushWidth(float width) override;
  float GetBrushWidth() const override { return FBrushWidth; }
  void UpdateCursorPosition(const TVector2d& point, bool repaint) override;
  void MoveViewCursor(int32_t x, int32_t y) override;
  TVector3d SceneToTerrainCoords(const TVector3d& p) const override;
  TVector3d TerrainToSceneCoords(const TVector3d& p) const override;
  TVector3d RemoveSceneOffset(const TVector3d& p) const override;
  float SceneToTerrainScale(float v) const override;
  float TerrainToSceneScale(float v) const override;
  void UpdateSelection3d() override;
  void UpdateSizeStatus() override;
  void ShowToolOptionBar(QWidget* panel) override;
  void UpdateViewActions() override;
  void EnableCommands() override;

  // --- TCameraToolHost ---
  TCamera& GetToolCamera() override;
  TTerrainBase* GetToolTerrain() override;
  void ConstrainCameraHeight(TVector3d& position) override;
  void ShowCameraIn2DView(const TVector3d& position, const TVector3d& viewDirection) override;
  // The mark placed where the world's camera stands now.
  void FollowCameraIn2DView();
  float RotateSensitivity() const override;
  float PanSensitivity() const override;
  float ZoomSensitivity() const override;
  bool MouseInvert() const override;

  // --- Project commands ---
  // Writes the project to the file; a failure leaves the old file whole and is said unless the
  // caller says it (a save dialog that asks again).
  bool SaveProject(const std::string& fileName, bool sayFailure = true);
  bool LoadProject(const std::string& fileName);
  bool SaveProjectAs(bool force);
  // Resets the document to a flat map of the chosen size and scales (the "New File" dialog when
  // shown, else the current size and scales).
  void NewProject(bool showDialog);
  int QuerySaveChanges();
  bool LoadObjectFile(const std::string& fileName);
  void DragFromShell1ShellDragDrop(const std::string& fileName);
  void OpenActionExecute();
  void SaveActionExecute();
  void SaveTextureActionExecute();
  void ImportActionExecute();
  void ErosionActionExecute();
  void ErodeLayer(THeightMapLayer* layer);
  // Point groups.
  void RecordButtonClick();
  void StopRecordingButtonClick();
  void PlaybackButtonClick();
  void EditPointGroupsClick();
  // A point group was added, renamed or deleted: the project is changed.
  void PointGroupsChanged();
  void FillPointGroupList(int32_t index);
  void ResizeActionExecute();
  void UndoActionExecute();
  void RedoActionExecute();

  // --- Set-up and view services of the window itself ---
  void PlaceMainLight();
  void SetCameraTool(int kind);
  void SetCameraView(const TVector3d& position, const TVector3d& direction);
  // A camera preset: the camera at the position, looking at the middle of the map; a map narrower
  // than the preset's height, or one the place does not see, is framed whole from the same side
  // (or with the yaw given).
  void LookAtMapFrom(const TVector3d& position, std::optional<float> framingYaw = std::nullopt);
  // Moves the camera's far plane out to the terrain's farthest corner when it falls short.
  void KeepTerrainInView();
  // After the map shown in 3D changed its shape or scale (a load, New, Resize, an import, a layer
  // switch, entering, moving or leaving windowed editing, a viewpoint recalled): Reset View when the
  // camera stands under the ground or inside a hill, or the drawn ground fills less than its share
  // of the view (kGroundShareSeen); the 2D mark follows either way.
  void AimCameraAtMap();
  // The height in the scene of the terrain under a point, or of the water over it when shown; taken
  // a hair inside the map at its edges.
  float GroundUnder(const TVector3d& point) const;
  void UpdateViewAction(QAction* action, int index);
  static int32_t GetTextureSize(int32_t index);
  // The long command running now (its progress window is up), or none. Begin holds the map
  // views at their last picture; End lets them show the result at once.
  TLongCommand* RunningCommand() const { return FLongCommand; }
  void BeginLongCommand(TLongCommand* command);
  void EndLongCommand(TLongCommand* command);
  // Maps of more cells than this make whole-map exchanges long commands of their own (undo and
  // redo of a resize or an import, for instance).
  static constexpr int64_t kLongWorkCells = int64_t(2048) * 2048;
  // A project file this large takes about as long to read as such a map's whole-map work.
  static constexpr int64_t kLongWorkFileBytes = int64_t(4) << 20;

  // --- What the window shows, for its callers and tests ---
  QAction* Action(const char* name) const;
  QMenu* Menu(const char* path) const;
  const std::string& ProjectFileName() const { return FProjectFileName; }
  const std::string& ObjectFileName() const { return FObjectFileName; }
  bool TerrainSaved() const { return FTerrainSaved; }
  bool ObjectsSaved() const { return FObjectsSaved; }
  // The changed mark: what is shown differs from what was last saved. The status bar shows it and
  // New, Open and Close ask before discarding exactly while it is on.
  bool ProjectChanged() const { return !FTerrainSaved || !FObjectsSaved; }
  void SetObjectsSaved(bool saved) override;
  bool GetObjectsSaved() const override { return FObjectsSaved; }
  const TMRUList& RecentProjects() const { return FRecentProjects; }
  const TMRUList& RecentObjectFiles() const { return FRecentObjects; }
  const std::string& OnlineSupportAddress() const { return FOnlineSupport; }
  QString StatusText(int panel) const;
  TWorldCanvasComponent* Canvas3d() const { return FCanvas3d; }
  TTerrainTool* CurrentTool() const { return FTool.get(); }
  int32_t CurrentToolId() const { return FToolId; }
  TCameraTool* CameraTool() const { return FCameraTool.get(); }
  TWorldRenderer* Renderer() const { return FRenderer.get(); }
  THeightMapViewer* HeightMapView() const { return FHeightMapView; }
  THeightMapOverview* Overview() const { return FOverview; }
  // The 2D view's picture, with every change left to the next paint made.
  TDibBitmap* HeightMapBitmap() {
    FlushPending2d();
    return FHeightMapBitmap.get();
  }
  // Makes now what the strokes' moves left to the views' next paint: the 2D picture's cells, the
  // 3D mesh's region and the position text.
  void BringViewsUpToDate();
  TBitmap32* ProjectTexture() const { return FProjectTexture.get(); }
  TUserDataTemplateList& UserDataTemplates() { return *FUserDataTemplates; }
  int32_t FramesPainted() const { return FFramesPainted; }
  bool MultiTexture() const { return FMultiTexture; }

  // Mesh export
  // File > Export > "Export Mesh...": the mesh export dialog on the live heightmap and working
  // texture, with the tile counts, base name and folder kept in this window's settings.
  void ExportMeshActionExecute();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True when the key goes to a widget of another active dialog and is one of this window's
  // shortcuts: the dialog gets it, this window does not.
  bool IsKeyOfActiveDialog(QObject* watched, const class QKeyEvent* key) const;
  // True for an arrow key on its way to a control of this window while the mouse stands over the
  // 2D or the 3D view: the view steers by it, not the control.
  bool IsViewKeyUnderMouse(QObject* watched, const class QKeyEvent* key) const;
  // True for a key that is one of this window's shortcuts on its way to a field of this window
  // that nobody is typing into: the shortcut acts, the field does not take the key.
  bool IsShortcutPastIdleField(QObject* watched, const class QKeyEvent* key) const;
  // Follows which field a person types into (see FTypedField).
  void TrackTypedField(QObject* watched, QEvent* event);
  // The person has turned from the field they typed into to the map or a command: from now on the
  // window's shortcuts act from it, while what they type still lands in a field.
  void EndTyping();
  // A command chosen: typing ends and a field of this window holding the keys gives them back.
  void TurnFromField();
  // Whether a screen point stands over the 2D view, the 3D view or the overview.
  bool IsOverMap(const QPoint& global) const;
  // Follows where the pointer stands as the window system reports it (see FPointerSeen).
  void TrackPointer(QObject* watched, const QEvent* event);
  // The pointer's screen position when the key or command being handled was given.
  QPoint PointerAtEvent() const;
  void ReturnKeyboardAfterWindowCloses(QObject* watched, QEvent* event);
  // A dialog base would close on Escape; the main window does not.
  void reject() override {}

private:
  // Construction and set-up.
  void BuildLayout();
  void BuildActions();
  void BuildPointGroupBar();
  void BuildOverviewBar();
  // Windowed editing.
  void WindowModeClick();
  void WindowSizeChange();
  void SnapClick();
  void UpdateWindowSizeBox();
  void UpdateOverviewPanel();
  // The right-hand column's width and the bottom panel's height, exactly, against the splitters'
  // own sizes.
  void ApplyPanelSizes(int rightWidth, int bottomHeight);
  void ApplyEditWindow(TProgress* progress = nullptr);
  // The live map's and the terrain's world extents for the window state in force (the tile, or
  // the window's share of it); the tile size and height scale come from the project.
  void ApplyLiveExtents();
  // Windowed editing is on and its window lies inside the current layer.
  bool WindowInForce();
  // In windowed editing, moves the window (one undo step) so that it holds the layer's cell,
  // centred on it as far as the layer allows; true when the window holds it afterwards.
  bool MoveEditWindowToCell(float cellX, float cellY);
  void LeaveWindowDisplay();
  void InitialiseEditor();
  void InitialiseWorld();
  void ReadEditorSettings();
  void ApplyEditorSettings();
  void ApplyRendererSettings();
  void WriteEditorSettings();
  void ResetViewActionExecute();
  void CompassPresetExecute(int side);
  void AboveActionExecute();
  void ShowObjectTextActionExecute();
  void CompassActionExecute();
  void OpenCommandLineFiles(const std::vector<std::string>& arguments);
  void ReadLinksFile();
  void LoadRepositoryFiles();
  void SaveRepositoryFiles();
  void ShowSplashText(const char* text, int pauseMs);

  // Window handlers.
  bool FormCloseQuery();
  void Edit1Click();
  void StatusBar1DrawPanel();
  void HelpContentsActionExecute();
  void HelpAboutActionExecute();
  void ExitActionExecute();

  // Views.
  void SetRenderMode(QAction* action, uint8_t drawMode, uint8_t shadingMode);
  void SetViewActionExecute(int index);
  void ViewActionExecute(int index);
  void ZoomView(double factor);
  void ExtentsActionExecute();
  void SettingsActionExecute();
  void UpdateUndoActions();
  void LightActionExecute();

  // The save state and the history (DocumentOperations.cpp).
  // Records the history's place as the saved one while nothing has changed since the last save.
  void NoteSavePoint();
  // A change is marked: one no step records leaves the saved document out of the history's reach.
  void NoteChange();
  // Marks a change that the command's undo step (if any) does not wholly record.
  void SetModifiedPastItsStep();
  // A change marked while an input was handled and recorded by no step pushed for that input makes
  // the saved document unreachable: once the input is over, or before the history is walked.
  void SettleUnrecordedChange(bool inputEnded);
  // One step of undo or redo, with the save state it leads to.
  void StepThroughHistory(void (TUndoList::*step)());

  // Project.
  void SwapInLoadedProject(std::unique_ptr<THeightMapEditorSettings> record, std::unique_ptr<TTerrainHeightMap> map,
                           std::unique_ptr<TBitmap32> texture, std::unique_ptr<TNamedSavedPoints> points,
                           TProgress* progress = nullptr);
  void RebuildMRUMenus();
  void StopRecordingPoints();
  // Ends a running recording made on a map of another size than width x height, keeping what it
  // holds; one of that size runs on.
  void EndRecordingForSize(int32_t width, int32_t height);
  // The point-group buttons as they stand with no recording running.
  void ShowRecordingStopped();
  void StoreLiveHeightMap(TProgress* progress = nullptr);
  // The same when `layer` is the current layer, which alone may hold strokes not yet stored.
  void StoreLiveHeightMapOf(const THeightMapLayer* layer);
  // The whole 2D picture drawn anew, in bands stepping the progress when one is given.
  void RedrawHeightMapBitmap(TProgress* progress);
  void ReplaceSelectionMask(std::unique_ptr<TSelectionMask> mask);
  void UpdateAllObjects();

  // Input of the 3D view.
  void Canvas3dMouseDown(QMouseEvent& e);
  void Canvas3dMouseUp(QMouseEvent& e);
  void RestoreFocusBeforeDrag();
  void Canvas3dMouseMove(QMouseEvent& e);
  void Canvas3dMouseWheel(Qt::KeyboardModifiers shift, int delta);
  void MoveCameraAlongView(float d);
  void HeightMapViewMouseDown(Qt::MouseButton button, int x, int y);
  void HeightMapViewMouseUp(Qt::MouseButton button, int x, int y);
  void HeightMapViewMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void OverviewMouseDown(Qt::MouseButton button, int x, int y);
  void OverviewMouseUp(Qt::MouseButton button, int x, int y);
  void OverviewMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void ToolMouseDown3d(Qt::KeyboardModifiers shift, int x, int y);
  void ToolMouseUp3d(Qt::KeyboardModifiers shift, int x, int y);
  void ToolMouseMove3d(Qt::KeyboardModifiers shift, int x, int y);
  // The heightmap cell under a 3D view pixel; false when the ray meets neither the terrain nor
  // the ground plane.
  bool PickHeightMap(int32_t x, int32_t y, TVector2d& cell);
  std::unique_ptr<TTerrainTool> CreateTool(int32_t id);
  // Whether the tool switch can make the tool of that identifier.
  static bool HasTool(int32_t id) { return id == 0 || (id >= 2 && id <= 23); }
  void HeightMapViewMouseWheel(int delta);
  void HandleHeightMapViewKey(int& key);
  void HandleCameraKey(int& key, Qt::KeyboardModifiers shift);
  void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
  // The new tool's overlay in the 2D view starts where the mouse stands.
  void PlaceViewCursorAtMouse();
  void OnContextReady();
  void OnContextLost();

  // The document.
  std::unique_ptr<TUndoList> FUndoList;
  std::unique_ptr<TUserDataTemplateList> FUserDataTemplates;
  // "userDataTemplates.kdt" of the repository folder, under the rule of the data files.
  TGuardedDataFile FUserDataTemplatesFile;
  std::unique_ptr<TNamedSavedPoints> FSavedPoints;
  std::unique_ptr<THeightMapEditorSettings> FRecord;
  std::unique_ptr<TTerrainHeightMap> FHeightMap;
  std::unique_ptr<TTerrainHeightMap> FShadowHeightMap;
  std::unique_ptr<TBitmap32> FWorkingTexture;
  std::unique_ptr<TBitmap32> FDisplayedTexture;
  std::unique_ptr<TBitmap32> FProjectTexture;
  std::unique_ptr<TBitmap32> FPaintDisplay;
  std::unique_ptr<TSelectionMask> FSelection;
  std::unique_ptr<TKorvalenWorld> FWorld;
  TKorTerrain* FTerrain = nullptr;  // the world's
  std::unique_ptr<TCompUndoOp> FOpenComposite;
  int32_t FEditedLayerIndex = 0;
  bool FWindowed = false;
  TAreaRect FEditWindowRect;
  int32_t FWindowSize = 128;
  bool FTerrainSaved = true;
  bool FObjectsSaved = true;
  // Undo and redo replay a step: the changes it marks are the history's, not new ones.
  bool FReplayingStep = false;
  // The person's inputs the window has seen (a press with the moves and release after it, a key,
  // a shortcut, a wheel notch, a drop); the one for which the newest step was pushed, whose marked
  // changes are that step's; and the one during which a change was marked that no step has recorded
  // yet (settled as unrecorded once that input is over).
  uint64_t FInputsSeen = 0;
  uint64_t FStepInput = ~uint64_t(0);
  std::optional<uint64_t> FUnrecordedInput;
  std::string FProjectFileName;
  std::string FObjectFileName;
  TMRUList FRecentProjects{5};
  TMRUList FRecentObjects{5};
  std::vector<TConvertEdit*> FConvertEdits;  // not owned

  // Views and tools.
  std::unique_ptr<TDibBitmap> FHeightMapBitmap;
  std::unique_ptr<TDibBitmap> FOverviewBitmap;
  THeightMapViewer* FHeightMapView = nullptr;  // owned by its panel
  THeightMapOverview* FOverview = nullptr;
  TWorldCanvasComponent* FCanvas3d = nullptr;
  std::unique_ptr<TWorldRenderer> FRenderer;
  std::unique_ptr<TTerrainTool> FTool;
  std::unique_ptr<TCameraTool> FCameraTool;
  std::unique_ptr<TOverviewTool> FOverviewTool;
  int32_t FToolId = 0;
  // The button that began the tool's stroke in a view; the other button is ignored until its
  // release.
  Qt::MouseButton FStrokeButton = Qt::NoButton;
  float FBrushWidth = 0;
  bool FLight = true;
  bool FMultiTexture = false;
  int32_t FFramesPainted = 0;
  // The control that had the keyboard when a camera drag in the 3D view began: it gets it back at
  // the release.
  QPointer<QWidget> FFocusBeforeDrag;
  // The field a person is typing into: its editing keys (Ctrl+Z, Home) stay its own until the person
  // turns to the map or a command (EndTyping), after which the window's shortcuts win again.
  QPointer<QWidget> FTypedField;
  // Where the pointer stood at the last mouse event handled, in step with the keys: on a busy
  // machine the pointer may have moved on long before a key is handled, and the key belongs where
  // it was pressed. None before the first mouse event and once the pointer has left the window.
  std::optional<QPoint> FPointerSeen;
  TLongCommand* FLongCommand = nullptr;
  TVector2d FLastWheelCentre{0, 0};

  // What a stroke's mouse moves leave to the views' next paint, so that a move costs in step with
  // its brush alone and the moves between two frames share one update: the cells the 2D picture
  // owes (drawn where the 2D view shows them at its paint, whole when the picture is needed
  // whole), the cells changed since the 3D mesh was last brought up to date (their union), and
  // the position text of the status bar.
  struct TPendingCells {
    bool Set = false;
    TCellRect Rect;
    void Add(const TCellRect& r);
  };
  THeightMapPicture FPicture2d;
  TPendingCells FPending3d;
  double FPositionX = 0, FPositionHeight = 0, FPositionZ = 0;
  // During the routing of a 2D view's mouse move, the point its cursor was placed at: the tool
  // places it again at the same point (its own call serves the 3D view's route), which then only
  // asks for the 3D repaint it wants.
  std::optional<TVector2d> FCursorPlacedAt;
  // The whole 2D picture brought up to date, or only what the 2D view shows of it.
  void FlushPending2d();
  void FlushShown2d();
  // False (with the picture drawn anew) when the 2D picture no longer has the map's size.
  bool PictureFitsMap();
  void FlushPending3d();
  // Compiles what the 3D view's next frame would compile of the terrain's mesh, stepping the
  // progress as it goes, so that frame only draws.
  void CompileTerrainMesh(TProgress* progress);
  // The cursor position as the status bar shows it.
  QString PositionText() const;
  // The shading or the grey levels of the rectangle's cells into the 2D picture.
  void RenderHeightMapRect(const TCellRect& r);

  // Widgets.
  TXPMainMenu* MainMenu1 = nullptr;
  QWidget* TopPanel = nullptr;
  QWidget* ToolBarContainer = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel3d = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel2d = nullptr;
  QWidget* BottomPanel = nullptr;
  QWidget* OverviewPanel = nullptr;
  QWidget* TreePanel = nullptr;
  QWidget* HeightMapTreeView = nullptr;
  QSplitter* Splitter1 = nullptr;
  QComboBox* PointGroups = nullptr;
  QWidget* Panel3 = nullptr;
  QToolButton* WindowMode = nullptr;
  QComboBox* WindowSize = nullptr;
  QToolButton* Snap = nullptr;
  QToolButton* RecordButton = nullptr;
  QToolButton* StopRecordingButton = nullptr;
  QToolButton* PlaybackButton = nullptr;
  QToolButton* EditPointGroups = nullptr;
  QSplitter* BottomSplitter = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  // Panels 1 and 3 (2 is the save picture, 0 the position panel).
  QLabel* StatusPanels[4] = {};
  // The current tool's hint, shown in panel 3 whenever no command's hint is under the pointer.
  QString FToolHint;
  TStatusTextPanel* FPositionPanel = nullptr;
  QLabel* SaveImage = nullptr;
  TDragFromShell* DragFromShell1 = nullptr;
  std::vector<QAction*> FActions;
  std::set<std::string> FBuiltActions;  // commands whose handlers exist
  QAction* FRenderModeAction = nullptr;
  std::vector<std::pair<std::string, QMenu*>> FMenus;
  QMenu* FRecentProjectsMenu = nullptr;
  // The separator after the recent projects, before Exit (MRULastItem).
  QAction* FRecentProjectsEnd = nullptr;
  QMenu* FRecentObjectsMenu = nullptr;
  std::vector<QAction*> FRecentProjectItems;
  std::vector<QAction*> FRecentObjectItems;

  std::string FOnlineSupport;
  std::string FLastImportFile;  // the raw importer's last file, offered again next time

  // Settings store: whether the window's key opened at set-up, and what was read of the window's
  // own layout and switches, applied once the views exist.
  bool FSettingsKeyOpened = false;
  int FStoredSplitters[3] = {0, 0, 0};
  // The overview panel's height while it is shown, kept while it is collapsed to its caption bar.
  int FOverviewKeptHeight = 160;
  bool FOverviewShown = false;
  std::map<std::string, bool> FStoredSwitches;
  std::string FSeamlessDirectory;
  int FSeamlessFilterIndex = 1;

  // Plug-in host (the entry and table types are the host library's, named here where they are used)
public:
  // The folder the modules are loaded from at set-up; empty (the default) means the program's
  // folder + "/Plugins". Tests point it elsewhere before making the window.
  static void SetPluginFolder(const std::string& folder);
  // Loads the modules, lists their entries and adds them to the menus (once, at set-up).
  void LoadPluginModules();
  // Names the modules that were not loaded and why, in one message (once; nothing when all
  // loaded), once the window shows and is active, so the message stands in front of the editor.
  void ReportRefusedPlugins();
  // Rebuilds the plug-in items of File > Import, File > Export and Plugins.
  void BuildPluginMenus();
  // Runs one entry as one undo step, refreshing every view afterwards.
  void RunPluginEntry(const class TPlugin& plugin);
  // Tools > "Plugins...": the plug-in window, and the entry it chose run.
  void PluginsActionExecute();
  const class TPluginList& PluginEntries() const;
  struct TPluginHostTable* PluginHostTable() const;
  // Whether a module's run is under way (its dialogs let events through): the window stays open.
  bool PluginRunOpen() const;

private:
  class TPluginHostState;
  void RemovePluginMenuItems();
  // Shared, not unique, so that the window's own files need not see the state's definition.
  std::shared_ptr<TPluginHostState> FPluginHost;

  // Object commands
public:
  // File > Objects > "Import Objects...": an object file chosen in the open dialog is merged into
  // the world (LoadObjectFile).
  void LoadObjectsActionExecute();
  // File > Objects > "Export Objects..." (ExportObjects); the save-as form does the same.
  void SaveObjectsActionExecute();
  void SaveObjectsAsActionExecute();
  // File > Objects > "Clear Objects": every insert and every mesh object leaves the world as one
  // undo step, users before what they use.
  void ClearObjectsActionExecute();
  // Tools > "User Data Templates...": the template dialog on the program's template list.
  void UserDataActionExecute();
  // Export Objects and Clear Objects are offered exactly while the world holds a mesh object.
  void UpdateObjectActions();
  // Writes the world's objects to the file (the old file stays whole when a write fails, which the
  // caller says); the file becomes the object file and heads the recent object files.
  bool SaveObjectFile(const std::string& fileName);
  // The save dialog, then SaveObjectFile, the dialog back after a refused name or a failed write;
  // false when cancelled.
  bool ExportObjects();

  // Services of the world of objects. Each change is one undo step and leaves the objects unsaved.
  void AddMarker(class TKorMarker* marker);
  // False, recording nothing, when the world refuses (the object is still in use).
  bool RemoveMesh(class TWorldObject* mesh);
  void RemoveInsert(class TInsert* insert);
  // Goto insert: frames the insert with the ground around it in view; in windowed editing the
  // window moves to an insert outside it first. One off the map is refused with a message.
  void LookAtInsert(class TInsert* insert);
  // Flag changes that are not undo steps.
  void ToggleInsertSelected(class TKorInsert* insert);
  void ToggleInsertVisible(class TKorInsert* insert);
  void ShowAllInserts();
  void HideAllInserts();
  void ToggleChildrenSelected(class TKorInsert* insert);
  // Stands a mesh insert on the ground below it and stores its height above the ground; the
  // callers record the undo step.
  void SnapInsertToTerrain(class TInsert* insert);
  // Levels the terrain under the insert's footprint (plus margin cells) to the ground height at its
  // centre, inside the selection; area receives the cells changed. The callers record the step.
  TLevelUnderResult LevelTerrainUnderInsert(class TInsert* insert, struct TTerrainArea& area, int32_t margin) override;

  // (SetObjectsSaved, declared with the window's state above, also serves the undo steps.)
  void RebuildProjectTree();
  // The whole project tree made afresh from the document (after a load).
  void RebuildWholeProjectTree();
  void RebuildMeshTreeNodes() override;
  void RebuildMarkerTreeNodes() override;
  void RebuildInsertTreeNodes() override;
  void UpdateInsertTreeNode(class TInsert* insert) override;
  void ApplyMarkerChange(class TKorMarker* marker) override;

private:
  // The world changes by many paths (loads, plug-ins, undo, the object commands), so the object
  // commands' states are brought up to date whenever the program falls idle. Made with the window;
  // dropping it ends the updates.
  std::unique_ptr<QObject> MakeObjectActionUpdater();
  std::unique_ptr<QObject> FObjectActionUpdater = MakeObjectActionUpdater();

  // Heightmap layers (LayerCommands.cpp)
public:
  THeightMapLayer* GetMainHeightMapLayer();
  int32_t IndexOfHeightMapLayer(const THeightMapLayer* layer) const;
  // The project tree's layer commands, each one undo step: a new layer "Mask" (the list makes the
  // name unique) made current, a switch, a removal, a merge of a layer into the live map, a layer's
  // map replaced.
  void AddEmptyMaskLayer() override;
  void AddMaskLayerCopy(THeightMapLayer* source) override;
  void AddMaskLayerFromGenerator(THeightMapLayer* source) override;
  // The drawn mask as a new layer with the source's scales (the generator window's result).
  void AddMaskLayerFromMap(const THeightMapLayer& source, const TTileHeightMap& drawn);
  void SwitchToHeightMapLayer(THeightMapLayer* layer) override;
  void RemoveLayer(THeightMapLayer* layer) override;
  void ReplaceLayerHeightMap(THeightMapLayer* layer, const TTileHeightMap& map) override;
  void MergeIntoHeightMap(THeightMapLayer* layer) override;
  void ResizeLayer(THeightMapLayer* layer) override;
  // Tools > "Auto Terrain": offered once the automatic terrain dialog has installed its factory.
  void AutoTerrainActionExecute();
  class TAutoTerrainHost& AutoTerrainHost();
  uint32_t GetRoutedModifiers() const override { return FRoutedModifiers; }

private:
  void StoreLayerTexture();
  void LoadLayerTexture();
  // The white picture a layer without a texture is shown and painted on: as large as the texture
  // the layer will have, so that its hand-paint is made at that size.
  std::unique_ptr<TBitmap32> StandInTexture() const;
  // A new layer made from `source` starts with the scales and water height in force for it: for
  // the current layer those of the project record (Settings changes them there), else its own.
  struct TLayerScales {
    float HeightScale, TileSize, WaterHeight;
  };
  TLayerScales ScalesInForce(const THeightMapLayer& source);
  static void GiveScales(THeightMapLayer& layer, const TLayerScales& scales);
  void PushNewMaskLayer(std::unique_ptr<THeightMapLayer> layer);
  bool RunMaskGenerator(THeightMapLayer& source, TTileHeightMap& drawn);
  // The window lies inside the layer's cells.
  static bool EditWindowFits(const TAreaRect& rect, const TTileHeightMap& layerMap);
  // The live map (the window) written back into its place in the layer, the layer's extremes kept
  // exact without a pass over the whole layer wherever the window's cells allow it.
  void PutWindowIntoLayer(THeightMapLayer& layer);
  // Shared, so that the window's other files need not see the host's definition.
  std::shared_ptr<class TAutoTerrainHost> FAutoTerrainHost;
  uint32_t FRoutedModifiers = 0;

  // Mesh tools (the tools themselves live in tools/; the properties dialog's side in
  // SelectedInsertsCommand.cpp)
public:
  TWorldRenderer* GetWorldRenderer() override { return FRenderer.get(); }
  void ShowSelectedInsertsProperties(class TSelectedInsertsProperties& record,
                                     const std::function<void()>& apply) override;

  // Texture painting (PaintCommands.cpp)
public:
  class TPaintToolSettings* GetPaintToolSettings() override { return FPaintSettings.get(); }
  void RefreshLayerPaintBitmap() override;
  void ChooseCustomBrush(TTerrainBuildTool& tool) override;
  // Texture > "Paint Brush Setup...": the paint settings dialog on the program's paint settings.
  void PaintBrushSettingsActionExecute();
  // The hand-paint view of a layer that has a hand-paint bitmap; OK after Clear takes the bitmap
  // off the layer and out of the texture it lies in (one undo step) and marks the terrain modified.
  void ShowPaintTexture(THeightMapLayer* layer);
  // The layer's texture without its hand painting: the working texture for the current layer, the
  // project's texture for the main layer (the white stand-in of a texture never made, else the
  // texture as it was made, before the painting was laid); null when it cannot be known (a project
  // file that did not keep it, a texture of another size since) or for another layer.
  std::unique_ptr<TBitmap32> TextureWithoutPaint(THeightMapLayer& layer);
  // After the main layer's painting was cleared from a made texture without knowing what lies under
  // it (`unpainted` null): tells the person that the painting stays in the texture, and why.
  void SayPaintingStays(const THeightMapLayer& layer, const TBitmap32* unpainted);
  void RepaintTextureArea(THeightMapLayer* layer, const TAreaRect& area) override;
  // The derived texture group follows the layers: dropped at New, load and after the texture
  // layer dialog, so that the paint tool rebuilds it.
  void DetachPaintLayerTextures();

private:
  // What lies under the main layer's painting in the project's texture, kept from when that
  // texture was made (by a build, a plug-in, a picture, or read with the project); null when it is
  // not known for the texture in force.
  const TPaintGround* PaintGround() const;
  // The project's texture was made anew: `ground` is what lies under the main layer's painting in
  // it, or null when it is the texture itself (made without that painting).
  void TakePaintGround(std::unique_ptr<TPaintGround> ground);
  std::unique_ptr<TPaintGround> FPaintGround;
  uint32_t FPaintGroundSerial = 0;  // the project texture it belongs to
  // Set-up and close: read "paintSettings.kbs" of the repository folder; rewritten at close only
  // when the settings changed, the old bytes kept as "paintSettings.old". The load returns its
  // problem line (empty when none), which set-up reports with the other data files'.
  std::string LoadPaintSettings();
  void SavePaintSettings();
  void ConnectPaintActions();
  std::shared_ptr<class TPaintToolSettings> FPaintSettings;
  // The paint settings file: where it was read from, and whether a damaged one is still in place.
  TGuardedDataFile FPaintSettingsFile;
  // Names the read made unique: the settings then count as changed though nobody changed them.
  bool FPaintNamesMadeUnique = false;
  // Object dialogs (ObjectDialogCommands.cpp): what the project tree's object entries open, each
  // taking the object it acts on, and the object services they end in. Every change is one undo
  // step and leaves the objects unsaved.
public:
  // "Add Insert": the "Insert Object" dialog on a new description at the camera (in the parent's
  // frame for a child); OK adds the insert under the parent (none: at the top level).
  void AddInsert(class TInsert* parent);
  // "Add Group": the "Add Group" dialog; OK adds the group under the parent (none: top level).
  void AddGroup(class TInsert* parent);
  // "Add Marker": the marker dialog; OK adds the marker it builds.
  void AddMarker();
  // "Add Multiple Inserts": the "Multiple Object Placement" dialog, then the scatter under the
  // progress window, one undo step (nothing when stopped).
  void ScatterMeshes(class TInsert* parent);
  // "Properties...": the group, insert, marker or mesh properties dialog; each "Apply" and the
  // final "Ok" run the matching apply routine once.
  void EditInsertProperties(class TInsert* insert);
  void EditMarkerProperties(class TKorMarker* marker);
  void EditMeshProperties(class TWorldObject* mesh);
  void ApplyGroupProperties(class TKorGroupPropertiesForm& dialog);
  // The dialog's world placement carried into the insert's parent frame.
  void ApplyInsertProperties(class TKorInsertPropertiesForm& dialog);
  // The file name stored relative to the object repository folder.
  void ApplyMarkerProperties(class TKorMarkerPropertiesForm& dialog);
  void ApplyMeshProperties(class TKorMeshPropertiesForm& dialog);
  // A mesh insert from the description (its name made unique), stood on the ground with snap.
  class TKorMeshInsert* AddMeshInsert(const struct TKorMeshInsertInfo& info, bool snap);
  // A group from the description; with its move flag the selected inserts (not the parent, none
  // with a selected ancestor, none above the parent) move into it, in the same step.
  class TKorInsert* AddGroupInsert(const struct TKorMeshInsertInfo& info);
  // Texture windows the main window opens (TextureWindowsCommands.cpp)
public:
  // Texture > "Create texture" (F12): the build progress window over every heightmap layer; a
  // complete build becomes the project texture, a cancelled one leaves the document as it was.
  // With no texture layers on the current layer the preset chooser comes first.
  void CreateTextureActionExecute();
  // The project tree's "Edit..." of a texture layer: the texture layer dialog on it (the main layer
  // as base); OK rebuilds the tree, lets the paint tool rebuild the layer's textures when it is the
  // current layer, and marks the terrain modified (no undo step).
  void EditTextureLayer(class TTextureLayer* textureLayer, THeightMapLayer* layer);

private:
  void BuildTextureWindowCommands();

  // Texture commands (TextureCommands.cpp)
public:
  // Texture > "Edit Texture Settings..." (Ctrl+E): the texture generator window on the project's
  // record; Ok takes back the scales, the texture when one was generated, and the layers by
  // identity (new, removed and current-mask changes as one undo step).
  void EditTextureSettingsActionExecute();
  // Texture > "Make Seamless Bitmap": a picture chosen in the open dialog, in the seamless window.
  void SeamlessActionExecute();
  // The layer dialog of the project tree's "Options...": Ok rebuilds the tree and marks the
  // terrain modified (no undo step).
  void EditHeightMapLayer(THeightMapLayer* layer) override;
  // The preset chooser's apply step: the preset's texture layers and lighting copied onto the
  // current layer; false when there is no current layer.
  bool ApplyPresetTexture(const THeightMapLayer& preset);
  // A new project's main layer starts with the first texture preset (the shipped "Grassland" while
  // the user keeps none of his own), so a first Create texture colours the terrain at once. A layer
  // that has texture layers, or no preset at all, stays as it is.
  void GiveFirstTexturePreset(THeightMapLayer& layer);
  // The finished build's picture becomes the project's texture; `ground` is what lies under the
  // main layer's painting in it (null: the picture itself).
  void TakeCreatedTexture(const TDibBitmap& picture, std::unique_ptr<TPaintGround> ground = nullptr);
  class TTexturePresetsList& TexturePresets() { return *FTexturePresets; }
  class TTerrainTextureGeneratorForm* TextureGenerator() const { return FTextureGenerator; }
  // The presets file of the repository folder: read at set-up (added to the presets held; the
  // program's defaults when the user has none), written at close only when the presets changed,
  // the previous file kept as "presetTextures.old". The load returns its problem line (empty when
  // none), which set-up reports with the other data files'.
  std::string LoadTexturePresets();
  // The problems of the data files read at set-up, shown in one message once the window is up.
  void ReportStartUpDataProblems();
  // An information shown at once over the main window, or, while the window is not up yet (a
  // project opened from the command line), once it is: else it would stand over the splash.
  void InformOnceShown(const std::string& text);
  void SaveTexturePresets();

private:
  void BuildTextureCommands();
  std::shared_ptr<class TTexturePresetsList> FTexturePresets;
  TGuardedDataFile FTexturePresetsFile;
  std::vector<std::string> FStartUpDataProblems;
  std::vector<std::string> FWaitingInformation;
  class TTerrainTextureGeneratorForm* FTextureGenerator = nullptr;  // a child of the window

  // Noise texture window and texture presets (TexturePresetCommands.cpp)
public:
  // Texture > "Create Bitmap": the "Texture Creator" window, a tool for making and exporting
  // noise pictures; nothing of the document changes.
  void CreaterBitmapActionExecute();
  // Texture > "Preset Terrain Textures": the preset chooser in edit mode.
  void PresetTextureSetupActionExecute();
  // The preset chooser on the repository's presets and the live map. After "Create" the chosen
  // preset's texture layers and lighting go onto the current layer and the texture is built
  // ("Create texture"); true then. In choose-only mode only "Create" and "Cancel" are offered.
  // The preset chooser; with `build` a chosen preset's texture is built at once.
  bool ChoosePresetTexture(bool chooseOnly, bool build = true);

private:
  void BuildTexturePresetCommands();

  // Project tree (ProjectTree.cpp)
public:
  // The tree of the "Project tree" panel; made once the world exists.
  class THeightMapEditorTree* ProjectTree() const { return FProjectTree.get(); }
  // A node of the project tree dragged over the 3D view: taken when it is a mesh or a marker; a
  // marker dropped there is placed at the point through the add-insert dialog.
  bool Canvas3dDragOver(QObject* source);
  void Canvas3dDragDrop(QObject* source, int x, int y);
  // The undo of the tree's Delete: the layer back at its place, the current layer kept.
  void InsertHeightMapLayer(THeightMapLayer* layer, int32_t index) override;

private:
  void CreateProjectTree();
  // Shared, so that the window's other files need not see the tree's definition. Declared last, so
  // that it goes before the document whose objects its nodes refer to.
  std::shared_ptr<class THeightMapEditorTree> FProjectTree;
};
