#pragma once
// The automatic terrain command: shows the automatic terrain dialog, generates a new terrain from
// noise into a copy of the live heightmap under a progress window, installs the copy as one
// undoable step and, when the dialog asks, gives the current heightmap layer a texture preset and
// rebuilds the texture.
//
// The tool reaches the main window and the dialog only through the two small interfaces below,
// so that it runs and is tested without either.
#include <cstdint>
#include <memory>

#include "texture/NoiseToHeightmap.h"

class TProgress;
class TTerrainHeightMap;
class THeightMapLayer;
class TTexturePresetsList;

// What the tool reads of the automatic terrain dialog.
class TAutoTerrainDialog {
public:
  virtual ~TAutoTerrainDialog() = default;
  // Shows the dialog modally; true when it closed with OK, its controls then copied into the
  // settings it was given.
  virtual bool ShowModal() = 0;
  // "Add Textures": give the current heightmap layer the selected texture preset.
  virtual bool AddTexturesFlag() const = 0;
  // "Regenerate Texture".
  virtual bool RegenerateTexture() const = 0;
  // The selected texture preset, or none.
  virtual THeightMapLayer* SelectedTexturePreset() const = 0;
};

// What the tool uses of the main window.
class TAutoTerrainHost {
public:
  virtual ~TAutoTerrainHost() = default;
  // The live heightmap.
  virtual TTerrainHeightMap& GetHeightMap() = 0;
  // The automatic terrain dialog, not yet shown, working on the tool (for its previews), the
  // texture presets and the settings it copies its controls into.
  virtual std::unique_ptr<TAutoTerrainDialog> NewAutoTerrainForm(TNoiseToHeightmap* tool,
                                                                 TTexturePresetsList* presets,
                                                                 TTexCreateSettings* destination) = 0;
  // A progress window, shown, with an Abort button; deleting it closes it.
  virtual std::unique_ptr<TProgress> NewProgressForm() = 0;
  // Lets pending window messages through.
  virtual void ProcessMessages() = 0;
  // Builds a TReplaceHeightMapUndo for the map, applies it (the map becomes the live heightmap)
  // and pushes it with PushUndo; the undo operation owns the map from then on.
  virtual void PushReplaceHeightMapUndo(std::unique_ptr<TTerrainHeightMap> map) = 0;
  virtual void SetModified() = 0;
  virtual void RedrawHeightMapBitmap() = 0;
  virtual void CommitHeightMap() = 0;
  // The heightmap layer being edited; none when there is none.
  virtual THeightMapLayer* GetCurrentHeightMapLayer() = 0;
  virtual void RebuildProjectTree() = 0;
  // The "Create texture" command.
  virtual void CreateTextureActionExecute() = 0;
};

class TAutoTerrainTool : public TNoiseToHeightmap {
public:
  // Reads the live heightmap (the source of the combine modes) and takes a copy of it (cells,
  // size, extents, tracked extremes) as the working map.
  TAutoTerrainTool(TAutoTerrainHost* editor, TTexturePresetsList* presets);
  ~TAutoTerrainTool() override;

  // The whole command. True when a new terrain was installed; false when the dialog was cancelled,
  // the generation was aborted or could not run (the document is then untouched), or the tool
  // already ran once.
  bool Execute();

  // The working map while the tool still owns it.
  TTerrainHeightMap* WorkingMap() const { return FWorkingMap.get(); }

private:
  TAutoTerrainHost* FEditor;
  TTexturePresetsList* FPresets;
  std::unique_ptr<TTerrainHeightMap> FWorkingMap;
};
