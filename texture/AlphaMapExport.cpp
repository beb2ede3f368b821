#include "texture/AlphaMapExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "foundation/image/Bitmap32.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"

namespace {

// The log is written beside its name and put in place only when whole, so a log cut short (a full
// disk) never replaces the one an earlier export wrote; closed however the export ends.
struct TLogFile {
  std::unique_ptr<TSafeFileWriter> Writer;
  std::FILE* File = nullptr;
  bool Open(const std::string& path) {
    Writer = std::make_unique<TSafeFileWriter>(path);
    File = std::fopen(Writer->TempPath(), "wb");
    return File != nullptr;
  }
  bool Finish() {
    const bool written = std::fflush(File) == 0 && !std::ferror(File);
    const bool closed = std::fclose(File) == 0;
    File = nullptr;
    return written && closed && Writer->Commit();
  }
  ~TLogFile() {
    if (File) std::fclose(File);
  }
};

void Put(std::FILE* log, const std::string& text) {
  if (log) std::fwrite(text.data(), 1, text.size(), log);
}

const char* const LineEnd = "\r\n";

std::string TileName(const std::string& name, int32_t x, int32_t y) {
  return name + "_" + std::to_string(x) + "_" + std::to_string(y) + ".tga";
}

// Keeps the first file that could not be written.
bool Noted(bool written, const std::string& file, std::string* notWritten) {
  if (!written && notWritten && notWritten->empty()) *notWritten = file;
  return written;
}

}  // namespace

void GenerateWeightMap(THeightMapLayer& layer, const TTextureLayer& textureLayer, TBitmap32& map,
                       const TBitmap32& sizeSource, const TBitmap32* lightMap, bool useLightColour,
                       bool clearWhereZero, TProgress* progress) {
  constexpr int32_t kRowsAStep = 8;
  const int32_t w = sizeSource.Width(), h = sizeSource.Height();
  map.SetSize(w, h);
  const bool lightColour = useLightColour && lightMap && lightMap->Width() >= w && lightMap->Height() >= h;
  for (int32_t y = 0; y < h; ++y) {
    if (progress && y % kRowsAStep == 0) progress->Step(y, h);
    uint8_t* out = map.GetRow(y);
    const float v = float(y) / float(h);
    for (int32_t x = 0; x < w; ++x, out += 4) {
      const float u = float(x) / float(w);
      const float altitude = layer.SampleMask(u, v);
      TVector3d n;
      const float slope = layer.SampleNormal(u, v, &n);
      const float aspect = GetAspectAngle(n);
      float weight = 0;
      if (textureLayer.IsInRange(altitude, slope, aspect))
        weight = textureLayer.GetWeight(altitude, slope, aspect) * textureLayer.Weight;
      weight = std::clamp(weight, 0.0f, 1.0f);
      const uint8_t alpha = uint8_t(int32_t(weight * 255));
      if (lightColour) {
        std::memcpy(out, lightMap->GetPixel(x, y), 4);
        out[3] = alpha;
        if (alpha == 0 && clearWhereZero) std::memset(out, 0, 4);
      } else {
        std::memset(out, alpha, 4);
      }
    }
  }
}

int32_t TileCount(int32_t size, int32_t count, int32_t& tileSize, int32_t& lastSize) {
  size = std::max(size, 1);
  count = std::clamp(count, 1, size);
  tileSize = (size + count - 1) / count;
  count = (size + tileSize - 1) / tileSize;
  lastSize = size - (count - 1) * tileSize;
  return count;
}

bool WriteTiledTGA(const TBitmap32& bitmap, int32_t tilesAcross, int32_t tilesDown, const std::string& name,
                   std::vector<bool>* written, std::string* notWritten) {
  int32_t tw, lastW, th, lastH;
  const int32_t across = TileCount(bitmap.Width(), tilesAcross, tw, lastW);
  const int32_t down = TileCount(bitmap.Height(), tilesDown, th, lastH);
  if (written) written->assign(size_t(across) * size_t(down), false);
  if (across == 1 && down == 1) {
    const bool ok = Noted(bitmap.SaveTGA(name + ".tga", 32), name + ".tga", notWritten);
    if (written) (*written)[0] = ok;
    return ok;
  }
  bool ok = true;
  for (int32_t y = 0; y < down; ++y)
    for (int32_t x = 0; x < across; ++x) {
      TBitmap32 tile;
      tile.SetSize(x == across - 1 ? lastW : tw, y == down - 1 ? lastH : th);
      // Each tile samples its full share of the map, the narrower last ones too.
      bitmap.ResampleRegionTo(tile, float(x) / float(across), float(y) / float(down), 1.0f / float(across),
                              1.0f / float(down));
      const std::string file = TileName(name, x, y);
      const bool saved = Noted(tile.SaveTGA(file, 32), file, notWritten);
      if (written) (*written)[size_t(y) * size_t(across) + size_t(x)] = saved;
      ok = saved && ok;
    }
  return ok;
}

