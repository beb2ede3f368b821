// The heightmap layer commands on the real main window: mask layers added empty and as copies,
// switched to, removed and replaced, each one undo step that undo and redo replay exactly; the
// texture that goes with each layer; erosion's new and replaced mask layers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

#include "DocumentState.h"
#include "EditorFixture.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tools/ErosionForm.h"
#include "ui/ProgressForm.h"

namespace {

class LayerCommands : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // Scales that differ from a new layer's defaults, so a layer that took the wrong ones shows.
    THeightMapEditorSettings& record = Form->GetProjectSettings();
    record.HeightScale = 0.7f;
    record.TileSize = 3000;
    record.WaterHeight = 12;
    Form->ApplyTerrainScales();
    Main()->SetWaterHeight(12);
    PaintHeights(5);
    // A recognisable project texture, shown as the main layer's working texture.
    TBitmap32& working = *Form->GetWorkingTexture();
    working.SetSize(32, 32);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        uint8_t* p = working.GetRow(y) + x * 4;
        p[0] = uint8_t(x * 8);
        p[1] = uint8_t(y * 8);
        p[2] = uint8_t(x ^ y);
        p[3] = 255;
      }
    Form->ProjectTexture()->Assign(working);
    Form->GetUndoList().Clear();
    // Room for every step of a test, however few levels the settings keep.
    Form->GetUndoList().SetLimit(100);
  }
  THeightMapLayer* Layer(int i) { return Form->GetProjectSettings().Layers.GetLayer(i); }
  THeightMapLayer* Main() { return Layer(0); }
  int LayerCount() { return Form->GetProjectSettings().Layers.Count(); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < LayerCount(); ++i) out.push_back(Layer(i)->Name.c_str());
    return out;
  }
  TDocumentState State() { return DocumentState(*Form); }

  // The command ran as one step: undo gives `before` back exactly, redo `after`.
  void ExpectOneStep(const TDocumentState& before, const TDocumentState& after, size_t stepsBefore) {
    EXPECT_EQ(Form->GetUndoList().UndoCount(), stepsBefore + 1);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Diff(State(), before), "") << "after undo";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Diff(State(), after), "") << "after redo";
  }
};

TEST_F(LayerCommands, MaskLayersAreAddedCopiedSwitchedRemovedAndReplacedOneStepEach) {
  const TDocumentState start = State();
  const std::vector<uint8_t> projectTexture = start.Project;

  // An empty mask: the live map's size, every cell 0, the project's scales, made current with a
  // white texture of the project texture's size; the main layer keeps the heights it had.
  Form->AddEmptyMaskLayer();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask"}));
  EXPECT_EQ(Form->GetEditedLayerIndex(), 1);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(10, 20), 0);
  EXPECT_EQ(Main()->Mask->GetValue(10, 20), (10 * 7 + 20 * 13 + 5) % 2000);
  EXPECT_FLOAT_EQ(Layer(1)->HeightScale, 0.7f);
  EXPECT_FLOAT_EQ(Layer(1)->TileSize, 3000);
  EXPECT_FLOAT_EQ(Layer(1)->WaterHeight, 12);
  EXPECT_EQ(Form->GetWorkingTexture()->Width(), 32);
  EXPECT_EQ(Form->GetWorkingTexture()->Height(), 32);
  EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(7, 9), 0xFFFFFFFFu);
  EXPECT_EQ(Form->ProjectTexture() ? Bytes(Form->ProjectTexture()) : std::vector<uint8_t>(), projectTexture);
  EXPECT_FALSE(Form->TerrainSaved());
  const TDocumentState oneMask = State();
  ExpectOneStep(start, oneMask, 0);

  // A stroke on the mask, then a second mask: its name is made unique.
  Form->GetHeightMap()->SetValue(3, 4, 777);
  Form->CommitHeightMap();
  Form->AddEmptyMaskLayer();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Mask", "Mask_1"}));
  EXPECT_EQ(Layer(1)->Mask->GetValue(3, 4), 777) << "the edit went into the layer it was made on";

  // A copy of the main layer keeps its heights and its scales (not a new layer's defaults).
  const TDocumentState beforeCopy = State();
  Form->AddMaskLayerCopy(Main());
  ASSERT_EQ(LayerCount(), 4);
  EXPECT_EQ(Names().back(), "Mask_2");
  EXPECT_EQ(Form->GetEditedLayerIndex(), 3);
  EXPECT_EQ(MapState(Form->GetHeightMap()), MapState(Main()->Mask.get()));
  EXPECT_FLOAT_EQ(Layer(3)->HeightScale, 0.7f);
  EXPECT_FLOAT_EQ(Layer(3)->TileSize, 3000);
  EXPECT_FLOAT_EQ(Layer(3)->WaterHeight, 12);
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().HeightScale, 0.7f);
  ExpectOneStep(beforeCopy, State(), 2);

  // A switch, with a selection that survives it (same size).
  Form->Action("SelectAllAction")->trigger();
  const TDocumentState beforeSwitch = State();
  Form->SwitchToHeightMapLayer(Layer(1));
  EXPECT_EQ(Form->GetEditedLayerIndex(), 1);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(3, 4), 777);
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  EXPECT_TRUE(Form->GetSelectionMask()->IsSelected(6, 6));
  ExpectOneStep(beforeSwitch, State(), 4);

  // The current layer removed: the main layer becomes current.
  Form->SwitchToHeightMapLayer(Layer(3));
  const size_t steps = Form->GetUndoList().UndoCount();
  const TDocumentState onLast = State();
  Form->RemoveLayer(Layer(3));
  EXPECT_EQ(LayerCount(), 3);
  EXPECT_EQ(Form->GetEditedLayerIndex(), 0);
  ExpectOneStep(onLast, State(), steps);
  // The main layer is never removed.
  Form->RemoveLayer(Main());
  EXPECT_EQ(LayerCount(), 3);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + 1);

  // A layer's map replaced (the current one: the live map follows).
  Form->SwitchToHeightMapLayer(Layer(2));
  TTileHeightMap replacement(256, 256);
  replacement.SetValue(100, 100, -300);
  const TDocumentState beforeReplace = State();
  Form->ReplaceLayerHeightMap(Layer(2), replacement);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(100, 100), -300);
  EXPECT_EQ(Form->GetShadowHeightMap()->GetValue(100, 100), -300);
  ExpectOneStep(beforeReplace, State(), steps + 2);

  // Back on the main layer, the project texture and the working texture are what they were.
  Form->SwitchToHeightMapLayer(Main());
  EXPECT_EQ(Bytes(Form->ProjectTexture()), projectTexture);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), projectTexture);

  // Undoing everything gives the document of the start.
  while (Form->GetUndoList().UndoCount() > 0) Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Diff(State(), start), "");
}

