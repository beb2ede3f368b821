// Construction, set-up and tear-down of the main window, its layout and its small handlers.
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/StatusTextPanel.h"
#include "shell/editor/AutoTerrainHost.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include "components/DragFromShell.h"
#include "components/XPMainMenu.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/LightSource.h"
#include "engine/Skydome.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Paths.h"
#include "foundation/UndoList.h"
#include "foundation/UniqueNames.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/UserDataTemplateForms.h"
#include "ui/NameRules.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "shell/AboutForm.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/Product.h"
#include "ui/SplashForm.h"
#include "shell/editor/MainActions.h"
#include "shell/editor/ProjectTreeView.h"
#include "shell/editor/ViewMaths.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/ui/AutoTerrainForm.h"
#include "texture/ui/NoisePresetFiles.h"
#include "texture/ui/TextureGeneratorForm.h"
#include "viewers/HeightMapOverview.h"
#include "tools/PanTools.h"
#include "tools/bars/ToolBars.h"
#include "tools/TerrainTool.h"
#include "tools/HeightMapViewer.h"

namespace {

constexpr char kDefaultSupportAddress[] = "http://www.amberlode-works.example/support";
constexpr char kProjectExtension[] = "kpj";
constexpr char kObjectExtension[] = "kof";
constexpr char kUserDataTemplatesFileName[] = "userDataTemplates.kdt";
constexpr char kUserDataTemplatesBackupName[] = "userDataTemplates.old";


// A white, opaque texture buffer of the editor's kind (rows padded to a multiple of 4 pixels).
std::unique_ptr<TBitmap32> WhiteTexture(int32_t size) {
  auto bitmap = std::make_unique<TBitmap32>(true);
  bitmap->SetSize(size, size);
  bitmap->Fill(0xFFFFFFFFu);
  return bitmap;
}

// The picture shown on the status bar while something is unsaved: a small disk.
QPixmap MakeSaveImage() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(40, 60, 160));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(QColor(230, 230, 230));
  p.drawRect(4, 1, 7, 5);
  p.fillRect(4, 9, 7, 5, QColor(255, 255, 255));
  return pixmap;
}

}  // namespace

// Panel 2 of the status bar: the bar's colour, and the save picture while something is unsaved.
class TSaveStatePanel : public QWidget {
public:
  TSaveStatePanel(QWidget* parent, std::function<bool()> unsaved) : QWidget(parent), FUnsaved(std::move(unsaved)) {
    setFixedWidth(20);
    FImage = MakeSaveImage();
  }
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    ++Paints;
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (FUnsaved()) p.drawPixmap(1, (height() - FImage.height()) / 2, FImage);
  }

private:
  std::function<bool()> FUnsaved;
  QPixmap FImage;
};

THeightMapEditorForm::THeightMapEditorForm(const std::vector<std::string>& arguments, QWidget* owner)
    : TTextureBasicForm("HeightMapEditorForm", owner) {
  setWindowFlags(Qt::Window);
  // Members: the document starts empty and saved.
  FUndoList = std::make_unique<TUndoList>(5);
  FUserDataTemplates = std::make_unique<TUserDataTemplateList>();
  FSavedPoints = std::make_unique<TNamedSavedPoints>();
  FRecord = std::make_unique<THeightMapEditorSettings>();
  FOnlineSupport = kDefaultSupportAddress;

  setWindowTitle(ProductName);
  resize(1275, 722);
  LoadLayout();

  FHeightMap = std::make_unique<TTerrainHeightMap>();
  FHeightMap->SetSize(256, 256);
  FShadowHeightMap = std::make_unique<TTerrainHeightMap>();
  FShadowHeightMap->Assign(*FHeightMap);

  FWorkingTexture = WhiteTexture(64);
  FDisplayedTexture = WhiteTexture(64);
  FProjectTexture = WhiteTexture(64);
  FPaintDisplay = WhiteTexture(64);

  std::string folder = ProgramFolder() + "/";
  FRecord->RepositoryName = TSimpleString(folder.c_str());
  FRecord->ObjectRepositoryName = TSimpleString(folder.c_str());

  auto* layer = new THeightMapLayer();
  layer->SetMask(*FHeightMap);
  layer->Name = TSimpleString("Main Heightmap");
  FRecord->Layers.Add(layer);

  // Each tool docks its option bar; the bars are made by their own library.
  InstallToolBars();
  BuildLayout();
  BuildActions();
  MainEditor = this;
  InitialiseEditor();
  OpenCommandLineFiles(arguments);

  if (QAction* support = Action("OnlineSupportAction"))
    support->setStatusTip(QString("Online support for ") + ProductName);
  ReadLinksFile();
  // Without an address there is nothing to open: the command is offered only with one.
  if (QAction* support = Action("OnlineSupportAction")) support->setEnabled(!FOnlineSupport.empty());
}

