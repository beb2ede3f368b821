// The main window as a user starts it: its empty document, its commands, its command line and
// links file, undo and redo from the keyboard, the 3D view's first frame.
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

#include "EditorFixture.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "objects/ObjectFile.h"
#include "project/HeightMapEditorSettings.h"
#include "shell/editor/ViewMaths.h"
#include "tools/HeightMapViewer.h"
#include "texture/HeightMapLayer.h"

namespace {

using MainWindow = EditorFixture;

TEST_F(MainWindow, StartsOnAnEmptySavedDocument) {
  Show();
  EXPECT_EQ(Title(), "Untitled - Korvalen3d");
  EXPECT_EQ(Form->size(), QSize(1275, 722));
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);
  EXPECT_EQ(Form->GetHeightMap()->GetHeight(), 256);
  EXPECT_EQ(Form->StatusText(1), "256x256");
  EXPECT_TRUE(Form->TerrainSaved());
  EXPECT_TRUE(Form->ObjectsSaved());
  ASSERT_EQ(Form->GetProjectSettings().Layers.Count(), 1);
  EXPECT_STREQ(Form->GetProjectSettings().Layers.GetLayer(0)->Name.c_str(), "Main Heightmap");
  EXPECT_EQ(Form->GetWorkingTexture()->Width(), 64);
  EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Form->GetWorld()->GetLightCount(), 1);
  ASSERT_NE(Form->GetTerrain(), nullptr);
  EXPECT_EQ(Form->GetWorld()->GetTerrain(), Form->GetTerrain());

  // Undo is offered only once there is something to undo; the Edit menu shows the same.
  QAction* undo = Form->Action("UndoAction");
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  Form->Menu("Edit")->aboutToShow();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(Form->Action("RedoAction")->isEnabled());

  // Commands built today are enabled; those that come later stay disabled.
  EXPECT_TRUE(Form->Action("SaveAction")->isEnabled());
  EXPECT_TRUE(Form->Action("OpenAction")->isEnabled());
  EXPECT_TRUE(Form->Action("SaveAsAction")->isEnabled());
  EXPECT_EQ(Form->Action("SaveAction")->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(Form->Action("OpenAction")->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(Form->Action("RedoAction")->shortcut(), QKeySequence("Ctrl+R"));
  for (int i = 1; i <= 8; ++i)
    EXPECT_FALSE(Form->Action(("View" + std::to_string(i) + "Action").c_str())->isEnabled()) << i;
}

TEST_F(MainWindow, UndoAndRedoFromTheKeyboard) {
  Show();
  int undone = 0, redone = 0;
  Form->PushUndo(new TCountingUndo(&undone, &redone));
  EXPECT_TRUE(Form->Action("UndoAction")->isEnabled());
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(Form->Action("UndoAction")->isEnabled());
  EXPECT_TRUE(Form->Action("RedoAction")->isEnabled());
  QTest::keyClick(Form.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(redone, 1);
  // Nothing left to redo: the key does nothing.
  QTest::keyClick(Form.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(redone, 1);
}

TEST_F(MainWindow, OperationsAddedWithoutAnOpenCompositeAreNotLost) {
  // Outside a plug-in run there is no composite: the operation is deleted, not leaked (the
  // sanitizer build checks).
  int undone = 0;
  Form->AddToCompositeUndo(new TCountingUndo(&undone));
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
}

TEST_F(MainWindow, SetViewpointsEnableTheirGoToCommands) {
  Show();
  Form->Action("SetView3Action")->trigger();
  EXPECT_TRUE(Form->Action("View3Action")->isEnabled());
  EXPECT_FALSE(Form->Action("View2Action")->isEnabled());
  EXPECT_FALSE(Form->TerrainSaved()) << "a stored viewpoint is a change of the project";
  EXPECT_TRUE(Form->GetProjectSettings().Viewports[2]->Valid);
}

TEST_F(MainWindow, RenderModesSwitchTheTerrainAndTheirCommands) {
  Show();
  TKorTerrain* terrain = Form->GetTerrain();
  Form->Action("WireframeAction")->trigger();
  EXPECT_EQ(terrain->LightingStyle, 2);
  EXPECT_FALSE(Form->Action("TexturedAction")->isChecked());
  EXPECT_FALSE(Form->Action("FilterAction")->isEnabled());
  Form->Action("PointsAction")->trigger();
  EXPECT_EQ(terrain->LightingStyle, 2);
  Form->Action("ShadedAction")->trigger();
  EXPECT_EQ(terrain->LightingStyle, 1);
  Form->Action("TexturedAction")->trigger();
  EXPECT_EQ(terrain->LightingStyle, 0);
  EXPECT_TRUE(Form->Action("FilterAction")->isEnabled());
  EXPECT_EQ(Form->Action("DetailAction")->isEnabled(), Form->MultiTexture());
}

TEST_F(MainWindow, TheThreeDViewPaintsTheTerrain) {
  Show();
  TWorldCanvasComponent* canvas = Form->Canvas3d();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->FramesPainted() > 0; }, kMustComeMs));
  ASSERT_NE(Form->Renderer(), nullptr);
  // From high above the middle of the map, looking straight down, the white terrain fills the
  // middle of the view.
  TCamera& camera = *Form->GetWorld()->GetCamera();
  camera.SetPosition(TVector3d(2000, 3000, 2000));
  camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  const QImage frame = canvas->grabFramebuffer();
  ASSERT_FALSE(frame.isNull());
  const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  EXPECT_GT(middle.red(), 150) << middle.name().toStdString();
  EXPECT_GT(middle.green(), 150);
  EXPECT_GT(middle.blue(), 150);
}

