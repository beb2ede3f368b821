// The texture paint tool in the real main window: strokes from the 2D view and from the terrain
// picked in the 3D view paint exactly the texels the stamp steps give into the working texture and
// the edited layer's hand-paint bitmap; each stroke is one undo step; the repeat timer; playback.
#include <QAbstractButton>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "editor/EditorFixture.h"
#include "editor/TestScenes.h"
#include "engine/Camera.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorvalenWorld.h"
#include "project/HeightMapEditorSettings.h"
#include "project/ProjectFile.h"
#include "shell/plugins/HostTable.h"
#include "texture/HeightMapLayer.h"
#include "texture/PaintGround.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/ui/CreateTextureProgressForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/HeightMapViewer.h"
#include "tools/paint/HandPaintTextureViewForm.h"
#include "tools/paint/PaintToolSettings.h"
#include "tools/paint/TerrainPaintTool.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image->SetPixelWord(x, y, colour(x, y));
  return image;
}

// A 24-bit picture of one colour, as a build hands it over.
TDibBitmap Flat(int32_t w, int32_t h, uint8_t blue, uint8_t green, uint8_t red) {
  TDibBitmap picture(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = picture.ScanLine(y) + x * 3;
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  return picture;
}

std::vector<uint8_t> Bytes(const TBitmap32* b) {
  return b ? std::vector<uint8_t>(b->Pixels(), b->Pixels() + b->Size()) : std::vector<uint8_t>();
}

class PaintTool : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    Form->GetProjectSettings().FillInbetweenPixels = false;
    // A 16 x 16 map under the 64 x 64 working texture: 4 texels per cell.
    TTileHeightMap map(16, 16);
    Form->SetHeightMapLayerMap(Form->GetCurrentHeightMapLayer(), map);
    Form->HeightMapView()->ZoomToFit();
    Form->GetWorkingTexture()->Fill(0xFF646464u);  // grey 100
    Form->GetDisplayedTexture()->Fill(0xFF646464u);
    TPaintToolSettings& s = *Form->GetPaintToolSettings();
    auto* white = new TPaintBrushBitmap;
    white->Name = "White";
    white->SetImage(Picture(8, 8, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
    s.FirstBrushGroup()->Add(white);
    auto* half = new TPaintBrushBitmap;
    half->Name = "Half";  // the left half black: grey mean 0
    half->SetImage(Picture(8, 8, [](int32_t x, int32_t) { return x < 4 ? 0xFF000000u : 0xFFFFFFFFu; }));
    s.FirstBrushGroup()->Add(half);
    auto* flat = new TPaintTexture;
    flat->Name = "Flat";
    flat->SetImage(Picture(4, 4, [](int32_t, int32_t) { return 0xFFC8C8C8u; }));  // 200
    s.FirstTextureGroup()->Add(flat);
    auto* ramp = new TPaintTexture;
    ramp->Name = "Ramp";  // red tells the column, green the row
    ramp->SetImage(Picture(4, 4, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(40 * x + 10) | uint32_t(40 * y + 10) << 8; }));
    s.FirstTextureGroup()->Add(ramp);
    Form->Action("PaintAction")->trigger();
    ASSERT_NE(Tool(), nullptr);
  }
  TTerrainPaintTool* Tool() { return dynamic_cast<TTerrainPaintTool*>(Form->CurrentTool()); }
  THeightMapViewer& View() { return *Form->HeightMapView(); }
  // A stroke's pixels are all taken before its press: the view has its final geometry first.
  QPoint PixelOf(float x, float y) {
    WaitForSteadyViews();
    return View().BitmapToScreen(TVector2d(x, y));
  }
  TBitmap32* Paint() { return Form->GetCurrentHeightMapLayer()->GetPaintBitmap(); }
  void Click(QPoint p) {
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, p);
  }
  // The hand-paint view of the current layer, answered with Clear and Ok.
  void ClearPaint() {
    Dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& view = dynamic_cast<THandPaintTextureViewForm&>(w);
      view.Clear->click();
      view.OkButton->click();
      return view.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->ShowPaintTexture(Form->GetCurrentHeightMapLayer());
  }
  // The next build's progress window, stopped before its build when asked; the answer waits for
  // the build to end.
  void AnswerBuild(bool stop = false) {
    Dialogs.ModalAnswers.push_back([stop](QObject& w) {
      auto& window = dynamic_cast<TCreateTextureProgressForm&>(w);
      if (stop) QTest::mouseClick(window.StopButton, Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor([&window] { return window.Finished(); }, kMustComeMs));
      return TModalResult(window.result());
    });
  }
  // The main layer's painting cleared through its hand-paint view (the project tree's), or through
  // View Paint in the Texture window kept by its Ok without a build. Answers queued before (a
  // build's) come after these.
  void ClearMainPainting(bool inTextureWindow) {
    Dialogs.ModalAnswers.push_front([](QObject& w) {
      auto& view = dynamic_cast<THandPaintTextureViewForm&>(w);
      view.Clear->click();
      view.OkButton->click();
      return view.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
    if (!inTextureWindow) {
      Form->ShowPaintTexture(Form->GetMainHeightMapLayer());
      return;
    }
    Dialogs.ModalAnswers.push_front([this](QObject& w) {
      auto& window = dynamic_cast<TTerrainTextureGeneratorForm&>(w);
      window.HeightMapsTreeView->setCurrentItem(window.HeightMapsTreeView->topLevelItem(0));
      QTest::mouseClick(window.ViewPaintButton, Qt::LeftButton);
      Dialogs.MessageAnswers.push_back(TModalResult::No);  // no build now
      QTest::mouseClick(window.OkButton, Qt::LeftButton);
      return TModalResult(window.result());
    });
    Form->Action("EditTextureSettingsAction")->trigger();
  }
  // A main layer lit from low over a bumpy 16 x 16 map, two texture layers by altitude; the texture 64 x 64.
  void UseLitLayers() {
    TTileHeightMap map(16, 16);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) map.SetValue(x, y, int16_t((x * 7 % 5) * 300 + (y * 3 % 4) * 200));
    THeightMapLayer& main = *Form->GetMainHeightMapLayer();
    Form->SetHeightMapLayerMap(&main, map);
    main.TextureLayers.AddSorted(test_scenes::SolidLayer("Low", 0, 0.5f, 0xFF3C78B4u));
    main.TextureLayers.AddSorted(test_scenes::SolidLayer("High", 0.5f, 1, 0xFFB4A05Au));
    main.Lighting = true;
    main.LightDirection = TVector3d(1, 0.5f, 0.3f);  // low, so that the slopes are shaded
    Form->GetProjectSettings().TextureSizeIndex = 1;
    Tool()->DocumentChanged();
  }
  void PressF12() {
    AnswerBuild();
    QTest::keyClick(Form.get(), Qt::Key_F12);
  }
  // The lit layers built (F12), a stroke of the "Ramp" texture on the main layer, built again: the
  // texture's bytes before the stroke and after the second build.
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> PaintedBetweenTwoBuilds() {
    UseLitLayers();
    PressF12();
    std::vector<uint8_t> bare = Bytes(Form->GetWorkingTexture());
    TTerrainPaintTool& tool = *Tool();
    tool.SetBrushWidth(8);
    tool.SetTexture("Ramp");
    Click(PixelOf(6.5f, 6.5f));
    EXPECT_NE(Bytes(Form->GetWorkingTexture()), bare);
    PressF12();
    return {std::move(bare), Bytes(Form->GetWorkingTexture())};
  }

  // The stamp steps written out: the 8 x 8 brush centred on the texel under the view pixel, the
  // paint source tiled from the texture's origin at the scale, blended by the brush's grey mean
  // times the strength into the texture; the hand-paint texel gets the source laid over it by the
  // same weight (its alpha the share covered so far), or the texture's value where painted whole.
  void Expect(TBitmap32& texture, TBitmap32& paint, QPoint pixel, const TBitmap32& source, float scale, float alpha,
              const TBitmap32& brush, const TSelectionMask* selection) {
    const TVector2d p = View().ScreenToBitmap(pixel.x(), pixel.y());
    const float tx = p.x * 4, ty = p.y * 4;
    const int32_t cx = int32_t(tx), cy = int32_t(ty);
    for (int32_t i = 0; i < 8; ++i)
      for (int32_t j = 0; j < 8; ++j) {
        const int32_t X = cx - 4 + j, Y = cy - 4 + i;
        if (X < 0 || Y < 0 || X >= 64 || Y >= 64) continue;
        if (selection && !selection->IsSelected(X, Y)) continue;
        const uint8_t* b = brush.GetPixel(j, i);
        const int32_t grey = (b[0] + b[1] + b[2]) / 3;
        if (grey == 0) continue;
        auto wrap = [](float v, int32_t n) {
          int32_t k = int32_t(std::fmod(v, float(n)));
          return k < 0 ? k + n : k;
        };
        const uint8_t* s = source.GetPixel(wrap((j + tx - 4) * scale, source.Width()), wrap((i + ty - 4) * scale, source.Height()));
        const float m = grey / 255.0f * alpha, n = 1 - m;
        uint8_t* d = texture.GetPixel(X, Y);
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(m * s[c] + n * d[c]);
        d[3] = 255;
        uint8_t* q = paint.GetPixel(X, Y);
        if (q[3] == 255) {
          std::memcpy(q, d, 4);
          continue;
        }
        const float below = n * (q[3] / 255.0f), a = m + below;
        for (int c = 0; c < 3; ++c) q[c] = uint8_t(std::min((m * s[c] + below * q[c]) / a + 0.5f, 255.0f));
        q[3] = uint8_t(std::clamp(int(a * 255.0f + 0.5f), 1, 255));
      }
  }
};