THeightMapEditorForm::~THeightMapEditorForm() {
  qApp->removeEventFilter(this);
  // The tree's nodes refer to the document's objects: it goes first.
  FProjectTree.reset();
  FTool.reset();
  FCameraTool.reset();
  FOverviewTool.reset();
  // Undo steps may hold objects taken out of the world: they go while the world and its GL
  // context are still there.
  if (FCanvas3d) FCanvas3d->makeCurrent();
  FUndoList->Clear();
  FOpenComposite.reset();
  if (MainEditor == this) MainEditor = nullptr;
  FConvertEdits.clear();
  // Painting stops first; the renderer goes while its context is current, then the world whose
  // terrain it drew, then the canvas with its context.
  if (FCanvas3d) {
    FCanvas3d->OnBeforeFrame = nullptr;
    FCanvas3d->OnFrameDone = nullptr;
    FCanvas3d->OnContextLost = nullptr;
    FCanvas3d->GetCanvas().SetRenderer(nullptr);
    FCanvas3d->GetCanvas().SetWorld(nullptr);
    FCanvas3d->makeCurrent();
    FRenderer.reset();
    FTerrain = nullptr;
    FWorld.reset();
    FCanvas3d->doneCurrent();
    delete FCanvas3d;
    FCanvas3d = nullptr;
  }
  FRenderer.reset();
  FWorld.reset();
  // The 2D views before the bitmaps they show.
  delete FHeightMapView;
  FHeightMapView = nullptr;
  FHeightMapBitmap.reset();
  delete FOverview;
  FOverview = nullptr;
  FOverviewBitmap.reset();
}

void THeightMapEditorForm::BuildLayout() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  MainMenu1 = new TXPMainMenu(this);
  MainMenu1->setObjectName("MainMenu1");
  main->setMenuBar(MainMenu1);

  TopPanel = new QWidget(this);
  TopPanel->setObjectName("TopPanel");
  auto* top = new QHBoxLayout(TopPanel);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);
  for (const char* name : {"ActionToolBar", "ViewToolbar", "ObjectToolbar"}) {
    auto* bar = new QToolBar(TopPanel);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    top->addWidget(bar);
  }
  top->addStretch(1);
  main->addWidget(TopPanel);

  ToolBarContainer = new QWidget(this);
  ToolBarContainer->setObjectName("ToolBarContainer");
  ToolBarContainer->setFixedHeight(0);
  new QVBoxLayout(ToolBarContainer);
  ToolBarContainer->layout()->setContentsMargins(0, 0, 0, 0);
  main->addWidget(ToolBarContainer);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  main->addWidget(Panel1);
  BuildPointGroupBar();

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  main->addWidget(Splitter1, 1);

  Panel3d = new QWidget(Splitter1);
  Panel3d->setObjectName("Panel3d");
  auto* p3 = new QVBoxLayout(Panel3d);
  p3->setContentsMargins(0, 0, 0, 0);
  p3->setSpacing(0);
  auto* cameraBar = new QToolBar(Panel3d);
  cameraBar->setObjectName("CameraToolbar");
  cameraBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  p3->addWidget(cameraBar);

  Panel2 = new QSplitter(Qt::Vertical, Splitter1);
  Panel2->setObjectName("Panel2");
  Panel2d = new QWidget(Panel2);
  Panel2d->setObjectName("Panel2d");
  auto* p2d = new QVBoxLayout(Panel2d);
  p2d->setContentsMargins(0, 0, 0, 0);
  p2d->setSpacing(0);
  auto* actionBar = new QToolBar(Panel2d);
  actionBar->setObjectName("ActionToolBar1");
  actionBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  p2d->addWidget(actionBar);

  BottomPanel = new QWidget(Panel2);
  BottomPanel->setObjectName("BottomPanel");
  auto* bottom = new QHBoxLayout(BottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  // The overview above the project tree: hidden, it shrinks to its caption bar and the tree has
  // the bottom panel's whole width and the rest of its height.
  BottomSplitter = new QSplitter(Qt::Vertical, BottomPanel);
  BottomSplitter->setObjectName("TreeSplitter");
  BottomSplitter->setChildrenCollapsible(false);
  bottom->addWidget(BottomSplitter);
  OverviewPanel = new QWidget(BottomSplitter);
  OverviewPanel->setObjectName("OverviewPanel");
  new QVBoxLayout(OverviewPanel);
  OverviewPanel->layout()->setContentsMargins(0, 0, 0, 0);
  TreePanel = new QWidget(BottomSplitter);
  TreePanel->setObjectName("TreePanel");
  auto* tree = new QVBoxLayout(TreePanel);
  tree->setContentsMargins(0, 0, 0, 0);
  auto* treeView = new THeightMapTreeView(TreePanel);
  treeView->setObjectName("HeightMapTreeView");
  treeView->setHeaderHidden(true);
  HeightMapTreeView = treeView;
  tree->addWidget(treeView);
  // A change of the window's size goes to the 3D view and the 2D view; the right-hand column, the
  // bottom panel and the overview keep their sizes.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  static_cast<QSplitter*>(Panel2)->setStretchFactor(0, 1);
  static_cast<QSplitter*>(Panel2)->setStretchFactor(1, 0);
  BottomSplitter->setStretchFactor(0, 0);
  BottomSplitter->setStretchFactor(1, 1);
  Splitter1->setSizes({760, 515});
  static_cast<QSplitter*>(Panel2)->setSizes({420, 240});

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  main->addWidget(StatusBar1);
  const int widths[4] = {180, 80, 20, 50};
  // Panel 0, the cursor position, changes at every mouse move: a panel that only repaints itself.
  FPositionPanel = new TStatusTextPanel(StatusBar1, "{-00000.0, -00000.0, -00000.0}", widths[0]);
  FPositionPanel->setObjectName("StatusPanel0");
  for (int i = 1; i < 4; ++i) {
    if (i == 2) continue;
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setMinimumWidth(widths[i]);
    StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
  }
  StatusBar1->addWidget(FPositionPanel);
  StatusBar1->addWidget(StatusPanels[1]);
  auto* savePanel = new TSaveStatePanel(StatusBar1, [this] { return ProjectChanged(); });
  savePanel->setObjectName("SaveImage");
  SaveImage = nullptr;
  StatusBar1->addWidget(savePanel);
  StatusBar1->addWidget(StatusPanels[3], 1);
  // The position text is made when the panel paints, once for the mouse moves made in between.
  FPositionPanel->SetTextSource([this] { return PositionText(); });

  DragFromShell1 = new TDragFromShell(this);
  DragFromShell1->SetOnShellDragDrop([this](QObject*, const std::string& name) { DragFromShell1ShellDragDrop(name); });
}