// The status bar's position text follows the mouse over the 2D view: made when the panel paints,
// it shows the last of the moves made before the paint.
TEST_F(MainWindow, PositionTextFollowsTheMouse) {
  Show();
  THeightMapViewer* view = Form->HeightMapView();
  QWidget* panel = Form->findChild<QWidget*>("StatusPanel0");
  ASSERT_TRUE(view && panel);
  const QImage before = panel->grab().toImage();
  WaitForSteadyViews();
  const QPoint a = view->BitmapToScreen(TVector2d(10.5, 20.5)), b = view->BitmapToScreen(TVector2d(100.5, 40.5));
  // The moves reach the view through the window system, which may hand them over late on a
  // loaded machine: the text is awaited.
  const auto shows = [&](const QPoint& at) {
    const TVector2d cell = view->ScreenToBitmap(at.x(), at.y());
    const std::string want = FormatPositionText(cell.x, 0.0, cell.y);
    if (!QTest::qWaitFor([&] { return Form->StatusText(0).toStdString() == want; }, kMustComeMs)) {
      EXPECT_EQ(Form->StatusText(0).toStdString(), want);
    }
  };
  QTest::mouseMove(view, a);
  QTest::mouseMove(view, b);
  shows(b);
  const QImage after = panel->grab().toImage();
  EXPECT_NE(before, after) << "the panel paints the new text";
  QTest::mouseMove(view, a);
  shows(a);
}

TEST_F(MainWindow, KlinksWithoutSupportLeavesTheAddressEmpty) {
  EXPECT_NE(Form->OnlineSupportAddress(), "") << "built-in address without a links file";
  EXPECT_TRUE(Form->Action("OnlineSupportAction")->isEnabled());
  {
    std::ofstream links(Dir.File("klinks.txt"));
    links << "version=http://example.invalid/v\r\n";
  }
  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  EXPECT_EQ(Form->OnlineSupportAddress(), "");
  EXPECT_FALSE(Form->Action("OnlineSupportAction")->isEnabled()) << "nothing to open";
  {
    std::ofstream links(Dir.File("klinks.txt"));
    links << "support=http://example.invalid/help\n";
  }
  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  EXPECT_EQ(Form->OnlineSupportAddress(), "http://example.invalid/help");
  EXPECT_TRUE(Form->Action("OnlineSupportAction")->isEnabled());
}

// A project with one marker and an insert of it, saved by the window.
std::string SaveSmallProject(THeightMapEditorForm& form, const std::string& path, TScriptedDialogs& dialogs) {
  TKorvalenWorld& world = *form.GetWorld();
  auto* marker = new TKorMarker(&world);  // the world owns its objects
  marker->SetName(TSimpleString("Beacon"));
  form.GetTerrain()->AddInsert(new TKorInsert(&world, marker));
  dialogs.FileAnswers.push_back(path);
  EXPECT_TRUE(form.SaveProjectAs(true));
  return path;
}

TEST_F(MainWindow, CommandLineOpensProjectsAndObjectFiles) {
  // Fixtures: a project, an object file and a file of another kind.
  const std::string project = Dir.File("Hills.kpj");
  SaveSmallProject(*Form, project, Dialogs);
  std::filesystem::copy_file(project, Dir.File("UPPER.KPJ"));
  ASSERT_TRUE(::SaveObjectFile(Dir.File("extra.kof").c_str(), *Form->GetWorld()));
  std::filesystem::copy_file(project, Dir.File("notes.txt"));
  Form.reset();

  struct TCase {
    std::vector<std::string> Arguments;
    std::string Title;
    int Markers;
  };
  const std::vector<TCase> cases = {
      {{"\"" + project + "\""}, "Hills.kpj - Korvalen3d", 1},
      {{Dir.File("UPPER.KPJ")}, "UPPER.KPJ - Korvalen3d", 1},
      {{project, Dir.File("extra.kof")}, "Hills.kpj - Korvalen3d", 2},
      {{Dir.File("notes.txt")}, "Untitled - Korvalen3d", 0},
      {{Dir.File("missing.kpj")}, "Untitled - Korvalen3d", 0},
  };
  for (const TCase& c : cases) {
    Form = std::make_unique<THeightMapEditorForm>(c.Arguments);
    EXPECT_EQ(Title(), c.Title) << c.Arguments[0];
    EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), c.Markers) << c.Arguments[0];
    Form.reset();
  }
  EXPECT_TRUE(Dialogs.Messages.empty()) << LastMessage();
}

}  // namespace