struct TStampCase {
  const char* Name;
  const char* Brush;
  const char* Texture;  // null: solid colour (0.5, 0.25, 1.0)
  float Strength;
  bool ManualScale2;
  float CellX, CellY;
  bool Selection;  // the cells x < 8 selected
};

TEST_F(PaintTool, StrokesInTheTwoDViewPaintTheTexelsOfTheStampSteps) {
  const TStampCase cases[] = {
      {"strength 0.5", "White", "Flat", 0.5f, false, 8.5f, 8.5f, false},
      {"scale 2", "White", "Ramp", 1.0f, true, 5.5f, 9.5f, false},
      {"texture scale 1, off-grid point", "White", "Ramp", 0.75f, false, 6.3f, 3.8f, false},
      {"partly outside", "White", "Ramp", 1.0f, false, 0.25f, 15.8f, false},
      {"selection", "White", "Flat", 1.0f, false, 7.6f, 7.5f, true},
      {"grey-0 brush pixels", "Half", "Ramp", 1.0f, false, 10.5f, 4.5f, false},
      {"solid colour", "White", nullptr, 0.5f, false, 12.5f, 12.5f, false},
      {"strength 0", "White", "Flat", 0.0f, false, 3.5f, 3.5f, false},
  };
  TPaintToolSettings& s = *Form->GetPaintToolSettings();
  Form->GetUndoList().SetLimit(20);
  for (const TStampCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTerrainPaintTool& tool = *Tool();
    if (c.Selection) {
      auto mask = std::make_unique<TSelectionMask>(16, 16);
      mask->SelectRect(0, 0, 8, 16, true);
      Form->SetSelectionMask(std::move(mask));
    } else {
      Form->SetSelectionMask(nullptr);
    }
    TPaintTexture* texture = c.Texture ? s.FirstTextureGroup()->Find(c.Texture) : nullptr;
    if (texture) {
      texture->AutoScale = !c.ManualScale2;
      texture->Scale = 2.0f;
    }
    tool.DocumentChanged();  // takes the selection, as after any document change
    tool.SetBrush(c.Brush);
    tool.SetBlendAlpha(c.Strength);
    tool.SetUseSolidColour(!c.Texture);
    tool.SetSolidColour(0.5f, 0.25f, 1.0f);
    if (texture) tool.SetTexture(c.Texture);
    tool.SetBrushWidth(8);

    const QPoint pixel = PixelOf(c.CellX, c.CellY);
    TBitmap32 texture0, paint0, source, brush;
    texture0.Assign(*Form->GetWorkingTexture());
    if (Paint()) paint0.Assign(*Paint()); else { paint0.SetSize(64, 64); paint0.Clear(); }
    source.Assign(*tool.GetPaintSource());
    brush.Assign(tool.GetBrushSource());
    std::unique_ptr<TSelectionMask> selection;
    if (c.Selection) {
      selection = std::make_unique<TSelectionMask>(*Form->GetSelectionMask());
      selection->Resample(64, 64);
    }
    const int32_t steps = Form->GetUndoList().UndoCount();
    if (c.Strength > 0)
      Expect(texture0, paint0, pixel, source, c.ManualScale2 ? 2.0f : 1.0f, c.Strength, brush, selection.get());
    Click(pixel);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), Bytes(&texture0));
    ASSERT_NE(Paint(), nullptr);
    EXPECT_EQ(Bytes(Paint()), Bytes(&paint0));
    // One undo step per stroke that painted; the displayed copies follow at its end.
    EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + (c.Strength > 0 ? 1 : 0));
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), Bytes(Form->GetWorkingTexture()));
    EXPECT_EQ(Bytes(Form->GetPaintDisplay()), Bytes(Paint()));
  }
  // The worked example: 100 painted with 200 at 0.5 gives 150 in the texture; the hand paint holds
  // 200 over half of the pixel.
  Form->SetSelectionMask(nullptr);
  const QPoint mid = PixelOf(8.5f, 8.5f);
  const TVector2d p = View().ScreenToBitmap(mid.x(), mid.y());
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(int(p.x * 4), int(p.y * 4))[0], 150);
  EXPECT_EQ(Paint()->PixelWord(int(p.x * 4), int(p.y * 4)), 0x80C8C8C8u);
}