void THeightMapEditorForm::BuildActions() {
  for (const char* title : MainMenuTitles()) {
    QMenu* menu = MainMenu1->addMenu(title);
    menu->setObjectName(QString(title).remove('&'));
    FMenus.emplace_back(QString(title).remove('&').toStdString(), menu);
  }
  std::map<int, QActionGroup*> groups;
  for (const TActionEntry& entry : MainActionEntries()) {
    auto* action = new QAction(QString::fromUtf8(entry.Caption), this);
    action->setObjectName(entry.Name);
    if (*entry.Shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(entry.Shortcut)));
    if (*entry.Hint) {
      // A hint "short|long" gives the tool tip before the bar and the status bar's words after it.
      const QString hint = QString::fromUtf8(entry.Hint);
      const qsizetype bar = hint.indexOf('|');
      action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
      if (bar >= 0) action->setToolTip(hint.left(bar));
    }
    action->setCheckable(entry.Checkable || entry.Group != 0);
    action->setData(entry.Tag);
    if (entry.Group != 0) {
      QActionGroup*& group = groups[entry.Group];
      if (!group) group = new QActionGroup(this);
      group->addAction(action);
    }
    // Every command starts disabled; the set-up enables those that are built (EnableCommands).
    action->setEnabled(false);
    addAction(action);
    FActions.push_back(action);
    // A command, from its keys, a menu or a bar, turns the person from the field they typed into;
    // connected before the command itself, so a field the command opens for typing stays typed into.
    connect(action, &QAction::triggered, this, [this] { TurnFromField(); });
    if (*entry.Menu) {
      QMenu* menu = Menu(entry.Menu);
      if (!menu) {
        // Create the sub-menu path level by level.
        std::string path = entry.Menu;
        std::string sofar;
        QMenu* parent = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
          size_t slash = path.find('/', start);
          std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
          sofar = sofar.empty() ? part : sofar + "/" + part;
          QMenu* found = Menu(sofar.c_str());
          if (!found) {
            found = parent ? parent->addMenu(QString::fromUtf8(part.c_str())) : MainMenu1->addMenu(QString::fromUtf8(part.c_str()));
            found->setObjectName(QString::fromUtf8(part.c_str()).remove('&'));
            FMenus.emplace_back(sofar, found);
          }
          parent = found;
          if (slash == std::string::npos) break;
          start = slash + 1;
        }
        menu = parent;
      }
      if (entry.Separator) menu->addSeparator();
      menu->addAction(action);
    }
  }

  auto on = [this](const char* name, auto handler) {
    if (QAction* a = Action(name)) {
      connect(a, &QAction::triggered, this, handler);
      FBuiltActions.insert(name);
    }
  };
  on("NewAction", [this] { NewProject(true); });
  on("OpenAction", [this] { OpenActionExecute(); });
  on("SaveAction", [this] { SaveActionExecute(); });
  on("SaveAsAction", [this] { SaveProjectAs(true); });
  on("SaveTextureAction", [this] { SaveTextureActionExecute(); });
  on("ImportAction", [this] { ImportActionExecute(); });
  on("ExportMeshAction", [this] { ExportMeshActionExecute(); });
  on("LoadObjectsAction", [this] { LoadObjectsActionExecute(); });
  on("SaveObjectsAction", [this] { SaveObjectsActionExecute(); });
  on("ClearObjectsAction", [this] { ClearObjectsActionExecute(); });
  on("UserDataAction", [this] { UserDataActionExecute(); });
  on("ResizeAction", [this] { ResizeActionExecute(); });
  on("ErosionAction", [this] { ErosionActionExecute(); });
  // Auto Terrain is offered once its dialog has plugged in (AutoTerrainHost.h).
  if (GetAutoTerrainFormFactory()) on("AutoTerrainAction", [this] { AutoTerrainActionExecute(); });
  on("UndoAction", [this] { UndoActionExecute(); });
  on("RedoAction", [this] { RedoActionExecute(); });
  on("ExitAction", [this] { ExitActionExecute(); });
  on("HelpContentsAction", [this] { HelpContentsActionExecute(); });
  on("HelpAboutAction", [this] { HelpAboutActionExecute(); });
  on("ExtentsAction", [this] { ExtentsActionExecute(); });
  on("ZoomInAction", [this] { ZoomView(2.0); });
  on("ZoomOutAction", [this] { ZoomView(0.5); });
  on("LightAction", [this] { LightActionExecute(); });
  on("TexturedAction", [this] { SetRenderMode(Action("TexturedAction"), 3, 0); });
  on("ShadedAction", [this] { SetRenderMode(Action("ShadedAction"), 0, 1); });
  on("WireframeAction", [this] { SetRenderMode(Action("WireframeAction"), 1, 2); });
  on("PointsAction", [this] { SetRenderMode(Action("PointsAction"), 2, 2); });
  on("WaterAction", [this] {
    if (FTerrain) FTerrain->SetWaterVisible(Action("WaterAction")->isChecked());
    Repaint3DView();
  });
  on("FilterAction", [this] {
    if (FTerrain) FTerrain->SetFilter(Action("FilterAction")->isChecked());
    Repaint3DView();
  });
  on("DetailAction", [this] {
    if (FMultiTexture && FTerrain) FTerrain->SetDetail(Action("DetailAction")->isChecked());
    Repaint3DView();
  });
  on("CameraFreeLookAction", [this] {
    Action("CameraFreeLookAction")->setChecked(true);
    SetCameraTool(0);
  });
  on("CameraRotateAction", [this] {
    Action("CameraRotateAction")->setChecked(true);
    SetCameraTool(1);
  });
  for (int i = 0; i < 8; ++i) {
    std::string view = "View" + std::to_string(i + 1) + "Action";
    std::string set = "SetView" + std::to_string(i + 1) + "Action";
    on(view.c_str(), [this, i] { ViewActionExecute(i); });
    on(set.c_str(), [this, i] { SetViewActionExecute(i); });
  }
  on("SettingsAction", [this] { SettingsActionExecute(); });
  on("PluginsAction", [this] { PluginsActionExecute(); });
  on("ResetViewAction", [this] { ResetViewActionExecute(); });
  on("NorthAction", [this] { CompassPresetExecute(0); });
  on("EastAction", [this] { CompassPresetExecute(1); });
  on("SouthAction", [this] { CompassPresetExecute(2); });
  on("WestAction", [this] { CompassPresetExecute(3); });
  on("AboveAction", [this] { AboveActionExecute(); });
  on("CompassAction", [this] { CompassActionExecute(); });
  on("ShowObjectTextAction", [this] { ShowObjectTextActionExecute(); });
  on("OnlineSupportAction", [this] {
    if (!FOnlineSupport.empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(FOnlineSupport)));
  });

  for (const TActionEntry& entry : MainActionEntries()) {
    if (entry.ToolId < 0 || !HasTool(entry.ToolId)) continue;
    const int32_t id = entry.ToolId;
    on(entry.Name, [this, id] { SetToolMode(id); });
  }

  BuildTextureCommands();
  BuildTexturePresetCommands();

  // Built commands are offered; the set-up enables its own list (EnableCommands), and some follow
  // the document: the viewpoints, Undo and Redo, Detail.
  for (const std::string& name : FBuiltActions) {
    const bool managed = name == "UndoAction" || name == "RedoAction" || name == "DetailAction" ||
                         (name.size() == 11 && name.rfind("View", 0) == 0);
    if (!managed) Action(name.c_str())->setEnabled(true);
  }

  if (QMenu* edit = Menu("Edit")) connect(edit, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
  // The hint of the command under the mouse goes to status-bar panel 3.
  for (QAction* a : FActions)
    connect(a, &QAction::hovered, this, [this, a] { StatusPanels[3]->setText(a->statusTip()); });

  // The tool bars: the heightmap tools, the render modes and the object tools along the top, the
  // camera presets over the 3D view.
  auto bar = [this](const char* name) { return findChild<QToolBar*>(name); };
  for (const TActionEntry& entry : MainActionEntries()) {
    QToolBar* target = nullptr;
    if (entry.ToolId >= 0 && entry.ToolId <= 15)
      target = bar("ActionToolBar");
    else if (entry.ToolId >= 16)
      target = bar("ObjectToolbar");
    else if (entry.Group == 2)
      target = bar("ViewToolbar");
    if (target) target->addAction(Action(entry.Name));
  }
  for (const auto& [toolbar, name] : MainToolBarItems())
    if (QToolBar* target = bar(toolbar); target && Action(name)) target->addAction(Action(name));
  if (QAction* about = Action("HelpAboutAction")) about->setStatusTip(QString("About ") + ProductName);

  for (const auto& [slot, path] : MainMenuSlots()) {
    QMenu* menu = Menu(path);
    if (!menu) continue;
    if (std::string(slot) == "MRURootItem") {
      // The recent projects go between two separators, the second one just before Exit.
      FRecentProjectsMenu = menu;
      FRecentProjectsEnd = menu->insertSeparator(Action("ExitAction"));
      FRecentProjectsEnd->setObjectName("MRULastItem");
    }
    if (std::string(slot) == "ObjectsMRURootItem") FRecentObjectsMenu = menu;
  }
}

