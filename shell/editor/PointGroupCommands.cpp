// Recording, naming and playing back point groups (the bar under the tool bars), and erosion of a
// layer: whole-layer commands that end in one undo step.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/Streams.h"
#include "foundation/UndoList.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/WidgetDialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/LongCommand.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/ErosionForm.h"
#include "tools/SavedPointsEditForm.h"
#include "tools/SavedPointsNameForm.h"
#include "tools/TerrainTool.h"
#include "tools/undo/LayerUndo.h"

void THeightMapEditorForm::BuildPointGroupBar() {
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(2, 1, 2, 1);
  bar->addWidget(new QLabel("Point groups:", Panel1));
  PointGroups = new QComboBox(Panel1);
  PointGroups->setObjectName("PointGroups");
  PointGroups->setMinimumWidth(160);
  bar->addWidget(PointGroups);
  auto button = [this, bar](const char* name, const char* text, bool checkable) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
  };
  RecordButton = button("RecordButton", "Record", true);
  StopRecordingButton = button("StopRecordingButton", "Stop", true);
  PlaybackButton = button("PlaybackButton", "Play", true);
  EditPointGroups = button("EditPointGroups", "...", false);
  bar->addStretch(1);
  connect(RecordButton, &QToolButton::clicked, this, [this] { RecordButtonClick(); });
  connect(StopRecordingButton, &QToolButton::clicked, this, [this] { StopRecordingButtonClick(); });
  connect(PlaybackButton, &QToolButton::clicked, this, [this] { PlaybackButtonClick(); });
  connect(EditPointGroups, &QToolButton::clicked, this, [this] { EditPointGroupsClick(); });
  // The recording state the set-up leaves: not recording.
  RecordButton->setChecked(false);
  PlaybackButton->setChecked(false);
  StopRecordingButton->setChecked(true);
}

void THeightMapEditorForm::RecordButtonClick() {
  RecordButton->setChecked(true);
  if (FSavedPoints->IsRecording()) return;
  const THeightMapLayer* layer = GetCurrentHeightMapLayer();
  FSavedPoints->BeginRecording(layer && layer->Mask ? *layer->Mask : static_cast<const TTileHeightMap&>(*FHeightMap));
  StopRecordingButton->setChecked(false);
  PlaybackButton->setEnabled(false);
}

void THeightMapEditorForm::StopRecordingButtonClick() {
  if (FSavedPoints->IsRecording()) {
    TSavedPointsNameForm names(this);
    // Groups are chosen by name: a name another group holds is refused, as a rename's is, and the
    // name offered is a free one.
    names.SetPointsName(FSavedPoints->FreeName(TSimpleString(TNamedSavedPoints::DefaultName)));
    names.SetNameTaken([this](const TSimpleString& name) { return FSavedPoints->Find(name) != nullptr; });
    if (ExecModal(names) == TModalResult::OK) {
      FillPointGroupList(FSavedPoints->EndRecording(names.GetPointsName()));
      PointGroupsChanged();
    } else {
      FSavedPoints->CancelRecording();
    }
  }
  ShowRecordingStopped();
}

void THeightMapEditorForm::ShowRecordingStopped() {
  if (!RecordButton) return;
  RecordButton->setChecked(false);
  StopRecordingButton->setChecked(true);
  PlaybackButton->setEnabled(true);
}

void THeightMapEditorForm::StopRecordingPoints() {
  if (!FSavedPoints || !FSavedPoints->IsRecording()) return;
  StopRecordingButtonClick();
}

void THeightMapEditorForm::EndRecordingForSize(int32_t width, int32_t height) {
  if (!FSavedPoints || !FSavedPoints->IsRecording()) return;
  const THMPointGroupList* list = FSavedPoints->RecordingList();
  if (list && list->Width == width && list->Height == height) return;
  // A list replays its points scaled from the one size it was recorded on: strokes on a map of
  // another size would land in the wrong place. What was recorded is kept, under the name Stop
  // offers, and the recording ends. (This runs inside undo steps too, so it asks nothing.)
  if (list && list->Count() > 0) {
    FillPointGroupList(FSavedPoints->EndRecording(TSimpleString(TNamedSavedPoints::DefaultName)));
    PointGroupsChanged();
  } else {
    FSavedPoints->CancelRecording();
  }
  ShowRecordingStopped();
}

