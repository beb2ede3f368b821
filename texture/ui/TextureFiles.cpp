// What the texture generator window moves in and out: the texture layers of a heightmap layer as a
// ".kts" file, the overall or the layer's texture as a 24-bit bitmap, the alpha light-map export
// and the 3D view of the base layer's map with the overall texture.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "engine/KorTerrain.h"
#include "engine/World.h"
#include "engine/views/WorldPreviewForm.h"
#include "foundation/FileFormats.h"
#include "foundation/Paths.h"
#include "foundation/SafeFile.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/ui/AlphaLightMapExportForm.h"
#include "texture/AlphaMapExport.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureStreamer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "texture/ui/TextureSaves.h"
#include "ui/ProgressForm.h"

namespace {


// The hourglass while a file is read or written, restored however the work ends.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void TTerrainTextureGeneratorForm::Save2Click() {
  THeightMapLayer* layer = SelectedHeightMapLayer();
  if (!layer || FBusy) return;
  ExportTextureSettings(layer->TextureLayers, kTextureSettingsFilter);
}

void TTerrainTextureGeneratorForm::LoadClick() {
  THeightMapLayer* layer = SelectedHeightMapLayer();
  if (!layer || FBusy) return;
  TFileRequest request;
  request.Caption = "Import Texture Settings";
  request.Filter = kTextureSettingsFilter;
  request.DefaultExtension = "kts";
  const std::optional<std::string> file = Dialogs().AskOpenFile(request);
  if (!file) return;
  bool loaded = false;
  TTextureLayerList::TLoadRenames renamed;
  {
    TWaitCursor wait;
    QApplication::processEvents();
    // The list's reading appends the file's layers only once the whole file was read.
    loaded = layer->TextureLayers.LoadFromFile(TSimpleString(file->c_str()), &renamed);
    // The layer's texture no longer shows its rules.
    if (loaded) MarkOutOfDate(*layer);
  }
  if (!loaded) MessageDlg("Failed to read the specified file.", TMsgDlgType::Error, mbOK);
  if (renamed.Any()) MessageDlg(TTextureLayerList::RenamedOnLoadMessage(renamed), TMsgDlgType::Information, mbOK);
  QApplication::processEvents();
  RebuildHeightMapTree();
  FLayers.SetEmbedBitmaps(EmbedCheck->isChecked());
}

// The Save buttons stay offered while the window is idle; before a texture is there they say so
// rather than write the blank standing in for it as if it were one.
void TTerrainTextureGeneratorForm::SaveTextureBtnClick() {
  if (FBusy) return;
  if (!TextureExistsOrSay(FOverallShowsTexture && !OverallImage->Picture().IsEmpty())) return;
  SaveTextureBitmap(OverallImage->Picture());
}

void TTerrainTextureGeneratorForm::LayerTextureSaveClick() {
  if (FBusy) return;
  if (!TextureExistsOrSay(FPreviewShowsTexture)) return;
  SaveTextureBitmap(LayerImage->Picture());
}

void TTerrainTextureGeneratorForm::CombineLightAndShadows(TBitmap32& out, const TBitmap32& lightMap,
                                                          const TBitmap32* shadowMap) const {
  if (FLayers.Count() == 0) return;
  const THeightMapLayer& base = *FLayers.GetLayer(0);
  const float d = base.LightInfluence * 0.01f;
  const float f = 1.0f - base.ShadowDarkness;
  const int32_t w = std::min(out.Width(), lightMap.Width()), h = std::min(out.Height(), lightMap.Height());
  const bool shadows = base.Shadows && shadowMap && shadowMap->Width() >= w && shadowMap->Height() >= h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float l = float(lightMap.GetPixel(x, y)[0]) / 255.0f;
      float v = l * 255.0f * d + 255.0f * (1.0f - d);
      if (shadows) {
        const float s = float(shadowMap->GetPixel(x, y)[0]) / 255.0f;
        v = s * v * f + v * (1.0f - f);
      }
      const uint8_t c = uint8_t(std::clamp(int32_t(v), 0, 255));
      uint8_t* p = out.GetPixel(x, y);
      p[0] = p[1] = p[2] = c;
    }
}