QAction* THeightMapEditorForm::Action(const char* name) const {
  for (QAction* a : FActions)
    if (a->objectName() == QLatin1String(name)) return a;
  return nullptr;
}

QMenu* THeightMapEditorForm::Menu(const char* path) const {
  for (const auto& [p, menu] : FMenus)
    if (p == path) return menu;
  return nullptr;
}

void THeightMapEditorForm::ShowSplashText(const char* text, int pauseMs) {
  if (!SplashForm) return;
  SplashForm->SetSplashText(QString::fromUtf8(text));
  if (pauseMs > 0) QThread::msleep(pauseMs);
}

void THeightMapEditorForm::InitialiseEditor() {
  // 2D view and overview on bitmaps drawn from the heightmap.
  FHeightMapBitmap = std::make_unique<TDibBitmap>(FHeightMap->GetWidth(), FHeightMap->GetHeight(), TPixelFormat::pf32Bit);
  FHeightMap->SaveToBitmap(*FHeightMapBitmap);
  FHeightMapView = new THeightMapViewer(Panel2d, FHeightMapBitmap.get());
  FHeightMapView->SetMarkerShown(true);
  FHeightMapView->setObjectName("HeightMapView");
  Panel2d->layout()->addWidget(FHeightMapView);
  // The whole map, once the layout gives the view its size, and again at every later size (the
  // window maximized, a tool's bar docking above) until the person zooms or pans.
  FHeightMapView->ZoomToFit();
  // The tools read Ctrl and Shift from the event they are routed (GetRoutedModifiers).
  FHeightMapView->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers keys, int x, int y) {
    FRoutedModifiers = uint32_t(keys.toInt());
    HeightMapViewMouseDown(b, x, y);
  };
  FHeightMapView->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers keys, int x, int y) {
    FRoutedModifiers = uint32_t(keys.toInt());
    HeightMapViewMouseUp(b, x, y);
  };
  FHeightMapView->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers shift, int x, int y) {
    FRoutedModifiers = uint32_t(shift.toInt());
    HeightMapViewMouseMove(shift, x, y);
  };
  FHeightMapView->OnBitmapDue = [this](QObject*) { FlushPending2d(); };
  FHeightMapView->OnShownDue = [this](QObject*) { FlushShown2d(); };
  FHeightMapView->OnMouseWheel = [this](QObject*, Qt::KeyboardModifiers, int delta, int, int, bool& handled) {
    HeightMapViewMouseWheel(delta);
    handled = true;
  };

  FOverviewBitmap = std::make_unique<TDibBitmap>(FHeightMap->GetWidth(), FHeightMap->GetHeight(), TPixelFormat::pf32Bit);
  FHeightMap->SaveToBitmap(*FOverviewBitmap);
  FOverview = new THeightMapOverview(OverviewPanel, FOverviewBitmap.get());
  FOverview->setObjectName("Overview");
  static_cast<QVBoxLayout*>(OverviewPanel->layout())->addWidget(FOverview, 1);
  FOverview->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    OverviewMouseDown(b, x, y);
  };
  FOverview->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    OverviewMouseUp(b, x, y);
  };
  FOverview->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers shift, int x, int y) {
    OverviewMouseMove(shift, x, y);
  };
  FOverview->ZoomToFit();

  FOverviewTool = std::make_unique<TOverviewTool>(this);
  FWindowed = false;
  BuildOverviewBar();

  FCanvas3d = new TWorldCanvasComponent(Panel3d);
  FCanvas3d->setObjectName("Canvas3d");
  Panel3d->layout()->addWidget(FCanvas3d);
  FCanvas3d->OnMouseDown = [this](QMouseEvent& e) {
    FRoutedModifiers = uint32_t(e.modifiers().toInt());
    Canvas3dMouseDown(e);
  };
  FCanvas3d->OnMouseUp = [this](QMouseEvent& e) {
    FRoutedModifiers = uint32_t(e.modifiers().toInt());
    Canvas3dMouseUp(e);
  };
  FCanvas3d->OnMouseMove = [this](QMouseEvent& e) {
    FRoutedModifiers = uint32_t(e.modifiers().toInt());
    Canvas3dMouseMove(e);
  };
  FCanvas3d->OnWheel = [this](QWheelEvent& e) { Canvas3dMouseWheel(e.modifiers(), e.angleDelta().y()); };
  FCanvas3d->OnContextReady = [this] { OnContextReady(); };
  FCanvas3d->OnContextLost = [this] { OnContextLost(); };
  FCanvas3d->OnBeforeFrame = [this] { FlushPending3d(); };
  FCanvas3d->OnFrameDone = [this] {
    ++FFramesPainted;
    // The first frame was the view's background; the scene follows at once.
    if (FCanvas3d->GetCanvas().BackgroundOnly) {
      FCanvas3d->GetCanvas().BackgroundOnly = false;
      QTimer::singleShot(0, this, [this] { Repaint3DView(); });
    }
  };

  ShowSplashText("Generating rendering structures...", 300);

  FWorld = std::make_unique<TKorvalenWorld>();
  FWorld->SetBasePath(FRecord->RepositoryName);
  FWorld->Reset();
  InitialiseWorld();
  FRecord->World = FWorld.get();
  CreateProjectTree();

  // The renderer needs the canvas's context, which exists once the canvas is shown; it is made
  // then (OnContextReady) and the multitexture flag copied from it.
  ReadEditorSettings();
  ApplyEditorSettings();
  EnableCommands();
  UpdateTitle();
  UpdateViewActions();

  ShowSplashText("Scanning for plugins...", 500);
  LoadPluginModules();
  if (QAction* a = Action("OnlineSupportAction")) a->setEnabled(true);
  FillPointGroupList(-1);

  ShowSplashText("Loading brushes...", 0);
  LoadRepositoryFiles();
  FWindowSize = 256;
  UpdateWindowSizeBox();
  UpdateSizeStatus();
  qApp->installEventFilter(this);
}

