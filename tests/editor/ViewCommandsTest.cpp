// The view commands read back as pixels: render modes, water, the 2D shading and zoom.
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>

#include "EditorFixture.h"
#include "components/NumberEdit.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "shell/HeightMapEditorSettingsForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/HeightMapViewer.h"

namespace {

class ViewCommands : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr && Form->FramesPainted() > 0; }, kMustComeMs));
    // Straight down on the middle of the map.
    TCamera& camera = *Form->GetWorld()->GetCamera();
    camera.SetPosition(TVector3d(2000, 3000, 2000));
    camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  }
  QImage Frame() { return Form->Canvas3d()->grabFramebuffer(); }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); y += 4)
      for (int x = 0; x < a.width(); x += 4) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
};

TEST_F(ViewCommands, RenderModesChangeThePicture) {
  Form->GetTerrain()->SetWaterVisible(false);
  // Low enough that the mesh's lines lie pixels apart.
  Form->GetWorld()->GetCamera()->SetPosition(TVector3d(2000, 1000, 2000));
  const QImage textured = Frame();
  Form->Action("WireframeAction")->trigger();
  const QImage wireframe = Frame();
  EXPECT_GT(Differing(textured, wireframe), 100);
  // Between the lines the background shows.
  int background = 0;
  for (int x = 0; x < wireframe.width(); ++x) background += wireframe.pixelColor(x, wireframe.height() / 2 + 3).value() < 40;
  EXPECT_GT(background, wireframe.width() / 4);
  Form->Action("ShadedAction")->trigger();
  EXPECT_GT(Differing(wireframe, Frame()), 100);

  // The mode already chosen asks for no repaint. The count is taken once the paints already owed
  // (a late expose, the mode changes above) are drawn, so that none of them counts as the command's.
  ASSERT_TRUE(WaitUntilSteady([&] { return std::to_string(Form->FramesPainted()); }, 300))
      << "awaited the 3D view's owed paints; painted " << Form->FramesPainted();
  const int frames = Form->FramesPainted();
  Form->Action("ShadedAction")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Form->FramesPainted(), frames);
}

TEST_F(ViewCommands, WaterComesAndGoes) {
  // The flat map lies below the water height; a dark texture lets the pale water show.
  Form->GetWorkingTexture()->Fill(0xFF202020u);
  Form->RefreshTerrainTexture();
  QAction* water = Form->Action("WaterAction");
  water->setChecked(true);
  water->trigger();  // a checkable action toggles: now hidden
  const QImage hidden = Frame();
  water->trigger();
  EXPECT_TRUE(Form->GetTerrain()->IsWaterVisible());
  EXPECT_GT(Differing(hidden, Frame()), 100);
}

TEST_F(ViewCommands, LightShadesTheTwoDPictureAndZoomScalesIt) {
  PaintHeights(5);
  Form->RedrawHeightMapBitmap();
  auto pictureOf = [&] {
    const TDibBitmap& b = *Form->HeightMapBitmap();
    std::vector<uint8_t> bytes;
    for (int y = 0; y < b.Height(); ++y) bytes.insert(bytes.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 4);
    return bytes;
  };
  QAction* light = Form->Action("LightAction");
  ASSERT_TRUE(light->isChecked());
  const std::vector<uint8_t> shaded = pictureOf();
  light->trigger();
  const std::vector<uint8_t> grey = pictureOf();
  EXPECT_NE(shaded, grey);
  // Grey levels: every pixel's three colours alike, each the height's level.
  const TDibBitmap& b = *Form->HeightMapBitmap();
  const uint8_t* p = b.ScanLine(10) + 20 * 4;
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);

  THeightMapViewer& view = *Form->HeightMapView();
  const double fitted = view.GetScale();
  Form->Action("ZoomInAction")->trigger();
  EXPECT_NEAR(view.GetScale(), fitted * 2, 1e-9);
  Form->Action("ZoomOutAction")->trigger();
  Form->Action("ZoomOutAction")->trigger();
  EXPECT_NEAR(view.GetScale(), fitted * 0.5, 1e-9);
  Form->Action("ExtentsAction")->trigger();
  EXPECT_NEAR(view.GetScale(), fitted, 1e-9);
}