void WriteTileNames(std::FILE* log, const std::string& name, int32_t tilesAcross, int32_t tilesDown, int32_t width,
                    int32_t height, const std::vector<bool>& written) {
  int32_t tw, last;
  const int32_t across = TileCount(width, tilesAcross, tw, last);
  const int32_t down = TileCount(height, tilesDown, tw, last);
  if (across == 1 && down == 1) {
    Put(log, name + LineEnd);
    return;
  }
  Put(log, LineEnd);
  for (int32_t y = 0; y < down; ++y) {
    for (int32_t x = 0; x < across; ++x)
      if (written[size_t(y) * size_t(across) + size_t(x)])
        Put(log, TileName(name, x, y) + "  ");
    Put(log, LineEnd);
  }
}

namespace {

// The names WriteTiledTGA gives the tiles of a map of width x height.
void AddTileNames(std::vector<std::string>& files, const std::string& name, int32_t tilesAcross, int32_t tilesDown,
                  int32_t width, int32_t height) {
  int32_t size, last;
  const int32_t across = TileCount(width, tilesAcross, size, last);
  const int32_t down = TileCount(height, tilesDown, size, last);
  if (across == 1 && down == 1) {
    files.push_back(name + ".tga");
    return;
  }
  for (int32_t y = 0; y < down; ++y)
    for (int32_t x = 0; x < across; ++x) files.push_back(TileName(name, x, y));
}

std::string PictureName(const std::string& prefix, int32_t k, int32_t format) {
  return prefix + "_texture_" + std::to_string(k) + (format == 0 ? ".bmp" : format == 1 ? ".jpg" : ".tga");
}

}  // namespace

std::vector<std::string> AlphaMapFiles(const THeightMapLayerList& layers, const TBitmap32& sizeSource,
                                       const TBitmap32* lightMap, const TAlphaMapExportOptions& o) {
  const std::string prefix = o.Folder + o.BaseName;
  std::vector<std::string> files;
  if (o.WriteLog) files.push_back(prefix + ".txt");
  if (lightMap) AddTileNames(files, prefix + "_Lightmap", o.TilesAcross, o.TilesDown, lightMap->Width(), lightMap->Height());
  if (layers.Count() > 0 && layers.GetLayer(0)->Texture)
    AddTileNames(files, prefix + "_BaseLayer", o.TilesAcross, o.TilesDown, layers.GetLayer(0)->Texture->Width(),
                 layers.GetLayer(0)->Texture->Height());
  int32_t k = 1;
  for (int32_t i = 0; i < layers.Count(); ++i) {
    const THeightMapLayer& layer = *layers.GetLayer(i);
    if (!layer.HasMaskCells()) continue;
    for (int32_t j = 0; j < layer.TextureLayers.Count(); ++j) {
      const TTextureLayer& t = *layer.TextureLayers.GetLayer(j);
      if (!t.Enabled) continue;
      AddTileNames(files, prefix + "_Weight_" + std::to_string(k), o.TilesAcross, o.TilesDown, sizeSource.Width(),
                   sizeSource.Height());
      if (o.ExportTextures && t.Texture) files.push_back(PictureName(prefix, k, o.TextureFormat));
      ++k;
    }
  }
  return files;
}