void TTerrainTextureGeneratorForm::AlphaMapButtonClick() {
  if (FBusy || FLayers.Count() == 0) return;
  int32_t tilesDown = 1, tilesAcross = 1, fileType = 0;
  bool exportTextures = true, createLog = true, clearIntensity = true, blend = true;
  std::string directory, baseName = "texLayer";
  TAlphaLightMapExportForm dialog(qApp->activeWindow(), tilesDown, tilesAcross, fileType, exportTextures, createLog,
                                  clearIntensity, blend, directory, baseName, FLightMap.get());
  TAlphaMapExportOptions options;
  TBitmap32 texture;
  texture.AssignFromBitmap(OverallImage->Picture());
  auto takeSettings = [&] {
    options.BaseName = baseName;
    options.Folder = directory;
    options.UseLightColour = blend && FLightMap;
    options.ClearWhereZero = clearIntensity;
    options.WriteLog = createLog;
    options.ExportTextures = exportTextures;
    options.TextureFormat = fileType;
    options.TilesAcross = tilesAcross;
    options.TilesDown = tilesDown;
  };
  // Asked once, before anything is made, whether the files of an earlier export under the same
  // name may be replaced; then written while the window is still open, all files or none, so a
  // failure (named with its reason) or Abort leaves the person the window to choose again.
  dialog.Write = [&] {
    takeSettings();
    const std::vector<std::string> files = AlphaMapFiles(FLayers, texture, FLightMap.get(), options);
    if (!ExportFilesMayBeWrittenOrSay("alpha maps", files)) return false;
    TFileNotWritten notWritten;
    bool written = false;
    {
      // Seconds of work at large sizes, the copies of the texture and the light among them: a bar
      // shows from the start how far it is, and a message says when it is done, as the other
      // exports do.
      TWaitCursor wait;
      TProgressForm progress(&dialog);
      progress.setWindowModality(Qt::ApplicationModal);
      progress.ShowAbort(true);
      progress.show();
      progress.Step(0, 1);
      std::unique_ptr<TBitmap32> intensity;
      if (FLightMap) {
        intensity = std::make_unique<TBitmap32>();
        intensity->SetSize(FLightMap->Width(), FLightMap->Height());
        CombineLightAndShadows(*intensity, *FLightMap, FShadowMap.get());
      }
      written = ExportAlphaMaps(FLayers, texture, intensity.get(), options, &progress, &notWritten);
    }
    // The file that failed and the system's reason, as every save says it; Abort (no file named)
    // needs no word, every file being as it was.
    if (!written && !notWritten.Path.empty()) SayNotSaved("alpha maps", notWritten.Path, notWritten.Error);
    return written;
  };
  if (dialog.ShowModal() != int(TModalResult::OK)) return;
  MessageDlg("Export completed.", TMsgDlgType::Information, mbOK);
}

void TTerrainTextureGeneratorForm::Button3DViewClick() {
  if (FBusy || FLayers.Count() == 0) return;
  // The overall texture lies on the base layer's whole map, whichever layer the editor has
  // current and whatever window of it it edits. The map and the texture outlive the world, whose
  // terrain draws them.
  const THeightMapLayer& base = *FLayers.GetLayer(0);
  const std::unique_ptr<TTerrainHeightMap> ground = base.MakeGroundMap();
  if (!ground) return;
  TBitmap32 texture;
  texture.AssignFromBitmap(OverallImage->Picture());
  auto world = std::make_unique<TWorld>();
  world->SetBasePath(TSimpleString((ProgramFolder() + "/").c_str()));
  world->Reset();
  if (!world->GetTerrain()) return;
  auto owned = std::make_unique<TKorTerrain>(world.get());
  TKorTerrain* terrain = owned.get();
  world->SetTerrain(std::move(owned));
  terrain->LoadDefaultTextures();
  terrain->SetWaterHeight(base.WaterHeight);
  terrain->SetHeightMap(ground.get(), &texture);
  terrain->SetDrawMode(3);
  terrain->SetWaterHeight(base.WaterHeight);
  terrain->SetSize(base.TileSize);
  TPreviewCameraSettings camera;
  if (FSettings) {
    world->SetClearColour(FSettings->BackgroundColour);
    camera.MouseInvert = FSettings->MouseInvert;
    camera.RotateSensitivity = FSettings->RotateSensitivity;
    camera.ZoomSensitivity = FSettings->ZoomSensitivity;
    camera.PanSensitivity = FSettings->PanSensitivity;
    camera.MouseWheelInvert = FSettings->MouseWheelInvert;
  }
  TTerrainTexture3dPreviewForm preview(this, terrain->GetSizeZ(), terrain->GetSizeX(), camera, world.get());
  if (FSettings) preview.SetShowCompass(FSettings->Compass);
  preview.ShowModal();
}