void THeightMapEditorForm::FillPointGroupList(int32_t index) {
  if (!PointGroups) return;
  PointGroups->clear();
  for (int32_t i = 0; i < FSavedPoints->Count(); ++i) PointGroups->addItem(FSavedPoints->Lists(i)->Name.c_str());
  const int32_t count = FSavedPoints->Count();
  PointGroups->setCurrentIndex(count == 0 ? -1 : (index >= 0 && index < count ? index : 0));
}

void THeightMapEditorForm::PlaybackButtonClick() {
  if (FTool && PointGroups->currentIndex() >= 0) {
    const THMPointGroupList* list = FSavedPoints->Find(TSimpleString(PointGroups->currentText().toStdString()));
    FTool->Playback(list);
  }
  PlaybackButton->setChecked(false);
}

namespace {
// The groups as the project file holds them: equal bytes, nothing a save would write differs.
std::vector<uint8_t> PointGroupBytes(const TNamedSavedPoints& points) {
  TSimpleByteArray bytes;
  TOMemStream stream(bytes);
  points.Write(stream);
  return std::vector<uint8_t>(bytes.Data, bytes.Data + stream.Offset());
}
}  // namespace

void THeightMapEditorForm::EditPointGroupsClick() {
  StopRecordingPoints();
  const int32_t remembered = PointGroups->currentIndex();
  const std::vector<uint8_t> before = PointGroupBytes(*FSavedPoints);
  TSavedPointsEditForm editor(this, FSavedPoints.get());
  ExecModal(editor);
  const int32_t count = FSavedPoints->Count();
  FillPointGroupList(remembered >= 0 && remembered < count ? remembered : (count > 0 ? 0 : -1));
  if (PointGroupBytes(*FSavedPoints) != before) PointGroupsChanged();
}

void THeightMapEditorForm::PointGroupsChanged() {
  // The point groups are saved with the project but no undo step holds them (the strokes of a
  // recording under way refer to its list): the mark stays on until the next save.
  SetModifiedPastItsStep();
}

void THeightMapEditorForm::ErosionActionExecute() {
  if (THeightMapLayer* layer = GetCurrentHeightMapLayer()) ErodeLayer(layer);
}

namespace {
// The set-up's share of the Erosion command's bar (the working copies of the layer's map), then
// the passes' up to kErosionShare; the undo step's copies of the layers' maps up to
// kErosionRecorded; installing the results takes the rest.
constexpr double kErosionSetUp = 0.01;
constexpr double kErosionShare = 0.85;
constexpr double kErosionRecorded = 0.88;
}  // namespace