void THeightMapEditorForm::InitialiseWorld() {
  if (auto* terrain = FWorld->GetTerrain()) terrain->SetDetail(false);
  FWorld->SetBasePath(FRecord->RepositoryName);
  FWorld->SetAmbient({0.3f, 0.3f, 0.3f, 1.0f});
  if (!FTerrain) {
    auto terrain = std::make_unique<TKorTerrain>(FWorld.get());
    terrain->SetWaterHeight(FRecord->WaterHeight);
    terrain->LimitViewDistance = FRecord->LimitViewDistance;
    FTerrain = terrain.get();
    FWorld->SetTerrain(std::move(terrain));
  }
  FTerrain->SetHeightMap(FHeightMap.get(), FWorkingTexture.get());
  FTerrain->SetDetailScale(FRecord->DetailTextureScale);
  FTerrain->LimitViewDistance = FRecord->LimitViewDistance;
  FTerrain->SetDetailTexture(FRecord->DetailTextureName);
  FTerrain->SetWaterTexture(FRecord->WaterTextureName);
  FTerrain->SetDetailScale(FRecord->DetailTextureScale);
  FTerrain->SetSize(FRecord->TileSize);
  if (QAction* a = Action("WaterAction")) a->setChecked(FTerrain->IsWaterVisible());
  if (QAction* a = Action("FilterAction")) a->setChecked(FTerrain->GetFilter());
  if (QAction* a = Action("DetailAction")) a->setChecked(FTerrain->GetDetail());
  if (FRecord->TileSize < 1.0f) FRecord->TileSize = 1.0f;
  if (FRecord->HeightScale < 1e-6f) FRecord->HeightScale = 1e-6f;
  FHeightMap->SetExtents(FRecord->TileSize, FRecord->TileSize, FRecord->HeightScale);

  auto* light = new TLightSource(FWorld.get());  // the world owns its lights
  light->SetAmbient({0.7f, 0.7f, 0.7f, 1.0f});
  light->SetDiffuse({0.95f, 0.95f, 0.95f, 1.0f});
  light->MoveTo(TVector3d(0, 1000, 0));
  light->SetDistance(FRecord->TileSize);
  light->SetDirection(TVector3d(0.707f, -0.707f, 0.707f));
  light->SetName(TSimpleString("Main Light"));
  PlaceMainLight();
}

