// Texture painting in the main window: the program's paint settings (read at set-up, written at
// close when changed), the paint display, "Paint Brush Setup...", the hand-paint view and the
// build tool's custom brush chosen from the paint brushes.
#include <QAction>
#include <QApplication>

#include <filesystem>

#include "foundation/GuardedDataFile.h"
#include "foundation/Paths.h"
#include "foundation/UniqueNames.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ViewMaths.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/TerrainTool.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WidgetDialogs.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/BrushTools.h"
#include "tools/bars/ToolBuildForm.h"
#include "tools/bars/ToolPaintForm.h"
#include "ui/NameRules.h"
#include "tools/paint/HandPaintTextureViewForm.h"
#include "tools/paint/PaintToolSettings.h"
#include "tools/paint/PaintToolSettingsForm.h"
#include "tools/undo/PaintUndo.h"
#include "texture/HeightMapLayerList.h"

void THeightMapEditorForm::RefreshLayerPaintBitmap() {
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (layer && layer->GetPaintBitmap()) FPaintDisplay->Assign(*layer->GetPaintBitmap());
}

void THeightMapEditorForm::DetachPaintLayerTextures() {
  if (FPaintSettings) FPaintSettings->DetachLayerTextures(true);
}

std::string THeightMapEditorForm::LoadPaintSettings() {
  if (!FPaintSettings) FPaintSettings = std::make_shared<TPaintToolSettings>();
  // A user's own file comes first; without one, the brushes and textures shipped with the program
  // ("defaults" beside it), which are never written over: a change goes to the user's file. A
  // damaged file is set aside; set-up names it with the other data files.
  const std::string folder = FRecord->RepositoryName.c_str();
  FPaintSettingsFile = TGuardedDataFile(folder + PaintSettingsFileName, ShippedDefaultsPath(PaintSettingsFileName),
                                        folder + PaintSettingsBackupName);
  int32_t renamed = 0;
  TPaintNameChanges changes;
  FPaintSettingsFile.Load([this, &renamed, &changes](const std::string& path) {
    return FPaintSettings->LoadFromFile(path.c_str(), &renamed, &changes);
  });
  // The tool bars remembering a brush or texture by the name the file gave it follow it.
  FollowNamesChangedOnRead(RememberedPaintBrushPlaces(), changes.Brushes);
  FollowNamesChangedOnRead(RememberedPaintTexturePlaces(), changes.Textures);
  // Tools choose brushes and textures by name: new names are written back when the program closes,
  // where a file can be made.
  FPaintSettings->Modified = false;
  FPaintNamesMadeUnique = renamed > 0;
  if (renamed > 0) {
    bool written = false;
    InformOnceShown(RenamedNamesMessage("paint brushes, textures or their groups of \"" +
                                            std::string(PaintSettingsFileName) + "\"",
                                        "name", "names", renamed) +
                    NewNamesWrittenAtCloseOrNot(FPaintSettingsFile.Path(), &written));
    FPaintSettings->Modified = written;
  }
  ConnectPaintActions();
  return FPaintSettingsFile.Problem();
}

void THeightMapEditorForm::SavePaintSettings() {
  if (!FPaintSettings) return;
  FPaintSettings->DetachLayerTextures(false);
  if (!FPaintSettings->Modified) return;
  // The settings go where the repository folder is now; the new file is made whole beside the old
  // one before the old one becomes "paintSettings.old". A failed write is said and leaves both.
  const std::string folder = FRecord->RepositoryName.c_str();
  if (FPaintSettingsFile.Path() != folder + PaintSettingsFileName)
    FPaintSettingsFile = TGuardedDataFile(folder + PaintSettingsFileName, {}, folder + PaintSettingsBackupName);
  if (FPaintSettingsFile.Save([this](const std::string& path) { return FPaintSettings->SaveToFile(path.c_str()); }))
    FPaintSettings->Modified = false;
  else
    MessageDlg(FPaintSettingsFile.Problem() +
                   (FPaintNamesMadeUnique ? " The names made unique when the file was read held for this session only: "
                                            "they could not be written back, nor could any change made to the paint "
                                            "brushes and textures in this session."
                                          : " The paint brushes and textures changed in this session are not saved."),
               TMsgDlgType::Error, mbOK);
}

void THeightMapEditorForm::ConnectPaintActions() {
  if (FBuiltActions.count("PaintBrushSettingsAction")) return;
  if (QAction* a = Action("PaintBrushSettingsAction")) {
    connect(a, &QAction::triggered, this, [this] { PaintBrushSettingsActionExecute(); });
    FBuiltActions.insert("PaintBrushSettingsAction");
    a->setEnabled(true);
  }
  // "View Paint..." of the texture generator window: the same view on the window's copy of the
  // layer, whose hand-paint bitmap goes when the window's Ok takes the layers back.
  TTerrainTextureGeneratorForm::PaintViewer = [](QWidget* owner, THeightMapLayer& layer) {
    THandPaintTextureViewForm view(owner);
    view.SetTexture(*layer.GetPaintBitmap());
    if (ExecModal(view) != TModalResult::OK || !view.WasCleared()) return false;
    layer.Paint.reset();
    return true;
  };
}

void THeightMapEditorForm::ChooseCustomBrush(TTerrainBuildTool& tool) {
  if (!FPaintSettings) return;
  TPaintToolSettingsForm dialog(this, *FPaintSettings);
  dialog.SelectBrushOnly(tool.GetBrushGroup(), tool.GetBrushName());
  if (ExecModal(dialog) != TModalResult::OK) return;
  TSimpleString group = tool.GetBrushGroup(), name = tool.GetBrushName();
  dialog.GetBrushSelection(group, name);
  // The tool resolves the names against the paint brushes and takes the brush's image.
  tool.SetBrushGroup(group);
  tool.SetBrushName(name);
}