TEST_F(PaintTool, EachStrokeIsOneUndoStepRestoringEveryBitmapExactly) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Ramp");
  // The new project has no texture until painted, only the white stand-in (not the grey the other
  // cases paint on); the stroke gives it one, its undo takes it back.
  Form->GetWorkingTexture()->Fill(0xFFFFFFFFu);
  Form->GetDisplayedTexture()->Fill(0xFFFFFFFFu);
  const auto working0 = Bytes(Form->GetWorkingTexture());
  const THeightMapEditorSettings& project = Form->GetProjectSettings();
  EXPECT_FALSE(project.TextureExists(Form->GetWorkingTexture()));
  const QPoint from = PixelOf(3.5f, 3.5f), to = PixelOf(6.5f, 4.5f);
  QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, View().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&View(), &move);
  // During the stroke the displayed copies still hold the state before it.
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), working0);
  QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), 1);
  const auto working1 = Bytes(Form->GetWorkingTexture()), paint1 = Bytes(Paint());
  ASSERT_NE(working1, working0);

  // The stroke made the layer's hand-paint bitmap: undone, the layer has none, as before it.
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), working0);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), working0);
  EXPECT_EQ(Paint(), nullptr);
  EXPECT_EQ(Form->GetPaintDisplay(), nullptr);
  EXPECT_FALSE(project.TextureExists(Form->GetWorkingTexture()));
  Dialogs.FileAnswers = {Dir.File("unpainted.bmp")};
  Form->Action("SaveTextureAction")->trigger();
  EXPECT_EQ(LastMessage(), "There is no texture generated yet to save. Press \"Generate\" first.");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("unpainted.bmp")));
  Form->Action("RedoAction")->trigger();
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), working1);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), working1);
  EXPECT_EQ(Bytes(Paint()), paint1);
  EXPECT_EQ(Bytes(Form->GetPaintDisplay()), paint1);
  EXPECT_TRUE(project.TextureExists(Form->GetWorkingTexture()));
  Dialogs.Messages.clear();
  Dialogs.FileAnswers = {Dir.File("painted.bmp")};
  Form->Action("SaveTextureAction")->trigger();
  EXPECT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  EXPECT_TRUE(std::filesystem::exists(Dir.File("painted.bmp")));

  // A stroke that paints nothing (strength 0) pushes nothing, so redo stays possible.
  Form->Action("UndoAction")->trigger();
  tool.SetBlendAlpha(0);
  Click(PixelOf(8.5f, 8.5f));
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
}

// View Paint's Clear on a project whose texture was never made: what lies under the painting is
// the white stand-in, and the project is untextured again (nothing to export); the clear's undo
// gives the painting back exactly.
TEST_F(PaintTool, ClearOnAProjectNeverTexturedLeavesTheStandIn) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Ramp");
  Form->GetWorkingTexture()->Fill(0xFFFFFFFFu);
  Form->GetDisplayedTexture()->Fill(0xFFFFFFFFu);
  const auto white = Bytes(Form->GetWorkingTexture());
  const THeightMapEditorSettings& project = Form->GetProjectSettings();
  Click(PixelOf(6.5f, 6.5f));
  ASSERT_FALSE(project.TextureMade);
  const auto painted = Bytes(Form->GetWorkingTexture()), paint = Bytes(Paint());
  ASSERT_NE(painted, white);

  ClearPaint();
  ASSERT_EQ(Paint(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), white);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), white);
  EXPECT_FALSE(project.TextureExists(Form->GetWorkingTexture()));
  Dialogs.FileAnswers = {Dir.File("cleared.bmp")};
  Form->Action("SaveTextureAction")->trigger();
  EXPECT_EQ(LastMessage(), "There is no texture generated yet to save. Press \"Generate\" first.");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("cleared.bmp")));

  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), painted);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), painted);
  EXPECT_EQ(Bytes(Paint()), paint);
  EXPECT_EQ(Bytes(Form->GetPaintDisplay()), paint);
  EXPECT_TRUE(project.TextureExists(Form->GetWorkingTexture()));
}