void THeightMapEditorForm::OnContextReady() {
  FRenderer = std::make_unique<TWorldRenderer>(FCanvas3d);
  FRenderer->MarkerShown = true;
  ApplyRendererSettings();
  FMultiTexture = FRenderer->SupportsMultitexture();
  // Detail texturing as stored, where the driver offers it.
  QAction* detail = Action("DetailAction");
  if (detail) detail->setEnabled(FMultiTexture && Action("TexturedAction")->isChecked());
  if (FTerrain) FTerrain->SetDetail(FMultiTexture && detail && detail->isChecked());
  FCanvas3d->GetCanvas().SetRenderer(FRenderer.get());
  // The window shows at once: its first frame is the view's background, and the scene (the
  // terrain's mesh built, its textures and the sky's uploaded) is drawn on the next.
  if (FFramesPainted == 0) FCanvas3d->GetCanvas().BackgroundOnly = true;
  SetBrushWidth(FBrushWidth);
}

void THeightMapEditorForm::OnContextLost() {
  FCanvas3d->GetCanvas().SetRenderer(nullptr);
  FRenderer.reset();
}

void THeightMapEditorForm::PlaceMainLight() {
  if (!FWorld || FWorld->GetLightCount() == 0) return;
  auto* light = static_cast<TLightSource*>(FWorld->GetLight(0));
  float t = FRecord->TileSize;
  TVector3d d(0, 1, 0);
  if (FRecord->Layers.Count() > 0) d = FRecord->Layers.GetLayer(0)->LightDirection;
  float length = std::sqrt(d.Dot(d));
  if (length != 0) d = d / length;
  light->MoveTo(TVector3d(t / 2 + 3 * t * d.x, 3 * t * d.y, t / 2 + 3 * t * d.z));
}