bool ExportAlphaMaps(THeightMapLayerList& layers, const TBitmap32& sizeSource, const TBitmap32* lightMap,
                     const TAlphaMapExportOptions& o, TProgress* progress, std::string* notWritten) {
  const std::string prefix = o.Folder + o.BaseName;
  // One share of the bar for the light map and base texture and the layers' normal maps, and one
  // for each weight map made and written (its rows, then its files).
  int32_t maps = 0;
  std::vector<THeightMapLayer*> masked;
  for (int32_t i = 0; i < layers.Count(); ++i) {
    THeightMapLayer& layer = *layers.GetLayer(i);
    if (!layer.HasMaskCells()) continue;
    masked.push_back(&layer);
    for (int32_t j = 0; j < layer.TextureLayers.Count(); ++j) maps += layer.TextureLayers.GetLayer(j)->Enabled ? 1 : 0;
  }
  const double share = 1.0 / double(maps + 1);
  if (progress) progress->Step(0, 1);
  const int32_t w = sizeSource.Width(), h = sizeSource.Height();
  bool ok = true;
  TLogFile log;
  if (o.WriteLog) {
    ok = Noted(log.Open(prefix + ".txt"), prefix + ".txt", notWritten);
  }
  if (lightMap)
    ok = WriteTiledTGA(*lightMap, o.TilesAcross, o.TilesDown, prefix + "_Lightmap", nullptr, notWritten) && ok;
  if (layers.Count() > 0 && layers.GetLayer(0)->Texture)
    ok = WriteTiledTGA(*layers.GetLayer(0)->Texture, o.TilesAcross, o.TilesDown, prefix + "_BaseLayer", nullptr,
                       notWritten) &&
         ok;
  // A normal map is built anew for a layer that was copied or changed (a second or so on a big
  // map): each has its part of the first share.
  for (size_t i = 0; i < masked.size(); ++i) {
    const double part = share * 0.5 / double(masked.size());
    TProgressPart normals(progress, share * 0.5 + part * double(i), share * 0.5 + part * double(i + 1));
    masked[i]->BuildNormalMap(&normals);
  }
  int32_t done = 1;
  if (progress) TProgressPart(progress, 0, share).Step(1, 1);

  int32_t k = 1;
  TBitmap32 map;
  for (THeightMapLayer* each : masked) {
    THeightMapLayer& layer = *each;
    for (int32_t j = 0; j < layer.TextureLayers.Count(); ++j) {
      TTextureLayer& t = *layer.TextureLayers.GetLayer(j);
      if (!t.Enabled) continue;
      t.AutoScale(w);
      // The rows take most of a map's time; the files the rest of its share.
      const double from = done * share;
      TProgressPart rows(progress, from, from + share * 0.8), files(progress, from + share * 0.8, from + share);
      GenerateWeightMap(layer, t, map, sizeSource, lightMap, o.UseLightColour, o.ClearWhereZero, &rows);
      const std::string weightName = prefix + "_Weight_" + std::to_string(k);
      std::vector<bool> tilesWritten;
      const bool weightWritten =
          WriteTiledTGA(map, o.TilesAcross, o.TilesDown, weightName, &tilesWritten, notWritten);
      ok = weightWritten && ok;
      std::string picture;
      bool pictureWritten = false;
      if (o.ExportTextures) {
        picture = PictureName(prefix, k, o.TextureFormat);
        if (t.Texture) {
          pictureWritten = o.TextureFormat == 0   ? t.Texture->SaveBMP(picture)
                           : o.TextureFormat == 1 ? t.Texture->SaveJPEG(picture, 100)
                                                  : t.Texture->SaveTGA(picture, 24);
          ok = Noted(pictureWritten, picture, notWritten) && ok;
        }
      } else {
        picture = t.TextureFile.c_str();
        pictureWritten = true;  // the layer's own file, named as it is
      }
      // The log names only files that exist: a layer none of whose alpha tiles was written has no
      // entry, and a picture that was not written is left out.
      const bool anyTile = std::find(tilesWritten.begin(), tilesWritten.end(), true) != tilesWritten.end();
      if (log.File && anyTile) {
        Put(log.File, "Alpha map: ");
        WriteTileNames(log.File, weightName, o.TilesAcross, o.TilesDown, w, h, tilesWritten);
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", double(t.Scale));
        if (pictureWritten) Put(log.File, "Texture name: " + picture + LineEnd);
        Put(log.File, std::string("Texture scale: ") + scale + LineEnd + LineEnd + LineEnd);
      }
      files.Step(1, 1);
      ++done;
      ++k;
    }
  }
  if (log.File) {
    ok = Noted(log.Finish(), prefix + ".txt", notWritten) && ok;
  }
  return ok;
}