// Zoom In and Zoom Out keep the cell under the middle of the view where it is, also on a map
// larger than the view, whose own middle lies outside it as a view point.
TEST_F(ViewCommands, ZoomKeepsTheCellUnderTheViewsMiddle) {
  AnswerNewWithCustomSize(1024, 1024, true);
  Form->Action("NewAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 1024);
  THeightMapViewer& view = *Form->HeightMapView();
  ASSERT_LT(view.width(), 1024);
  const int cx = view.width() / 2, cy = view.height() / 2;
  const TVector2d middle = view.ScreenToBitmap(cx, cy);
  for (const char* action : {"ZoomInAction", "ZoomInAction", "ZoomOutAction", "ZoomOutAction", "ZoomOutAction"}) {
    const double scale = view.GetScale();
    Form->Action(action)->trigger();
    EXPECT_NE(view.GetScale(), scale) << action;
    const TVector2d now = view.ScreenToBitmap(cx, cy);
    EXPECT_NEAR(now.x, middle.x, 1e-6) << action;
    EXPECT_NEAR(now.y, middle.y, 1e-6) << action;
  }
}

// An insert's text label, seen from above, in the colour the settings dialog's "Text Colour:" gives
// it; Show Object Text takes it away and brings it back, and the choice is stored.
TEST_F(ViewCommands, ObjectTextDrawsTheLabelsInTheChosenColour) {
  Form->GetTerrain()->SetWaterVisible(false);
  TKorvalenWorld& world = *Form->GetWorld();
  auto* post = new TKorMarker(&world);  // the world owns its objects
  post->SetShape(MarkerCube, 2);
  auto* insert = new TKorMeshInsert(&world, post);
  TMatrix at;
  at.Translate(2000, 0, 2000);
  insert->SetLocalMatrix(at);
  insert->TextLabel = "CAMP CAMP CAMP";
  Form->GetTerrain()->AddInsert(insert);
  Form->GetWorld()->GetCamera()->SetPosition(TVector3d(2000, 600, 2000));
  auto red = [&] {
    const QImage frame = Frame();
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QColor c = frame.pixelColor(x, y);
        n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
      }
    return n;
  };
  QAction* show = Form->Action("ShowObjectTextAction");
  ASSERT_TRUE(show->isEnabled());
  ASSERT_TRUE(show->isChecked()) << "object text is shown by default";
  EXPECT_EQ(red(), 0);

  // Text Colour: red, through the colour picker of the settings dialog.
  Dialogs.ModalAnswers.push_back([this](QObject& window) {
    auto& form = static_cast<THeightMapEditorSettingsForm&>(window);
    Dialogs.ModalAnswers.push_back([](QObject& picker) {
      static_cast<QColorDialog&>(picker).setCurrentColor(QColor(255, 0, 0));
      return TModalResult::OK;
    });
    form.Button1->click();
    form.OkButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("SettingsAction")->trigger();
  EXPECT_GT(red(), 20) << "the label in the chosen colour";

  show->trigger();
  EXPECT_FALSE(Form->GetProjectSettings().DrawTextLabels);
  EXPECT_EQ(red(), 0);
  show->trigger();
  EXPECT_TRUE(Form->GetProjectSettings().DrawTextLabels);
  EXPECT_GT(red(), 20);
}

}  // namespace

namespace {

using SettingsCommand = EditorFixture;

TEST_F(SettingsCommand, SettingsOkAppliesTheValuesAndCancelNothing) {
  // Typed into the real dialog: undo levels and the region covered.
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightMapEditorSettingsForm&>(window);
    form.UndoLevels->selectAll();
    QTest::keyClicks(form.UndoLevels, "12");
    form.TileSize1->Edit()->selectAll();
    QTest::keyClicks(form.TileSize1->Edit(), "8000");
    QTest::keyClick(form.TileSize1->Edit(), Qt::Key_Tab);
    form.OkButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("SettingsAction")->trigger();
  EXPECT_EQ(Form->GetUndoList().Limit(), 12);
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().TileSize, 8000);
  EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, 8000) << "the map covers the new region";
  EXPECT_FLOAT_EQ(Form->GetTerrain()->GetSizeX(), 8000);

  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  Form->Action("SettingsAction")->trigger();
  EXPECT_EQ(Form->GetUndoList().Limit(), 12);
}

}  // namespace