// Clearing the main layer's painting lays bare what lies under it in the project's texture, whichever
// layer is current and whichever way it is cleared (the hand-paint view of the tree, or View Paint
// in the Texture window kept by its Ok without a build): the white stand-in of a project never
// textured (also once painted, saved and reopened), the layers' build of a textured one. Undo and
// redo give the painting and the pixels back exactly.
TEST_F(PaintTool, ClearingTheMainLayersPaintingLaysBareTheProjectTexture) {
  const std::string base = Dir.File("base.kpj");
  Form->GetWorkingTexture()->Fill(0xFFFFFFFFu);
  Form->GetDisplayedTexture()->Fill(0xFFFFFFFFu);
  ASSERT_TRUE(Form->SaveProject(base));
  THeightMapLayer* main = Form->GetMainHeightMapLayer();
  auto mainTexture = [&] {
    return Bytes(Form->GetCurrentHeightMapLayer() == main ? Form->GetWorkingTexture() : Form->ProjectTexture());
  };
  enum class TState { NeverTextured, PaintedAndReopened, Built };
  for (const TState state : {TState::NeverTextured, TState::PaintedAndReopened, TState::Built})
    for (const bool maskCurrent : {false, true})
      for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(std::string(state == TState::NeverTextured        ? "never textured"
                                 : state == TState::PaintedAndReopened ? "painted, saved and reopened"
                                                                       : "built") +
                     (maskCurrent ? ", Mask current" : ", Main current") +
                     (inWindow ? ", cleared in the Texture window" : ", cleared in the tree"));
        ASSERT_TRUE(Form->LoadProject(base));
        main = Form->GetMainHeightMapLayer();
        ASSERT_FALSE(Form->GetProjectSettings().TextureMade);
        if (state == TState::Built) {
          // The main layer's own build, which the project's texture combines alone.
          const TBitmap32& working = *Form->GetWorkingTexture();
          const int32_t w = working.Width(), h = working.Height();
          THeightMapLayer preset;
          preset.TextureLayers.Add(new TTextureLayer);
          ASSERT_TRUE(Form->ApplyPresetTexture(preset));
          main->Texture = Picture(w, h, [](int32_t, int32_t) { return 0xFF5A5A5Au; });
          main->CombineMode = cmReplace;
          main->Lighting = false;
          TDibBitmap made(w, h);
          for (int32_t y = 0; y < h; ++y) std::fill_n(made.ScanLine(y), w * 3, uint8_t(0x5A));
          Form->TakeCreatedTexture(made);
          ASSERT_TRUE(Form->GetProjectSettings().TextureMade);
        }
        const auto under = Bytes(Form->GetWorkingTexture());
        TTerrainPaintTool& tool = *Tool();
        tool.SetBrushWidth(8);
        tool.SetTexture("Ramp");
        Click(PixelOf(6.5f, 6.5f));
        ASSERT_NE(main->GetPaintBitmap(), nullptr);
        if (state == TState::PaintedAndReopened) {
          const std::string painted = Dir.File("painted.kpj");
          ASSERT_TRUE(Form->SaveProject(painted));
          ASSERT_TRUE(Form->LoadProject(painted));
          main = Form->GetMainHeightMapLayer();
          ASSERT_NE(main->GetPaintBitmap(), nullptr);
          EXPECT_FALSE(Form->GetProjectSettings().TextureMade) << "the white stand-in painted is no texture made";
          EXPECT_TRUE(Form->GetProjectSettings().TextureExists(Form->GetWorkingTexture())) << "textured through its painting";
        }
        const auto painted = Bytes(Form->GetWorkingTexture());
        ASSERT_NE(painted, under);
        if (maskCurrent) {
          Form->AddEmptyMaskLayer();
          ASSERT_NE(Form->GetCurrentHeightMapLayer(), main);
        }
        const int32_t steps = Form->GetUndoList().UndoCount();
        ClearMainPainting(inWindow);
        Dialogs.MessageAnswers.clear();
        ASSERT_EQ(main->GetPaintBitmap(), nullptr);
        ASSERT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
        EXPECT_EQ(mainTexture(), under);
        Form->Action("UndoAction")->trigger();
        EXPECT_NE(main->GetPaintBitmap(), nullptr);
        EXPECT_EQ(mainTexture(), painted);
        Form->Action("RedoAction")->trigger();
        EXPECT_EQ(main->GetPaintBitmap(), nullptr);
        EXPECT_EQ(mainTexture(), under);
        // What Main shows and Export Texture takes.
        Form->SwitchToHeightMapLayer(main);
        EXPECT_EQ(Bytes(Form->GetWorkingTexture()), under);
        EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), under);
        EXPECT_EQ(Form->GetProjectSettings().TextureExists(Form->GetWorkingTexture()), state == TState::Built);
      }
}

// A paint step's undo puts its pixels back into the texture it changed only: a texture made since,
// at the same size, keeps every pixel, and so does the displayed copy. For a stroke, and for the
// hand-paint view's Clear after it, whose undo still gives the painting back to its layer.
TEST_F(PaintTool, UndoOfAStrokeLeavesATextureMadeSinceAlone) {
  for (const bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "clear" : "stroke");
    // With a texture made under it, the clear shows that texture where the stroke was.
    if (cleared) Form->TakeCreatedTexture(Flat(64, 64, 0x20, 0x40, 0x60));
    Form->GetUndoList().Clear();
    TTerrainPaintTool& tool = *Tool();
    tool.SetBrushWidth(8);
    tool.SetTexture("Ramp");
    Click(PixelOf(6.5f, 6.5f));
    ASSERT_EQ(Form->GetUndoList().UndoCount(), 1);
    if (cleared) {
      const auto painted = Bytes(Form->GetWorkingTexture());
      const int32_t steps = Form->GetUndoList().UndoCount();
      ClearPaint();
      ASSERT_EQ(Paint(), nullptr);
      ASSERT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
      ASSERT_NE(Bytes(Form->GetWorkingTexture()), painted) << "the clear changes the texture";
    }
    const TBitmap32& working = *Form->GetWorkingTexture();
    TDibBitmap made(working.Width(), working.Height());
    for (int32_t y = 0; y < made.Height(); ++y) std::fill_n(made.ScanLine(y), made.Width() * 3, uint8_t(0x5A));
    Form->TakeCreatedTexture(made);
    const auto rebuilt = Bytes(Form->GetWorkingTexture()), shown = Bytes(Form->GetDisplayedTexture());
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), rebuilt);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), shown);
    if (cleared) {
      EXPECT_NE(Paint(), nullptr) << "the painting is the user's: it comes back to the layer";
      Form->Action("RedoAction")->trigger();
      EXPECT_EQ(Paint(), nullptr);
      EXPECT_EQ(Bytes(Form->GetWorkingTexture()), rebuilt);
    } else {
      EXPECT_EQ(Paint(), nullptr) << "the stroke's painting comes off its layer";
      Form->Action("RedoAction")->trigger();
      EXPECT_NE(Paint(), nullptr);
      EXPECT_EQ(Bytes(Form->GetWorkingTexture()), rebuilt);
    }
  }
}

// Undo of a stroke after the texture was built again with it (F12) takes the painting out of that
// texture too, where the build's layers tell what lies under it: the area shows the main layer's
// build without the painting; redo lays the painting over it again.
TEST_F(PaintTool, UndoOfAStrokeAfterABuildTakesItsPaintingOutOfTheBuild) {
  THeightMapLayer& main = *Form->GetMainHeightMapLayer();
  const TBitmap32& working = *Form->GetWorkingTexture();
  const int32_t w = working.Width(), h = working.Height();
  THeightMapLayer preset;
  preset.TextureLayers.Add(new TTextureLayer);
  ASSERT_TRUE(Form->ApplyPresetTexture(preset));
  main.Texture = Picture(w, h, [](int32_t, int32_t) { return 0xFF5A5A5Au; });
  main.CombineMode = cmReplace;
  main.Lighting = false;
  TDibBitmap ground(w, h);
  for (int32_t y = 0; y < h; ++y) std::fill_n(ground.ScanLine(y), w * 3, uint8_t(0x5A));
  Form->TakeCreatedTexture(ground);
  const auto bare = Bytes(Form->GetWorkingTexture());
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Ramp");
  Click(PixelOf(6.5f, 6.5f));
  const auto painted = Bytes(Form->GetWorkingTexture());
  ASSERT_NE(painted, bare);
  // The build again, the painting laid over it as the paint shows it, with what lies under the
  // painting as the build combines it.
  TDibBitmap built;
  Form->GetWorkingTexture()->AssignToBitmap(built);
  built.SetPixelFormat(TPixelFormat::pf24Bit);
  auto under = std::make_unique<TPaintGround>();
  Form->GetProjectSettings().Layers.MakePaintGround(TDibBitmap(w, h), nullptr, nullptr, *under);
  ASSERT_TRUE(under->Built());
  Form->TakeCreatedTexture(built, std::move(under));
  const auto rebuilt = Bytes(Form->GetWorkingTexture());
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(main.GetPaintBitmap(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
  Form->Action("RedoAction")->trigger();
  ASSERT_NE(main.GetPaintBitmap(), nullptr);
  const auto again = Bytes(Form->GetWorkingTexture());
  ASSERT_EQ(again.size(), rebuilt.size());
  size_t off = 0;
  for (size_t i = 0; i < again.size(); ++i) off += std::abs(int(again[i]) - int(rebuilt[i])) > 1;
  EXPECT_EQ(off, 0u) << "redo lays the painting over the build again";
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), again);
}

