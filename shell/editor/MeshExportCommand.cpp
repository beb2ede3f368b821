// File > Export > "Export Mesh...": hands the live heightmap and the working texture to the mesh
// export dialog, and keeps the dialog's tile counts, base name and folder between runs.
#include <QDir>

#include <algorithm>
#include <memory>
#include <string>

#include "export/ui/MeshExportForm.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"

void THeightMapEditorForm::ExportMeshActionExecute() {
  // The stored folder form of the first run names a drive; here the user's home folder stands in.
  int32_t tilesX = 1, tilesY = 1;
  std::string baseName = "mesh";
  std::string folder = QDir::homePath().toStdString();
  if (RegistryFormSaver.OpenRegistry()) {
    int v = 0;
    std::string text;
    if (RegistryFormSaver.ReadInteger("MeshExpNoInX", v)) tilesX = v;
    if (RegistryFormSaver.ReadInteger("MeshExpNoInY", v)) tilesY = v;
    if (RegistryFormSaver.ReadString("MeshExpBaseName", text)) baseName = text;
    if (RegistryFormSaver.ReadString("MeshExpDirectory", text)) folder = text;
    RegistryFormSaver.CloseRegistry();
  }
  // The dialog offers 1..100 tiles a side; a stored count outside that would reach the exporter.
  tilesX = std::clamp(tilesX, TMeshExportForm::kMinTiles, TMeshExportForm::kMaxTiles);
  tilesY = std::clamp(tilesY, TMeshExportForm::kMinTiles, TMeshExportForm::kMaxTiles);

  // While editing through a window the live map is the window's cut of the layer, but the working
  // texture still covers the whole layer: the dialog gets the window's share of it, so that each
  // tile's texture lies under its own heights.
  const TBitmap32* texture = FWorkingTexture.get();
  std::unique_ptr<TBitmap32> windowTexture;
  THeightMapLayer* layer = GetCurrentHeightMapLayer();
  if (FWindowed && FEditWindowRect.Set && layer && layer->Mask && !FWorkingTexture->IsEmpty()) {
    const int64_t W = layer->Mask->GetWidth(), H = layer->Mask->GetHeight();
    const int64_t tw = FWorkingTexture->Width(), th = FWorkingTexture->Height();
    const TAreaRect& r = FEditWindowRect;
    const int32_t x0 = int32_t(r.Left * tw / W), y0 = int32_t(r.Top * th / H);
    const int32_t x1 = int32_t(r.Right * tw / W), y1 = int32_t(r.Bottom * th / H);
    windowTexture = FWorkingTexture->CopyRect(x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1));
    if (windowTexture) texture = windowTexture.get();
  }

  // On entry the samples hold the map's size in cells; the dialog turns them into samples per tile.
  int32_t samplesY = FHeightMap->GetHeight(), samplesX = FHeightMap->GetWidth();
  TMeshExportForm dialog(this, samplesY, samplesX, tilesY, tilesX, folder, baseName, texture, FHeightMap.get(),
                         FRecord.get());
  if (dialog.ShowModal() != int(TModalResult::OK)) return;
  if (!RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("MeshExpNoInX", tilesX);
  RegistryFormSaver.SaveInteger("MeshExpNoInY", tilesY);
  RegistryFormSaver.SaveString("MeshExpBaseName", baseName);
  RegistryFormSaver.SaveString("MeshExpDirectory", folder);
  RegistryFormSaver.CloseRegistry();
}