void THeightMapEditorForm::PaintBrushSettingsActionExecute() {
  if (!FPaintSettings) return;
  TPaintToolSettingsForm dialog(this, *FPaintSettings);
  ExecModal(dialog);
}

const TPaintGround* THeightMapEditorForm::PaintGround() const {
  const TBitmap32* texture = FProjectTexture.get();
  if (!FPaintGround || FPaintGround->IsEmpty() || FPaintGroundSerial != FRecord->TextureSerial || !texture ||
      FPaintGround->Width() != texture->Width() || FPaintGround->Height() != texture->Height())
    return nullptr;
  return FPaintGround.get();
}

void THeightMapEditorForm::TakePaintGround(std::unique_ptr<TPaintGround> ground) {
  if (!ground) {
    ground = std::make_unique<TPaintGround>();
    ground->TakeTexture(*FProjectTexture);
  }
  FPaintGround = std::move(ground);
  FPaintGroundSerial = FRecord->TextureSerial;
}

std::unique_ptr<TBitmap32> THeightMapEditorForm::TextureWithoutPaint(THeightMapLayer& layer) {
  // The main layer's painting lies in the project's texture, kept aside while another layer is
  // current; another layer's shows only while it is current.
  const bool current = &layer == GetCurrentHeightMapLayer(), main = &layer == GetMainHeightMapLayer();
  const TBitmap32* painted = current ? FWorkingTexture.get() : main ? FProjectTexture.get() : nullptr;
  if (!painted || painted->IsEmpty()) return nullptr;
  const int32_t w = painted->Width(), h = painted->Height();
  auto standIn = [&]() -> std::unique_ptr<TBitmap32> {
    std::unique_ptr<TBitmap32> white = StandInTexture();
    return white->Width() == w && white->Height() == h ? std::move(white) : nullptr;
  };
  if (!main) {
    // Another layer's working texture is its built texture with its painting laid over, or the
    // white stand-in of a layer not built yet.
    if (!layer.Texture) return standIn();
    if (layer.Texture->Width() != w || layer.Texture->Height() != h) return nullptr;
    auto result = std::make_unique<TBitmap32>();
    result->Assign(*layer.Texture);
    return result;
  }
  // A project never textured shows the white stand-in under its painting: cleared, it is
  // untextured again. A textured one shows the texture as it was made, before the painting was
  // laid, whatever the heights and settings have become since; building it again from them would
  // give other ground.
  if (!FRecord->TextureMade) return standIn();
  const TPaintGround* ground = PaintGround();
  if (!ground || ground->Width() != w || ground->Height() != h) return nullptr;
  return ground->Unpainted(FRecord->Layers);
}

void THeightMapEditorForm::RepaintTextureArea(THeightMapLayer* layer, const TAreaRect& area) {
  if (!layer || !area.Set) return;
  TBitmap32* target = layer == GetCurrentHeightMapLayer() ? FWorkingTexture.get()
                      : layer == GetMainHeightMapLayer()  ? FProjectTexture.get()
                                                          : nullptr;
  if (!target || target->IsEmpty()) return;
  // The area as the texture would be made now with the layer's painting: the project's texture as
  // its build made it, the painting laid under the build's own light (only the area is worked);
  // another layer's its own texture with the painting laid over.
  if (layer == GetMainHeightMapLayer() && FRecord->TextureMade) {
    // A texture no build made (a plug-in's, a picture) tells nothing of where the painting lies in
    // it: it is left as it is.
    const TPaintGround* ground = PaintGround();
    if (!ground || !ground->Built()) return;
    ground->PaintArea(*target, area, FRecord->Layers);
  } else {
    std::unique_ptr<TBitmap32> texture = TextureWithoutPaint(*layer);
    if (!texture) return;
    layer->ApplyPaint(*texture);
    const std::unique_ptr<TBitmap32> pixels = texture->CopyRect(area);
    target->PasteBitmap(area.Left, area.Top, *pixels);
  }
  if (target != FWorkingTexture.get()) return;
  const std::unique_ptr<TBitmap32> pixels = target->CopyRect(area);
  FDisplayedTexture->PasteBitmap(area.Left, area.Top, *pixels);
  UpdateTextureRegion(area);
}

void THeightMapEditorForm::ShowPaintTexture(THeightMapLayer* layer) {
  if (!layer || !layer->GetPaintBitmap()) return;
  THandPaintTextureViewForm view(this);
  view.SetTexture(*layer->GetPaintBitmap());
  if (ExecModal(view) != TModalResult::OK || !view.WasCleared()) return;
  // One undo step: the painting goes, and the terrain at once shows what lies under it.
  const std::unique_ptr<TBitmap32> unpainted = TextureWithoutPaint(*layer);
  PushUndo(new TClearHandPaintUndo(this, layer, unpainted.get()));
  SetModified();
  RefreshStatusBar();
  SayPaintingStays(*layer, unpainted.get());
}

void THeightMapEditorForm::SayPaintingStays(const THeightMapLayer& layer, const TBitmap32* unpainted) {
  if (unpainted || &layer != GetMainHeightMapLayer() || !FRecord->TextureMade) return;
  // Kept, but for a texture of another size; or not kept at all: the project was read from a file
  // that does not hold it.
  const std::string why = PaintGround() ? "it was kept for a texture of another size"
                                        : "this project's file does not hold it";
  MessageDlg("The texture under the main layer's painting is not known: " + why +
                 ". The painting is taken off the layer, but it stays in the texture, which is left as it is. "
                 "Build the texture again to see the ground without the painting.",
             TMsgDlgType::Information, mbOK);
}