// Undo and redo of a stroke across a build (F12) give, pixel for pixel, what the build gives
// without the painting and with it: the painting lies under the light as the build lays it.
TEST_F(PaintTool, UndoAndRedoOfAStrokeAcrossABuildGiveTheBuildsPixels) {
  const auto [bare, built] = PaintedBetweenTwoBuilds();
  ASSERT_NE(built, bare);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetMainHeightMapLayer()->GetPaintBitmap(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
  Form->Action("RedoAction")->trigger();
  ASSERT_NE(Form->GetMainHeightMapLayer()->GetPaintBitmap(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), built);
}

// A second textured layer combined over the main layer, by each combine mode the program offers,
// its mask rising across the stroke: the build lays the main layer's painting before that layer.
// Across a build, undo and redo of the stroke, Clear and its undo and redo give, byte for byte,
// the build without the painting and with it; a fresh build afterwards agrees.
TEST_F(PaintTool, ALaterLayerStaysOverTheMainLayersPaintingAcrossABuild) {
  auto* over = new THeightMapLayer();
  over->Name = TSimpleString("Over");
  TTileHeightMap mask(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) mask.SetValue(x, y, int16_t(std::max(0, x - 6) * 300));
  over->SetMask(mask);
  over->TextureLayers.AddSorted(test_scenes::SolidLayer("Moss", 0, 1, 0xFF30A050u));
  Form->GetProjectSettings().Layers.Add(over);
  using TStep = std::function<void()>;
  const TStep undo = [this] { Form->Action("UndoAction")->trigger(); };
  const TStep redo = [this] { Form->Action("RedoAction")->trigger(); };
  const TStep clear = [this] { ClearPaint(); };
  for (int32_t mode = 0; mode < int32_t(std::size(CombineModeCaptions)); ++mode) {
    SCOPED_TRACE(CombineModeCaptions[mode]);
    over->CombineMode = uint8_t(mode);
    Form->GetUndoList().Clear();
    const auto [bare, built] = PaintedBetweenTwoBuilds();
    ASSERT_NE(built, bare);
    // The layer is drawn over part of the stroke's area and not over the rest.
    ASSERT_NE(over->Texture, nullptr);
    int32_t covered = 0, open = 0;
    for (int32_t y = 22; y < 30; ++y)
      for (int32_t x = 22; x < 30; ++x)
        (over->SampleMask(float(x) / 64, float(y) / 64) > 0 ? covered : open) += 1;
    ASSERT_GT(covered, 0);
    ASSERT_GT(open, 0);
    const struct {
      const char* Name;
      const TStep& Act;
      const std::vector<uint8_t>& Expected;
    } steps[] = {
        {"undo of the stroke", undo, bare}, {"redo of the stroke", redo, built}, {"clear", clear, bare},
        {"undo of the clear", undo, built}, {"redo of the clear", redo, bare},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Name);
      step.Act();
      EXPECT_EQ(Bytes(Form->GetWorkingTexture()), step.Expected);
      EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), step.Expected);
    }
    ASSERT_EQ(Form->GetMainHeightMapLayer()->GetPaintBitmap(), nullptr);
    PressF12();
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare) << "a fresh build without the painting";
  }
  // The later layer changed since the build (its mask, as an edit of it leaves it, inside the
  // stroke): what the build combined is kept, so Clear gives the build without the painting, undo
  // of the stroke too, and redo lays the stroke again over it; nothing is said.
  const auto [bare, built] = PaintedBetweenTwoBuilds();
  over->Mask->SetValue(7, 7, 9000);
  Dialogs.Messages.clear();
  ClearPaint();
  EXPECT_EQ(Paint(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
  EXPECT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built) << "the clear taken back";
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Paint(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare) << "the stroke taken back is no longer drawn";
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
  Form->Action("RedoAction")->trigger();
  EXPECT_NE(Bytes(Form->GetWorkingTexture()), bare) << "the stroke drawn again";
  EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), Bytes(Form->GetWorkingTexture()));
}