void THeightMapEditorForm::OpenCommandLineFiles(const std::vector<std::string>& arguments) {
  for (std::string name : arguments) {
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec)) continue;
    // The document keeps the file's full name: the title, Save and the recent list then name the
    // same file whatever folder the program was started from.
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    if (!ec) name = full.lexically_normal().string();
    if (HasExtension(name, std::string(".") + kProjectExtension))
      LoadProject(name);
    else if (HasExtension(name, std::string(".") + kObjectExtension))
      LoadObjectFile(name);
  }
}

void THeightMapEditorForm::ReadLinksFile() {
  std::ifstream in("klinks.txt");
  if (!in) return;
  FOnlineSupport.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == "support") FOnlineSupport = line.substr(eq + 1);
  }
}

void THeightMapEditorForm::LoadRepositoryFiles() {
  const std::string folder = FRecord->RepositoryName.c_str();
  // A damaged data file is set aside and named in one message once the window is up, so that its
  // loss is never silent. The noise presets files are read only when their windows open; they are
  // checked here so that the message comes once, at start-up.
  FUserDataTemplatesFile = TGuardedDataFile(folder + kUserDataTemplatesFileName, {}, folder + kUserDataTemplatesBackupName);
  int32_t renamedTemplates = 0;
  std::vector<TNameChange> templateChanges;
  FUserDataTemplatesFile.Load([this, &renamedTemplates, &templateChanges](const std::string& path) {
    return FUserDataTemplates->LoadFromFile(path.c_str(), &renamedTemplates, &templateChanges);
  });
  // The windows remembering a template by the name the file gave it follow it to its new name.
  FollowNamesChangedOnRead(RememberedTemplatePlaces(), templateChanges);
  FStartUpDataProblems.push_back(FUserDataTemplatesFile.Problem());
  if (renamedTemplates > 0) {
    // Objects find their template by name: the new names are written back when the program closes,
    // where a file can be made.
    bool written = false;
    InformOnceShown(RenamedNamesMessage("user-data templates of \"" + std::string(kUserDataTemplatesFileName) + "\"",
                                        "template", "templates", renamedTemplates) +
                    NewNamesWrittenAtCloseOrNot(FUserDataTemplatesFile.Path(), &written));
    FUserDataTemplates->Changed = written;
  }
  FStartUpDataProblems.push_back(LoadPaintSettings());
  FStartUpDataProblems.push_back(LoadTexturePresets());
  if (FRecord->Layers.Count() > 0) {
    // The main layer's texture layers come from the presets, read only now: the tree, built
    // before, lists them from the first frame.
    GiveFirstTexturePreset(*FRecord->Layers.GetLayer(0));
    RebuildProjectTree();
  }
  for (const std::string& path : {TAutoTerrainForm::PresetsPath(), TTextureGeneratorForm::PresetsPath()}) {
    int32_t renamed = 0;
    std::string notWritten;
    FStartUpDataProblems.push_back(CheckNoisePresetsFile(path, &renamed, &notWritten));
    // One message for the file: the renaming, and why it holds for this run only when the file could
    // not be written back (read the same way at the next start, and said again then).
    if (renamed > 0)
      InformOnceShown(RenamedNamesMessage("presets of \"" + BaseName(path) + "\"", "preset", "presets", renamed) +
                      (notWritten.empty() ? "; the file now holds the new names." : NewNamesForThisRunOnly(notWritten)));
  }
}

