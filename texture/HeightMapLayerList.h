#pragma once
// A project's heightmap layers. The first is the base layer: it is drawn first and its lighting
// and shadow settings light the whole texture. Combining lays the layers' generated textures over
// each other by their combine modes, the hand-paint over them and the light and shadow maps last.
#include <cstdint>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/UniqueNames.h"
#include "foundation/image/DibBitmap.h"

class TBitmap32;
class TDibBitmap;
class THeightMapLayer;
class TIStreamBase;
class TOStreamBase;
struct TTexturePlace;
class TPaintGround;
class TProgress;

class THeightMapLayerList {
public:
  THeightMapLayerList() = default;
  THeightMapLayerList(const THeightMapLayerList& other);
  THeightMapLayerList& operator=(const THeightMapLayerList&) = delete;
  ~THeightMapLayerList();

  void Assign(const THeightMapLayerList& other);
  // The same, stepping the progress layer by layer; false, with the list left empty, once the
  // progress asks to stop.
  bool Assign(const THeightMapLayerList& other, TProgress* progress);
  // Layer by layer the other's settings over this list's, then copies of the other's remaining
  // layers appended. Layers this list has beyond the other's count are deleted, so both lists
  // end with the same layers.
  void UpdateFrom(const THeightMapLayerList& other);
  // Replaces the layers by the record's, unrenamed. On any failure the list keeps its layers and
  // the exception passes on.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;

  int32_t Count() const { return FItems.Count(); }
  THeightMapLayer* GetLayer(int32_t index) const { return FItems.Items(index); }
  int32_t IndexOf(const THeightMapLayer* layer) const { return FItems.IndexOf(layer); }
  // The first layer of that name other than `except`; null when there is none.
  THeightMapLayer* FindByName(const TSimpleString& name, const THeightMapLayer* except = nullptr) const;
  // Gives each layer whose name an earlier layer holds, or whose name is empty, a name of its own
  // (the name it had, or "HeightMap Layer", with "_" and a counter), so that every lookup by name
  // finds one layer. Answers how many layers were renamed; the layers' changes are added to
  // `changes` when given.
  int32_t MakeNamesUnique(std::vector<TNameChange>* changes = nullptr);
  // Unique name ("_" and a counter appended to the name it came with), then appended; the list
  // takes ownership.
  THeightMapLayer* Add(THeightMapLayer* layer);
  // The same, put at the index (clamped to the list) instead of the end.
  THeightMapLayer* Insert(int32_t index, THeightMapLayer* layer);
  void Remove(THeightMapLayer* layer, bool deleteIt);
  void Clear();

  void SetJPEG(bool jpeg);
  void SetEmbedBitmaps(bool embed);
  void FitPaintBitmaps();

  int32_t CountProgressSteps(bool resetAll);
  // Combines the layers' textures into the 24-bit output (which takes the first drawn layer's
  // size), lays the hand-paint over them and lights the result when a light map is given.
  // A given ground takes the main layer's own texture, as it stands before its painting is laid.
  bool CombineTextures(TDibBitmap& output, const TBitmap32* lightMap, const TBitmap32* shadowMap,
                       TProgress* progress = nullptr, TPaintGround* ground = nullptr);
  // The combine's steps for the layers from..to-1 over `output`, the part of the texture at
  // `place`: the first layer drawn while `drawn` is unset replaces it, each later one is laid by
  // its combine mode, and each layer's hand paint follows it (the main layer's when mainPaint is
  // set). An area laid again from the main layer's own texture goes through the very steps the
  // build took, so its pixels are the build's. A given ground takes the output before the main
  // layer's painting.
  bool CombineLayers(TDibBitmap& output, const TTexturePlace& place, int32_t from, int32_t to, bool& drawn,
                     TProgress* progress, TPaintGround* ground = nullptr, bool mainPaint = true);
  bool ApplyLighting(TDibBitmap& output, const TBitmap32& lightMap, const TBitmap32* shadowMap,
                     TProgress* progress = nullptr);

  // A texture build, as every build of the project's texture runs it: each layer's texture made at
  // the output's size (the output showing each step while previewSwitch is set), then
  // LightAndCombine. False once the progress asked to stop: each later step then ends at its first
  // report and nothing is combined.
  // A given ground takes what lies under the main layer's painting in the finished texture.
  bool BuildTexture(TDibBitmap& output, TProgress* progress, const bool& previewSwitch,
                    TPaintGround* ground = nullptr);
  // The build's last steps over the layers' textures as they stand: the base layer's light and
  // shadow maps at the output's size when it is lit, then CombineTextures (the hand-paint laid
  // over before the light). The output ends 24-bit. False once the progress asked to stop.
  bool LightAndCombine(TDibBitmap& output, TProgress* progress, const bool& previewSwitch,
                       TPaintGround* ground = nullptr);

  // What lies under the main layer's painting in a texture CombineTextures made from `start` (the
  // output as it was before the combine) with these maps (null when unlit): only the main layer's
  // own step is taken.
  void MakePaintGround(TDibBitmap start, const TBitmap32* lightMap, const TBitmap32* shadowMap, TPaintGround& ground);

  // The layer's name, or its name with "_" and the first counter that no other layer holds.
  void MakeUniqueName(THeightMapLayer* layer) const;

private:

  TTemplateList<THeightMapLayer> FItems;
};