// What lies under the main layer's painting is the texture as the build made it, whatever changed
// since: the heights (as an Auto Terrain edit changes them), the light turned off or moved (as
// Texture Settings' Ok answered No to building changes it). Undo and redo of a stroke across the
// build give the build's pixels without the painting and with it; Clear gives the build without
// the painting, its undo and redo the pixels back exactly; nothing is built again.
TEST_F(PaintTool, UnderThePaintingLiesTheBuildWhateverChangedSince) {
  struct TCase {
    const char* Name;
    std::function<void(THeightMapLayer&)> Change;
  };
  const TCase cases[] = {
      {"nothing changed", [](THeightMapLayer&) {}},
      {"heights changed",
       [this](THeightMapLayer&) {
         TTerrainHeightMap& live = *Form->GetHeightMap();
         for (int32_t y = 0; y < live.GetHeight(); ++y)
           for (int32_t x = 0; x < live.GetWidth(); ++x) live.SetValue(x, y, int16_t(1200 - x * 90 + y * 40));
       }},
      {"light turned off", [](THeightMapLayer& main) { main.Lighting = false; }},
      {"light moved", [](THeightMapLayer& main) { main.LightDirection = TVector3d(-1, 0.4f, -0.2f); }},
      {"shadows and influence", [](THeightMapLayer& main) {
         main.Shadows = true;
         main.LightInfluence = 90;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->GetUndoList().Clear();
    const auto [bare, built] = PaintedBetweenTwoBuilds();
    ASSERT_NE(built, bare);
    THeightMapLayer& main = *Form->GetMainHeightMapLayer();
    const size_t windows = Dialogs.ModalWindows.size();
    c.Change(main);
    const auto paint = Bytes(main.GetPaintBitmap());

    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(main.GetPaintBitmap(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Bytes(main.GetPaintBitmap()), paint);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), built);

    ClearPaint();
    ASSERT_EQ(main.GetPaintBitmap(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Bytes(main.GetPaintBitmap()), paint);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
    EXPECT_EQ(Dialogs.ModalWindows.size(), windows + 1) << "the hand-paint view only: no build";
  }
}

// A project built, painted, built again, its heights changed, saved and reopened: the file keeps
// the texture as the build made it under the painting, so clearing the main layer's painting,
// from the tree or the Texture window, gives, pixel for pixel, the texture as it was before the
// painting, with no build begun; undo and redo give the painting and its pixels back exactly.
TEST_F(PaintTool, ClearAfterReopenGivesBackTheTextureBeforeThePainting) {
  const auto [bare, built] = PaintedBetweenTwoBuilds();
  ASSERT_NE(built, bare);
  TTerrainHeightMap& live = *Form->GetHeightMap();
  for (int32_t y = 0; y < live.GetHeight(); ++y)
    for (int32_t x = 0; x < live.GetWidth(); ++x) live.SetValue(x, y, int16_t(x * 130 + (y % 3) * 250));
  const std::string file = Dir.File("painted.kpj");
  ASSERT_TRUE(Form->SaveProject(file));
  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "cleared in the Texture window" : "cleared in the tree");
    ASSERT_TRUE(Form->LoadProject(file));
    THeightMapLayer* main = Form->GetMainHeightMapLayer();
    ASSERT_TRUE(Form->GetProjectSettings().TextureMade);
    ASSERT_EQ(Bytes(Form->GetWorkingTexture()), built);
    const auto paint = Bytes(main->GetPaintBitmap());
    ASSERT_FALSE(paint.empty());
    ClearMainPainting(inWindow);
    Dialogs.MessageAnswers.clear();
    ASSERT_TRUE(Dialogs.ModalAnswers.empty());
    EXPECT_NE(Dialogs.ModalWindows.back(), "TCreateTextureProgressForm");
    ASSERT_EQ(main->GetPaintBitmap(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), bare);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Bytes(main->GetPaintBitmap()), paint);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(main->GetPaintBitmap(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), bare);
  }
  EXPECT_EQ(std::count(Dialogs.ModalWindows.begin(), Dialogs.ModalWindows.end(), "TCreateTextureProgressForm"), 2)
      << "the two builds before the save only";
}

// A project file that does not keep what lies under its painting (as every file written before it
// was kept): the texture cannot be told apart from the painting, so Clear takes the painting off
// the layer and leaves the texture as it is, rather than building one from what may have changed,
// and tells the person so, from the tree and from the Texture window alike.
TEST_F(PaintTool, ClearOnAnOlderFileLeavesTheTexture) {
  const auto [bare, built] = PaintedBetweenTwoBuilds();
  const std::string file = Dir.File("older.kpj");
  ASSERT_TRUE(Form->SaveProject(file));
  // The file as an older program writes it: nothing after the body's records.
  THeightMapEditorSettings record;
  TTerrainHeightMap map;
  TBitmap32 texture(true), unpainted;
  TNamedSavedPoints points;
  record.HeightMap = &map;
  record.Texture = &texture;
  record.UnpaintedTexture = &unpainted;
  record.PointGroups = &points;
  ASSERT_TRUE(LoadProjectFile(record, file.c_str()));
  ASSERT_EQ(Bytes(&unpainted), bare);
  record.UnpaintedTexture = nullptr;
  ASSERT_TRUE(SaveProjectFile(record, file.c_str()));

  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "cleared in the Texture window" : "cleared in the tree");
    ASSERT_TRUE(Form->LoadProject(file));
    ASSERT_EQ(Bytes(Form->GetWorkingTexture()), built);
    const auto paint = Bytes(Form->GetMainHeightMapLayer()->GetPaintBitmap());
    Dialogs.Messages.clear();
    ClearMainPainting(inWindow);
    Dialogs.MessageAnswers.clear();
    EXPECT_EQ(Form->GetMainHeightMapLayer()->GetPaintBitmap(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
    const auto said = std::count_if(Dialogs.Messages.begin(), Dialogs.Messages.end(), [](const TMessageRequest& m) {
      return m.Text.find("texture under the main layer's painting is not known") != std::string::npos &&
             m.Text.find("file does not hold it") != std::string::npos &&
             m.Text.find("stays in the texture") != std::string::npos;
    });
    EXPECT_EQ(said, 1) << LastMessage();
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Bytes(Form->GetMainHeightMapLayer()->GetPaintBitmap()), paint);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), built);
  }
  EXPECT_EQ(std::count(Dialogs.ModalWindows.begin(), Dialogs.ModalWindows.end(), "TCreateTextureProgressForm"), 2);
}

// A plug-in's texture (SetTexture), on a main layer with texture layers built, is what lies under
// the main layer's painting: Clear gives it back exactly, whether the stroke came before the
// plug-in's texture or after it.
TEST_F(PaintTool, ClearGivesBackAPluginsTexture) {
  for (const bool strokeFirst : {true, false}) {
    SCOPED_TRACE(strokeFirst ? "stroke before the plug-in's texture" : "stroke after it");
    UseLitLayers();
    PressF12();
    ASSERT_NE(Form->GetMainHeightMapLayer()->Texture, nullptr);
    TTerrainPaintTool& tool = *Tool();
    tool.SetBrushWidth(8);
    tool.SetTexture("Ramp");
    if (strokeFirst) Click(PixelOf(6.5f, 6.5f));
    const TBitmap32& working = *Form->GetWorkingTexture();
    const int32_t w = working.Width(), h = working.Height();
    std::vector<uint32_t> words(size_t(w) * size_t(h));
    for (size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
    Form->PluginHostTable()->SetTexture(w, h, words.data());
    const auto plugins = Bytes(Form->GetWorkingTexture());
    if (!strokeFirst) Click(PixelOf(6.5f, 6.5f));
    ASSERT_NE(Paint(), nullptr);
    ClearPaint();
    EXPECT_EQ(Paint(), nullptr);
    EXPECT_EQ(Bytes(Form->GetWorkingTexture()), plugins);
    EXPECT_EQ(Bytes(Form->GetDisplayedTexture()), plugins);
  }
}

// A texture no layer can make (a plug-in's, on layers without texture layers) is no build: Clear
// takes the painting off the layer and leaves the texture as it is, with no build begun.
TEST_F(PaintTool, ClearOnATextureNoLayerMakesLeavesTheTexture) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Ramp");
  Click(PixelOf(6.5f, 6.5f));
  Form->GetProjectSettings().TextureMade = true;
  const auto painted = Bytes(Form->GetWorkingTexture());
  ClearPaint();
  EXPECT_EQ(Paint(), nullptr);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), painted);
  EXPECT_EQ(std::count(Dialogs.ModalWindows.begin(), Dialogs.ModalWindows.end(), "TCreateTextureProgressForm"), 0);
}