TEST_F(LayerCommands, MainToMaskToMainKeepsTheProjectTextureByteForByte) {
  const std::vector<uint8_t> project = Bytes(Form->ProjectTexture());
  Form->AddEmptyMaskLayer();
  // A mask layer without a generated texture shows a white one of the project texture's size (its
  // hand-paint is made at that size) and keeps none.
  EXPECT_EQ(Form->GetWorkingTexture()->Width(), 32);
  EXPECT_EQ(Form->GetWorkingTexture()->Height(), 32);
  Form->SwitchToHeightMapLayer(Main());
  EXPECT_EQ(Bytes(Form->ProjectTexture()), project);
  EXPECT_EQ(Bytes(Form->GetWorkingTexture()), project);
  EXPECT_EQ(Layer(1)->Texture, nullptr) << "the white stand-in is not the layer's texture";
  Form->SwitchToHeightMapLayer(Layer(1));
  Form->SwitchToHeightMapLayer(Main());
  EXPECT_EQ(Bytes(Form->ProjectTexture()), project);
}

TEST_F(LayerCommands, AnEmptyMaskInWindowedEditingHasTheWindowsSize) {
  Show();
  auto* windowMode = Form->findChild<QToolButton*>("WindowMode");
  auto* windowSize = Form->findChild<QComboBox*>("WindowSize");
  windowSize->setCurrentIndex(1);  // 64x64
  emit windowSize->activated(1);
  windowMode->click();
  ASSERT_TRUE(Form->IsWindowed());
  Form->AddEmptyMaskLayer();
  ASSERT_EQ(LayerCount(), 2);
  EXPECT_EQ(Layer(1)->Mask->GetWidth(), 64);
  EXPECT_FALSE(Form->IsWindowed()) << "the new layer has no window of its own";
  EXPECT_TRUE(Form->Action("ResizeAction")->isEnabled());
  // Back on the main layer its window comes back with it.
  Form->SwitchToHeightMapLayer(Main());
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_TRUE(windowMode->isChecked());
  EXPECT_FALSE(Form->Action("ResizeAction")->isEnabled());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 64);
}