void THeightMapEditorForm::ErodeLayer(THeightMapLayer* layer) {
  const bool current = layer == GetCurrentHeightMapLayer();
  // The dialog reads only the layers' names: the live map goes into the layer under the bar.
  TErosionParams params;
  TErosionForm dialog(this, &params, &FRecord->Layers, layer);
  if (ExecModal(dialog) != TModalResult::OK) return;

  // One progress window over the whole command: the working copies of the map, the passes (Abort
  // stops them and changes no layer), then the new maps copied into their layers and the eroded
  // one installed.
  TLongCommand command(*this, true);
  TProgressPart setUp = command.Part(0, kErosionSetUp);
  TProgressPart store(&setUp, 0, 0.25), copy(&setUp, 0.25, 0.5), masks(&setUp, 0.5, 1);
  // The live map goes into the current layer, whether it is eroded or an existing mask layer that
  // the erosion adds to.
  StoreLiveHeightMap(&store);
  if (!layer->Mask) return;

  const int32_t w = layer->Mask->GetWidth(), h = layer->Mask->GetHeight();
  const TLayerScales scales = ScalesInForce(*layer);
  auto terrain = std::make_unique<TTerrainHeightMap>();
  terrain->TTileHeightMap::Assign(*layer->Mask, &copy);
  terrain->SetElementType(etInt16);
  terrain->SetExtents(scales.TileSize, scales.TileSize, scales.HeightScale);
  // A mask map starts from zero cells, or from an existing layer's map to add to. A layer of
  // another size is resampled to the eroded map's, as the mask editor does with a mask: its
  // content stays, and the undo step gives back the layer as it was.
  // The chosen existing layers are held as themselves; one no longer in the list is no target.
  auto existingLayer = [&](THeightMapLayer* chosen) { return IndexOfHeightMapLayer(chosen) >= 0 ? chosen : nullptr; };
  auto maskMap = [&](bool create, bool useNew, THeightMapLayer* existing, TProgress* progress) {
    auto map = std::make_unique<TTileHeightMap>();
    const THeightMapLayer* source = create && !useNew ? existingLayer(existing) : nullptr;
    if (source && source->Mask && source->Mask->GetWidth() > 0 && source->Mask->GetHeight() > 0) {
      if (source->Mask->GetWidth() == w && source->Mask->GetHeight() == h)
        map->Assign(*source->Mask, progress);
      else
        map->ResizeFrom(*source->Mask, w, h, rmBilinear);
    } else {
      map->SetSize(w, h, progress);
    }
    return map;
  };
  TProgressPart erosionMask(&masks, 0, 0.5), depositMask(&masks, 0.5, 1);
  std::unique_ptr<TTileHeightMap> erosion =
      maskMap(params.CreateErosionMask, params.UseNewErosionLayer, params.ErosionLayer, &erosionMask);
  std::unique_ptr<TTileHeightMap> deposit =
      maskMap(params.CreateDepositMask, params.UseNewDepositLayer, params.DepositLayer, &depositMask);

  // The selection lies on the live map: it applies to the eroded layer only where it fits it.
  // The current layer unwindowed takes it as it is; windowed, it is placed at the window in a
  // layer-sized mask; any other layer is eroded everywhere.
  const TSelectionMask* selection = nullptr;
  std::unique_ptr<TSelectionMask> placed;
  if (current && FSelection) {
    if (!FWindowed && FSelection->GetWidth() == w && FSelection->GetHeight() == h) {
      selection = FSelection.get();
    } else if (FWindowed && FEditWindowRect.Set) {
      placed = std::make_unique<TSelectionMask>(w, h);
      for (int32_t y = 0; y < FSelection->GetHeight(); ++y)
        for (int32_t x = 0; x < FSelection->GetWidth(); ++x)
          if (FSelection->IsSelected(x, y)) placed->SelectCell(x + FEditWindowRect.Left, y + FEditWindowRect.Top);
      selection = placed.get();
    }
  }

  bool stopped = false;
  {
    TProgressPart passes = command.Part(kErosionSetUp, kErosionShare);
    if (params.ErosionType == 1)
      stopped = terrain->ErodeThermal(*erosion, *deposit, selection, params.Iterations, params.Probability,
                                      params.Strength, params.DepositAngle, params.Smooth, params.SmoothStrength,
                                      &passes);
    else
      stopped = terrain->ErodeFluvial(*erosion, *deposit, selection, params.SelectionPathStart,
                                      params.Iterations, params.Probability, params.Strength, params.DepositAngle,
                                      params.Smooth, params.SmoothStrength, &passes);
  }
  SetModified();
  if (stopped) return;

  // The step keeps a copy of each map it replaces and the new mask layers take copies of theirs:
  // a share of the bar each.
  const int32_t copies = int32_t(params.ErodeTerrain) + int32_t(params.CreateErosionMask) + int32_t(params.CreateDepositMask);
  int32_t copied = 0;
  auto copyPart = [&] {
    const double span = (kErosionRecorded - kErosionShare) / std::max(copies, 1);
    const double from = kErosionShare + span * copied++;
    return command.Part(from, from + span);
  };
  auto step = std::make_unique<TCompUndoOp>();
  if (params.ErodeTerrain) {
    TProgressPart copy = copyPart();
    step->Add(new TReplaceHeightMapLayerUndo(this, layer, std::move(terrain), &copy));
  }
  auto addMask = [&](bool create, bool useNew, const TSimpleString& newName, THeightMapLayer* existing,
                     std::unique_ptr<TTileHeightMap> map) {
    if (!create) return;
    if (useNew) {
      auto added = std::make_unique<THeightMapLayer>();
      added->Name = newName;
      GiveScales(*added, scales);
      TProgressPart copy = copyPart();
      added->SetMask(*map, &copy);
      step->Add(new TAddNewHeightMapUndo(this, std::move(added), false));
    } else if (THeightMapLayer* target = existingLayer(existing)) {
      TProgressPart copy = copyPart();
      step->Add(new TReplaceHeightMapLayerUndo(this, target, std::move(map), &copy));
    }
  };
  addMask(params.CreateErosionMask, params.UseNewErosionLayer, params.NewErosionLayerName, params.ErosionLayer,
          std::move(erosion));
  addMask(params.CreateDepositMask, params.UseNewDepositLayer, params.NewDepositLayerName, params.DepositLayer,
          std::move(deposit));
  step->Redo();
  PushUndo(step.release());
}