// A layer without a texture of its own is shown and painted on a white stand-in: its paint stays
// in what it shows after switching to another layer and back, and a second stroke adds to it.
TEST_F(PaintTool, PaintOnALayerWithoutATextureStaysAfterASwitch) {
  Form->AddEmptyMaskLayer();
  THeightMapLayer* mask = Form->GetCurrentHeightMapLayer();
  ASSERT_NE(mask, Form->GetMainHeightMapLayer());
  ASSERT_EQ(mask->Texture, nullptr);
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetBlendAlpha(0.5f);
  tool.SetUseSolidColour(true);
  tool.SetSolidColour(0.0f, 0.0f, 1.0f);
  Click(PixelOf(4.5f, 4.5f));
  ASSERT_NE(Form->GetWorkingTexture()->PixelWord(18, 18), 0xFFFFFFFFu);
  auto near = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(int(a[i]) - int(b[i])) > 1) return false;
    return true;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto painted = Bytes(Form->GetWorkingTexture());
    Form->SwitchToHeightMapLayer(Form->GetMainHeightMapLayer());
    Form->SwitchToHeightMapLayer(mask);
    EXPECT_TRUE(near(Bytes(Form->GetWorkingTexture()), painted));
    EXPECT_TRUE(near(Bytes(Form->GetDisplayedTexture()), painted));
    Click(PixelOf(10.5f, 10.5f));  // the second round: both strokes
  }
  EXPECT_NE(Form->GetWorkingTexture()->PixelWord(18, 18), 0xFFFFFFFFu);
}

TEST_F(PaintTool, TheRepeatTimerStampsWhileTheButtonIsHeld) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Flat");
  tool.SetBlendAlpha(0.5f);
  const QPoint p = PixelOf(8.5f, 8.5f);
  const TVector2d c = View().ScreenToBitmap(p.x(), p.y());
  auto value = [&] { return int(Form->GetWorkingTexture()->GetPixel(int(c.x * 4), int(c.y * 4))[0]); };
  QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(value(), 150);
  EXPECT_TRUE(tool.RepeatTimer().isActive());
  EXPECT_EQ(tool.RepeatTimer().interval(), 400);
  // Each tick is one more stamp: 150 -> 175 -> 187 -> 193.
  const int expected[] = {175, 187, 193};
  for (int k : expected) {
    tool.RepeatTick();
    EXPECT_EQ(value(), k);
    EXPECT_EQ(tool.RepeatTimer().interval(), 100);
  }
  QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_FALSE(tool.RepeatTimer().isActive());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  // After a stroke that ended with a repeat, the next press waits 100 ms for its first repeat.
  QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(tool.RepeatTimer().interval(), 100);
  // Held still, the timer itself repeats.
  const int before = value();
  EXPECT_TRUE(QTest::qWaitFor([&] { return value() > before; }, kMustComeMs)) << "awaited a repeat's stamp";
  QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
}

TEST_F(PaintTool, RepeatsOfARecordedStrokeStayInItsOneGroupAndPlayBackAsOneStep) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Flat");
  const QPoint from = PixelOf(4.5f, 4.5f), to = PixelOf(9.5f, 6.5f);
  Form->findChild<QAbstractButton*>("RecordButton")->click();
  QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, from);
  tool.RepeatTick();
  tool.RepeatTick();
  QMouseEvent move(QEvent::MouseMove, to, View().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&View(), &move);
  QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, to);
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });
  Form->findChild<QAbstractButton*>("StopRecordingButton")->click();
  ASSERT_EQ(Form->GetSavedPoints()->Count(), 1);
  const THMPointGroupList* list = Form->GetSavedPoints()->Lists(0);
  ASSERT_EQ(list->Count(), 1);  // the press and the move, the repeats between them: one group
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  Form->findChild<QAbstractButton*>("PlaybackButton")->click();
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  // As the stroke painted it: one stamp at the end (the release is not recorded).
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(38, 26)[0], 150);
}

TEST_F(PaintTool, PlaybackOfOnePointIsOneStampInOneCompositeStep) {
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Flat");
  THMPointGroupList list;
  auto* group = new TPointGroup;
  group->Add(new TVector2d(8.5f, 8.5f));
  list.Add(group);
  tool.Playback(&list);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(34, 34)[0], 150);  // one stamp, not two
  EXPECT_EQ(Form->GetDisplayedTexture()->GetPixel(34, 34)[0], 150);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(34, 34)[0], 100);
  // Nothing painted: nothing pushed.
  tool.SetBlendAlpha(0);
  tool.Playback(&list);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
}

TEST_F(PaintTool, AHandPaintBitmapOfAnotherSizeIsResampledBeforeTheStroke) {
  // Left from a texture of half the size: painted red, opaque.
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  layer->Paint = std::make_unique<TBitmap32>();
  layer->Paint->SetSize(32, 32);
  layer->Paint->Fill(0xFF0000FFu);
  TTerrainPaintTool& tool = *Tool();
  tool.SetBrushWidth(8);
  tool.SetTexture("Flat");
  Click(PixelOf(15.9f, 15.9f));  // the stamp reaches past the far corner
  ASSERT_EQ(Paint()->Width(), 64);
  ASSERT_EQ(Paint()->Height(), 64);
  EXPECT_EQ(Paint()->PixelWord(5, 5), 0xFF0000FFu);  // the old painting, resampled
  EXPECT_EQ(Paint()->GetPixel(63, 63)[0], Form->GetWorkingTexture()->GetPixel(63, 63)[0]);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(63, 63)[0], 150);
  // Undo gives back the resampled bitmap as it was before the stroke.
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Paint()->PixelWord(63, 63), 0xFF0000FFu);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(63, 63)[0], 100);
}