// Erosion with the terrain left alone and both masks on new layers adds "Erosion" and "Deposit" in
// one step; a second run takes new names of its own (the taken defaults are refused); a run into the
// existing layers replaces their maps.
TEST_F(LayerCommands, ErosionAddsAndReplacesMaskLayers) {
  auto erode = [this](bool intoExisting, QString erosionName = {}, QString depositName = {}) {
    Dialogs.ModalAnswers.push_back([intoExisting, erosionName, depositName](QObject& window) {
      auto& form = static_cast<TErosionForm&>(window);
      form.ErodeTerrain->setChecked(false);
      form.CreateErosionMask->setChecked(true);
      form.CreateDepositMask->setChecked(true);
      if (intoExisting) {
        form.UseExistingErosionLayer->setChecked(true);
        form.ErosionLayers->setCurrentIndex(form.ErosionLayers->findText("Erosion"));
        form.UseExistingDepositLayer->setChecked(true);
        form.DepositLayers->setCurrentIndex(form.DepositLayers->findText("Deposit"));
      } else {
        form.UseNewErosionLayer->setChecked(true);
        form.UseNewDepositLayer->setChecked(true);
        if (!erosionName.isEmpty()) form.NewErosionLayerName->setText(erosionName);
        if (!depositName.isEmpty()) form.NewDepositLayerName->setText(depositName);
      }
      form.OkButton->click();
      return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("ErosionAction")->trigger();
  };
  const TDocumentState start = State();
  erode(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Erosion", "Deposit"}));
  EXPECT_EQ(Form->GetEditedLayerIndex(), 0);
  EXPECT_EQ(MapState(Form->GetHeightMap()), start.Live) << "the terrain was not to be eroded";
  const TDocumentState once = State();
  ExpectOneStep(start, once, 0);

  erode(false, "Erosion_1", "Deposit_1");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main Heightmap", "Erosion", "Deposit", "Erosion_1", "Deposit_1"}));
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Diff(State(), once), "");

  // Into the existing layers: their maps are replaced (the masks add up), no layer is added.
  const TMapState erosionBefore = MapState(Layer(1)->Mask.get());
  erode(true);
  ASSERT_EQ(LayerCount(), 3);
  EXPECT_NE(MapState(Layer(1)->Mask.get()), erosionBefore);
  ExpectOneStep(once, State(), 1);
}

// Erosion holds the existing layers it was given, not their names: layers renamed between the
// choice and the run (here the two masks swap names once OK is pressed) and two layers of one name
// (as an old file could hold) leave the chosen layer the one changed and the other as it was.
TEST_F(LayerCommands, ErosionIntoAnExistingLayerChangesTheLayerChosenWhateverItsName) {
  Form->AddEmptyMaskLayer();
  Form->AddEmptyMaskLayer();
  Form->SwitchToHeightMapLayer(Main());
  THeightMapLayer* first = Layer(1);
  THeightMapLayer* second = Layer(2);
  auto erodeInto = [this](THeightMapLayer* chosen, const std::function<void()>& afterOk) {
    Dialogs.ModalAnswers.push_back([chosen, afterOk](QObject& window) {
      auto& form = static_cast<TErosionForm&>(window);
      form.ErodeTerrain->setChecked(false);
      form.CreateErosionMask->setChecked(true);
      form.UseExistingErosionLayer->setChecked(true);
      form.ErosionLayers->setCurrentIndex(form.ErosionLayers->findData(QVariant::fromValue<void*>(chosen)));
      form.CreateDepositMask->setChecked(false);
      form.OkButton->click();
      afterOk();
      return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("ErosionAction")->trigger();
  };
  const struct {
    const char* Case;
    THeightMapLayer* Chosen;
    std::function<void()> AfterOk;
  } cases[] = {
      {"renamed after the choice", second, [&] { std::swap(first->Name, second->Name); }},
      {"two layers of one name", second, [&] { first->Name = second->Name = TSimpleString("Mask"); }},
      {"two layers of one name, the first chosen", first, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const TMapState firstBefore = MapState(first->Mask.get()), secondBefore = MapState(second->Mask.get());
    erodeInto(c.Chosen, c.AfterOk);
    ASSERT_EQ(LayerCount(), 3) << "no layer added";
    THeightMapLayer* other = c.Chosen == first ? second : first;
    EXPECT_NE(MapState(c.Chosen->Mask.get()), c.Chosen == first ? firstBefore : secondBefore) << "the chosen layer";
    EXPECT_EQ(MapState(other->Mask.get()), c.Chosen == first ? secondBefore : firstBefore) << "the other layer";
  }
}

// Settings changes the current layer's scales and water height in the project record only: every
// layer made from the current layer starts with those, one made from another layer with that
// layer's own, and each keeps its own afterwards.
TEST_F(LayerCommands, NewLayersTakeTheSettingsInForceForTheirSource) {
  THeightMapEditorSettings& record = Form->GetProjectSettings();
  record.WaterHeight = 100;
  record.HeightScale = 0.9f;
  record.TileSize = 2500;
  auto erodeIntoNewLayers = [this] {
    Dialogs.ModalAnswers.push_back([](QObject& window) {
      auto& form = static_cast<TErosionForm&>(window);
      form.ErodeTerrain->setChecked(false);
      form.CreateErosionMask->setChecked(true);
      form.UseNewErosionLayer->setChecked(true);
      form.CreateDepositMask->setChecked(false);
      form.OkButton->click();
      return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
    Form->Action("ErosionAction")->trigger();
  };
  TTileHeightMap drawn(256, 256);
  const struct {
    const char* Command;
    std::function<void()> Run;
  } commands[] = {
      {"Copy", [&] { Form->AddMaskLayerCopy(Main()); }},
      {"Create Mask", [&] { Form->AddMaskLayerFromMap(*Main(), drawn); }},
      {"Add Mask Layer", [&] { Form->AddEmptyMaskLayer(); }},
      {"Erosion", erodeIntoNewLayers},
  };
  for (const auto& command : commands) {
    Form->SwitchToHeightMapLayer(Main());
    command.Run();
    const THeightMapLayer* made = Layer(LayerCount() - 1);
    EXPECT_FLOAT_EQ(made->WaterHeight, 100) << command.Command;
    EXPECT_FLOAT_EQ(made->HeightScale, 0.9f) << command.Command;
    EXPECT_FLOAT_EQ(made->TileSize, 2500) << command.Command;
  }
  // From a layer that is not current: its own values, whatever the record says now.
  Form->SwitchToHeightMapLayer(Main());
  THeightMapLayer* copy = Layer(1);
  copy->SetWaterHeight(7);
  copy->SetHeightScale(0.25f);
  copy->SetTileSize(1000);
  record.WaterHeight = 55;
  Form->AddMaskLayerCopy(copy);
  EXPECT_FLOAT_EQ(Layer(LayerCount() - 1)->WaterHeight, 7);
  EXPECT_FLOAT_EQ(Layer(LayerCount() - 1)->HeightScale, 0.25f);
  EXPECT_FLOAT_EQ(Layer(LayerCount() - 1)->TileSize, 1000);
}

// "Use existing layer" with a layer of another size: the layer's map is resampled to the eroded
// map's size and the erosion mask added to it, its own content kept; one undo gives it back whole.
TEST_F(LayerCommands, ErosionIntoALayerOfAnotherSizeKeepsItsContent) {
  TTileHeightMap small(128, 128);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) small.SetValue(x, y, int16_t(x < 64 ? 3000 : -3000));
  small.RecalcMinMax();
  Form->AddMaskLayerFromMap(*Main(), small);
  Form->SwitchToHeightMapLayer(Main());
  ASSERT_EQ(Layer(1)->Mask->GetWidth(), 128);
  const TDocumentState before = State();
  const size_t steps = Form->GetUndoList().UndoCount();
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<TErosionForm&>(window);
    form.ErodeTerrain->setChecked(true);
    form.CreateErosionMask->setChecked(true);
    form.UseExistingErosionLayer->setChecked(true);
    form.ErosionLayers->setCurrentIndex(form.ErosionLayers->findText("Mask"));
    form.CreateDepositMask->setChecked(false);
    form.OkButton->click();
    return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ErosionAction")->trigger();
  const TTileHeightMap& mask = *Layer(1)->Mask;
  ASSERT_EQ(mask.GetWidth(), 256);
  ASSERT_EQ(mask.GetHeight(), 256);
  // The halves of the small map stand where they stood, at the new size, with the erosion's
  // small amounts added.
  EXPECT_NEAR(mask.GetValue(40, 100), 3000, 300);
  EXPECT_NEAR(mask.GetValue(215, 100), -3000, 300);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Diff(State(), before), "");
  EXPECT_EQ(Layer(1)->Mask->GetWidth(), 128);
}

// Eroding the terrain, the undo step's copy of the layer's map it replaces moves the bar: the bar
// goes on past the passes while the layer still holds its old map, and the eroded map is
// installed after that.
TEST_F(LayerCommands, ErosionCopiesTheReplacedMapUnderItsBar) {
  Dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<TErosionForm&>(window);
    form.ErodeTerrain->setChecked(true);
    form.CreateErosionMask->setChecked(false);
    form.CreateDepositMask->setChecked(false);
    form.OkButton->click();
    return form.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
  });
  const TMapState before = MapState(Form->GetHeightMap());
  struct TSeen {
    int Value;
    bool OldMap;
  };
  std::vector<TSeen> seen;
  QTimer::singleShot(0, Form.get(), [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TProgressForm*>(w); progress && progress->isVisible())
        QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
          seen.push_back({value, MapState(Layer(0)->Mask.get()) == before});
        });
  });
  Form->Action("ErosionAction")->trigger();
  ASSERT_NE(MapState(Layer(0)->Mask.get()), before) << "the terrain was eroded";
  int recording = 0;
  for (const TSeen& s : seen)
    if (s.Value > 85 && s.OldMap) ++recording;
  EXPECT_GT(recording, 0) << "the copy for undo reports on the bar";
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Value, 100);
}

}  // namespace
