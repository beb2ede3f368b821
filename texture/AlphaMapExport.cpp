#include "texture/AlphaMapExport.h"

#include <algorithm>
#include <cstdio>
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

const char* const LineEnd = "\r\n";

std::string TileName(const std::string& name, int32_t x, int32_t y) {
  return name + "_" + std::to_string(x) + "_" + std::to_string(y) + ".tga";
}


}  // namespace

bool GenerateWeightMap(THeightMapLayer& layer, const TTextureLayer& textureLayer, TBitmap32& map,
                       const TBitmap32& sizeSource, const TBitmap32* lightMap, bool useLightColour,
                       bool clearWhereZero, TProgress* progress) {
  constexpr int32_t kRowsAStep = 8;
  const int32_t w = sizeSource.Width(), h = sizeSource.Height();
  map.SetSize(w, h);
  const bool lightColour = useLightColour && lightMap && lightMap->Width() >= w && lightMap->Height() >= h;
  for (int32_t y = 0; y < h; ++y) {
    if (progress && y % kRowsAStep == 0 && !progress->Step(y, h)) return false;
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
  return true;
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
                   TFilesTogether& files) {
  int32_t tw, lastW, th, lastH;
  const int32_t across = TileCount(bitmap.Width(), tilesAcross, tw, lastW);
  const int32_t down = TileCount(bitmap.Height(), tilesDown, th, lastH);
  auto save = [&](const TBitmap32& picture, const std::string& file) {
    return files.Write(file, [&](const std::string& temporary) { return picture.SaveTGA(temporary, 32); });
  };
  if (across == 1 && down == 1) return save(bitmap, name + ".tga");
  for (int32_t y = 0; y < down; ++y)
    for (int32_t x = 0; x < across; ++x) {
      TBitmap32 tile;
      tile.SetSize(x == across - 1 ? lastW : tw, y == down - 1 ? lastH : th);
      // Each tile samples its full share of the map, the narrower last ones too.
      bitmap.ResampleRegionTo(tile, float(x) / float(across), float(y) / float(down), 1.0f / float(across),
                              1.0f / float(down));
      if (!save(tile, TileName(name, x, y))) return false;
    }
  return true;
}

std::string TileNamesText(const std::string& name, int32_t tilesAcross, int32_t tilesDown, int32_t width,
                          int32_t height) {
  int32_t tw, last;
  const int32_t across = TileCount(width, tilesAcross, tw, last);
  const int32_t down = TileCount(height, tilesDown, tw, last);
  if (across == 1 && down == 1) return name + LineEnd;
  std::string text = LineEnd;
  for (int32_t y = 0; y < down; ++y) {
    for (int32_t x = 0; x < across; ++x) text += TileName(name, x, y) + "  ";
    text += LineEnd;
  }
  return text;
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

namespace {

// The log: per exported texture layer its weight map's files, its picture and its scale.
std::string LogText(const std::vector<THeightMapLayer*>& masked, const TAlphaMapExportOptions& o,
                    const std::string& prefix, int32_t width, int32_t height) {
  std::string text;
  int32_t k = 1;
  for (const THeightMapLayer* layer : masked)
    for (int32_t j = 0; j < layer->TextureLayers.Count(); ++j) {
      const TTextureLayer& t = *layer->TextureLayers.GetLayer(j);
      if (!t.Enabled) continue;
      text += "Alpha map: " + TileNamesText(prefix + "_Weight_" + std::to_string(k), o.TilesAcross, o.TilesDown,
                                            width, height);
      // With textures exported, a layer without a picture has none to name.
      if (!o.ExportTextures)
        text += std::string("Texture name: ") + t.TextureFile.c_str() + LineEnd;
      else if (t.Texture)
        text += "Texture name: " + PictureName(prefix, k, o.TextureFormat) + LineEnd;
      char scale[32];
      std::snprintf(scale, sizeof scale, "%g", double(t.ScaleFor(width)));
      text += std::string("Texture scale: ") + scale + LineEnd + LineEnd + LineEnd;
      ++k;
    }
  return text;
}

}  // namespace

namespace {

// Makes every file of the export and writes each beside its place into files; false when one could
// not be written (files names it) or the progress answered false.
bool WriteAlphaMapFiles(const std::vector<THeightMapLayer*>& masked, THeightMapLayerList& layers,
                        const TBitmap32& sizeSource, const TBitmap32* lightMap, const TAlphaMapExportOptions& o,
                        TProgress* progress, double writing, TFilesTogether& files) {
  const std::string prefix = o.Folder + o.BaseName;
  const int32_t w = sizeSource.Width(), h = sizeSource.Height();
  int32_t maps = 0;
  for (const THeightMapLayer* layer : masked)
    for (int32_t j = 0; j < layer->TextureLayers.Count(); ++j)
      if (layer->TextureLayers.GetLayer(j)->Enabled) ++maps;
  // Making and writing the files takes most of the bar: one share for the light map and base
  // texture and the layers' normal maps, and one for each weight map made and written (its rows,
  // then its files).
  const double share = writing / double(maps + 1);
  if (progress && !progress->Step(0, 1)) return false;
  if (o.WriteLog) {
    const std::string log = LogText(masked, o, prefix, w, h);
    if (!files.Write({prefix + ".txt", std::vector<uint8_t>(log.begin(), log.end())})) return false;
  }
  if (lightMap && !WriteTiledTGA(*lightMap, o.TilesAcross, o.TilesDown, prefix + "_Lightmap", files)) return false;
  if (layers.Count() > 0 && layers.GetLayer(0)->Texture &&
      !WriteTiledTGA(*layers.GetLayer(0)->Texture, o.TilesAcross, o.TilesDown, prefix + "_BaseLayer", files))
    return false;
  // A normal map is built anew for a layer that was copied or changed (a second or so on a big
  // map): each has its part of the first share.
  for (size_t i = 0; i < masked.size(); ++i) {
    const double part = share * 0.5 / double(masked.size());
    TProgressPart normals(progress, share * 0.5 + part * double(i), share * 0.5 + part * double(i + 1));
    masked[i]->BuildNormalMap(&normals);
  }
  int32_t done = 1;
  if (!TProgressPart(progress, 0, share).Step(1, 1)) return false;

  int32_t k = 1;
  TBitmap32 map;
  for (THeightMapLayer* each : masked) {
    THeightMapLayer& layer = *each;
    for (int32_t j = 0; j < layer.TextureLayers.Count(); ++j) {
      const TTextureLayer& t = *layer.TextureLayers.GetLayer(j);
      if (!t.Enabled) continue;
      // The rows take most of a map's time; the files the rest of its share.
      const double from = done * share;
      TProgressPart rows(progress, from, from + share * 0.8), written(progress, from + share * 0.8, from + share);
      if (!GenerateWeightMap(layer, t, map, sizeSource, lightMap, o.UseLightColour, o.ClearWhereZero, &rows))
        return false;
      if (!WriteTiledTGA(map, o.TilesAcross, o.TilesDown, prefix + "_Weight_" + std::to_string(k), files))
        return false;
      if (o.ExportTextures && t.Texture) {
        const bool saved = files.Write(PictureName(prefix, k, o.TextureFormat), [&](const std::string& temporary) {
          return o.TextureFormat == 0   ? t.Texture->SaveBMP(temporary)
                 : o.TextureFormat == 1 ? t.Texture->SaveJPEG(temporary, 100)
                                        : t.Texture->SaveTGA(temporary, 24);
        });
        if (!saved) return false;
      }
      if (!written.Step(1, 1)) return false;
      ++done;
      ++k;
    }
  }
  return true;
}

// Keeps the first file that could not be written, when asked for.
void Note(const TFilesSaved& saved, TFileNotWritten* notWritten) {
  if (notWritten && !saved.Failed.empty()) *notWritten = {saved.Failed.front(), saved.Errors.front()};
}

}  // namespace

bool ExportAlphaMaps(THeightMapLayerList& layers, const TBitmap32& sizeSource, const TBitmap32* lightMap,
                     const TAlphaMapExportOptions& o, TProgress* progress, TFileNotWritten* notWritten) {
  std::vector<THeightMapLayer*> masked;
  for (int32_t i = 0; i < layers.Count(); ++i)
    if (layers.GetLayer(i)->HasMaskCells()) masked.push_back(layers.GetLayer(i));
  // Every file goes beside its place first; only once all are written are they put in place, so a
  // failure or a stop half-way leaves an earlier export's files as they were. Bringing them all to
  // the disk takes the end of the bar.
  constexpr double kWriting = 0.95;
  TFilesTogether files;
  if (!WriteAlphaMapFiles(masked, layers, sizeSource, lightMap, o, progress, kWriting, files)) {
    Note(files.Failures(), notWritten);
    return false;
  }
  TProgressPart toDisk(progress, kWriting, 1.0);
  const TFilesSaved saved = files.Finish(progress ? &toDisk : nullptr);
  Note(saved, notWritten);
  if (!saved.AllWritten()) return false;
  // Every exported texture layer's scale follows the export's width, as the log says: changed only
  // now, so an export that failed or was stopped leaves the document as it was.
  for (THeightMapLayer* layer : masked)
    for (int32_t j = 0; j < layer->TextureLayers.Count(); ++j)
      if (TTextureLayer& t = *layer->TextureLayers.GetLayer(j); t.Enabled) t.AutoScale(sizeSource.Width());
  return true;
}