TEST_F(PaintTool, InWindowedEditingTheStrokeAndTheSelectionLandOnTheWindowsTexels) {
  // The window holds the cells 8..15 of both axes; its selection the window's cells x < 4.
  auto mask = std::make_unique<TSelectionMask>(8, 8);
  mask->SelectRect(0, 0, 4, 8, true);
  std::unique_ptr<TSelectionMask> old;
  Form->SetEditWindow(TAreaRect(8, 8, 16, 16), true, old, std::move(mask));
  ASSERT_TRUE(Form->IsWindowed());
  TTerrainPaintTool& tool = *Tool();
  tool.DocumentChanged();
  tool.SetBrushWidth(8);
  tool.SetTexture("Flat");
  tool.SetBlendAlpha(0.5f);
  EXPECT_FLOAT_EQ(tool.TexelsPerCellX(), 4.0f);
  const QPoint pixel = PixelOf(3.5f, 2.5f);  // the whole map's cell (11.5, 10.5)
  const TVector2d p = View().ScreenToBitmap(pixel.x(), pixel.y());
  Click(pixel);
  const int32_t cx = int32_t((p.x + 8) * 4), cy = int32_t((p.y + 8) * 4);
  ASSERT_GE(cx, 44);
  ASSERT_LE(cx, 47);
  // Painted left of the selection's edge (texel 46 = the window's texel 14 and beyond is out).
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(cx - 3, cy)[0], 150);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(45, cy)[0], 150);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(46, cy)[0], 100);
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(cx + 3, cy)[0], 100);
  // Nothing at the window-relative place.
  EXPECT_EQ(Form->GetWorkingTexture()->GetPixel(cx - 32, cy - 32)[0], 100);
}

// The brush and texture chosen stay the tool's through renames made since, even when another
// item takes the old name: the settings dialog works on a copy of the settings and puts it back
// whole, as here. The names the tool answers (kept for the next run) follow the renames.
TEST_F(PaintTool, ARenameAfterChoosingChangesNothingOfWhatIsPainted) {
  TPaintToolSettings& s = *Form->GetPaintToolSettings();
  TTerrainPaintTool& tool = *Tool();
  tool.SetUseSolidColour(false);
  tool.SetBrush("Half");
  tool.SetTexture("Ramp");
  const std::vector<uint8_t> half = Bytes(s.FirstBrushGroup()->Find("Half")->Image.get());
  const std::vector<uint8_t> ramp = Bytes(s.FirstTextureGroup()->Find("Ramp")->Image.get());
  ASSERT_EQ(Bytes(&tool.GetBrushSource()), half);
  ASSERT_EQ(Bytes(tool.GetPaintSource()), ramp);

  TPaintToolSettings edited;
  edited.Assign(s);
  edited.FirstBrushGroup()->Find("Half")->Name = "Halved";
  edited.FirstBrushGroup()->Find("White")->Name = "Half";
  edited.FirstTextureGroup()->Find("Ramp")->Name = "Slope";
  edited.FirstTextureGroup()->Find("Flat")->Name = "Ramp";
  edited.FirstBrushGroup()->Name = "Renamed brushes";
  s.Assign(edited);

  // As after any change of the document, and after a return from the solid colour.
  tool.DocumentChanged();
  tool.SetUseSolidColour(true);
  tool.SetUseSolidColour(false);
  EXPECT_EQ(Bytes(&tool.GetBrushSource()), half);
  EXPECT_EQ(Bytes(tool.GetPaintSource()), ramp);
  EXPECT_EQ(tool.GetBrushGroupName(), "Renamed brushes");
  EXPECT_EQ(tool.GetBrushName(), "Halved");
  EXPECT_EQ(tool.GetTextureName(), "Slope");

  // One deleted gives way to the first of its group.
  edited.Assign(s);
  edited.FirstTextureGroup()->Delete(edited.FirstTextureGroup()->Find("Slope"));
  s.Assign(edited);
  tool.DocumentChanged();
  EXPECT_EQ(tool.GetTextureName(), s.FirstTextureGroup()->First()->Name);
  EXPECT_EQ(Bytes(tool.GetPaintSource()), Bytes(s.FirstTextureGroup()->First()->Image.get()));
}

TEST_F(PaintTool, TheLayersTextureGroupFollowsItsTextureLayers) {
  TPaintToolSettings& s = *Form->GetPaintToolSettings();
  EXPECT_EQ(s.FindTextureGroup(LayerTexturesName), nullptr);  // no texture layers yet
  THeightMapLayer preset;
  auto* sand = new TTextureLayer;
  sand->Name = "Sand";
  preset.TextureLayers.Add(sand);
  ASSERT_TRUE(Form->ApplyPresetTexture(preset));
  Tool()->DocumentChanged();  // as after any change of the document
  const TPaintTextureList* group = s.FindTextureGroup(LayerTexturesName);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Count(), 1);
  EXPECT_EQ(group->First()->Name, "Sand");
  // A new project drops it; the tool builds it again from the new layer, which has none.
  Form->NewProject(false);
  EXPECT_EQ(s.FindTextureGroup(LayerTexturesName), nullptr);
}

TEST_F(PaintTool, AStrokeOnTheTerrainInTheThreeDViewPaintsAndShows) {
  TTerrainPaintTool& tool = *Tool();
  // Answered Yes by default, the offer switched the view to Textured.
  EXPECT_TRUE(Form->Action("TexturedAction")->isChecked());
  tool.SetBrushWidth(16);
  tool.SetBlendAlpha(1.0f);
  tool.SetUseSolidColour(true);
  tool.SetSolidColour(1.0f, 0.0f, 0.0f);
  TWorldCanvasComponent* canvas = Form->Canvas3d();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr && Form->FramesPainted() > 0; }, kMustComeMs));
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const float w = Form->GetHeightMap()->WorldWidth;
  camera.SetPosition(TVector3d(w / 2, w, w / 2));
  camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  const QImage before = canvas->grabFramebuffer();
  const QPoint middle(canvas->width() / 2, canvas->height() / 2);
  const TVector2d cell = Form->ScreenToHeightMap(middle.x(), middle.y());
  const QPoint pixel = View().BitmapToScreen(cell);
  const TVector2d stamped = View().ScreenToBitmap(pixel.x(), pixel.y());
  QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, middle);
  QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, middle);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  const uint8_t* t = Form->GetWorkingTexture()->GetPixel(int(stamped.x * 4), int(stamped.y * 4));
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(Paint()->GetPixel(int(stamped.x * 4), int(stamped.y * 4))[0], 255);
  // The 3D view shows it (only the stamped rectangle went up again): red where it was grey. The
  // pixel is beside the brush circle's centre mark.
  const QPoint beside = middle + QPoint(20, 20);
  const QColor was = before.pixelColor(beside);
  const QColor now = canvas->grabFramebuffer().pixelColor(beside);
  EXPECT_LT(std::abs(was.red() - was.green()), 20);
  EXPECT_GT(now.red(), now.green() + 60);
}

}  // namespace