void THeightMapEditorForm::ReportStartUpDataProblems() {
  // Shown over the active main window, as the plug-ins' message is; until then it waits.
  if (FStartUpDataProblems.empty() || !isActiveWindow()) return;
  std::vector<std::string> problems;
  problems.swap(FStartUpDataProblems);
  // Also on standard error, for whoever started the program from a terminal or a script.
  for (const std::string& line : problems)
    if (!line.empty()) std::fprintf(stderr, "landweaver: %s\n", line.c_str());
  ReportDataFileProblems(problems);
}

void THeightMapEditorForm::InformOnceShown(const std::string& text) {
  if (!isVisible()) {
    FWaitingInformation.push_back(text);
    return;
  }
  MessageDlg(text, TMsgDlgType::Information, mbOK);
}

void THeightMapEditorForm::SaveRepositoryFiles() {
  // Each list's file is rewritten only when the list changed, into the repository folder of now;
  // the new file is made whole beside the old one before the old one becomes the backup. A failed
  // write is said and leaves both.
  if (FUserDataTemplates->Changed) {
    const std::string folder = FRecord->RepositoryName.c_str();
    if (FUserDataTemplatesFile.Path() != folder + kUserDataTemplatesFileName)
      FUserDataTemplatesFile = TGuardedDataFile(folder + kUserDataTemplatesFileName, {}, folder + kUserDataTemplatesBackupName);
    if (FUserDataTemplatesFile.Save([this](const std::string& path) { return FUserDataTemplates->SaveToFile(path.c_str()); }))
      FUserDataTemplates->Changed = false;
    else
      ReportDataFileProblems({FUserDataTemplatesFile.Problem()});
  }
  SavePaintSettings();
  SaveTexturePresets();
}

void THeightMapEditorForm::closeEvent(QCloseEvent* event) {
  // A module's run holds the document until it returns; closing now would save or drop half a run.
  if (PluginRunOpen()) {
    event->ignore();
    return;
  }
  // A stroke under way becomes its undo step before the question whether to save.
  if (FTool) FTool->EndStroke();
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  WriteEditorSettings();
  SaveRepositoryFiles();
  // Not the dialog base's close, which would reject (and so keep) the window.
  event->accept();
}

bool THeightMapEditorForm::FormCloseQuery() { return QuerySaveChanges() != saCancel; }

void THeightMapEditorForm::ExitActionExecute() { close(); }

void THeightMapEditorForm::showEvent(QShowEvent* event) {
  TTextureBasicForm::showEvent(event);
  // Once the window is up: a message shown earlier would stand in front of the splash instead.
  QTimer::singleShot(0, this, [this] {
    ReportRefusedPlugins();
    ReportStartUpDataProblems();
    std::vector<std::string> waiting;
    waiting.swap(FWaitingInformation);
    for (const std::string& text : waiting) MessageDlg(text, TMsgDlgType::Information, mbOK);
  });
}

void THeightMapEditorForm::Edit1Click() {
  if (QAction* a = Action("UndoAction")) a->setEnabled(FUndoList->UndoCount() > 0);
  if (QAction* a = Action("RedoAction")) a->setEnabled(FUndoList->RedoCount() > 0);
}

void THeightMapEditorForm::StatusBar1DrawPanel() {
  if (QWidget* panel = StatusBar1->findChild<QWidget*>("SaveImage")) panel->update();
}

void THeightMapEditorForm::ShowStatusHint(const std::string& text) {
  if (StatusPanels[3]) StatusPanels[3]->setText(QString::fromStdString(text));
}

QString THeightMapEditorForm::StatusText(int panel) const {
  if (panel == 0) {
    return FPositionPanel ? FPositionPanel->text() : QString();
  }
  if (panel < 0 || panel > 3 || !StatusPanels[panel]) return QString();
  return StatusPanels[panel]->text();
}

void THeightMapEditorForm::HelpContentsActionExecute() {
  if (auto help = GetHelpSystem()) help->ShowTableOfContents();
}

void THeightMapEditorForm::HelpAboutActionExecute() {
  TAboutForm about(this);
  ExecModal(about);
}
