#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "texture/AutoTerrainTool.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "tests/heightmap/HeightMapTestSupport.h"

namespace {

// The dialog as the tool sees it: answers as scripted, and on OK runs what the test gives it in
// place of the user's edits (the real dialog copies its controls into the destination then).
class TFakeDialog : public TAutoTerrainDialog {
public:
  bool ShowModal() override {
    if (Ok && Edit) Edit(*Destination);
    return Ok;
  }
  bool AddTexturesFlag() const override { return AddTextures; }
  bool RegenerateTexture() const override { return Regenerate; }
  THeightMapLayer* SelectedTexturePreset() const override { return Preset; }

  bool Ok = true;
  bool AddTextures = false;
  bool Regenerate = false;
  THeightMapLayer* Preset = nullptr;
  std::function<void(TTexCreateSettings&)> Edit;
  TTexCreateSettings* Destination = nullptr;
};

class TFakeProgress : public TProgress {
public:
  TFakeProgress(std::vector<std::string>& log, int64_t stopAt) : FLog(log), FStopAt(stopAt) {}
  ~TFakeProgress() override { FLog.push_back("progress closed"); }
  bool Step(int64_t count, int64_t maximum) override {
    FLog.push_back("step " + std::to_string(count) + "/" + std::to_string(maximum));
    return count != FStopAt;
  }

private:
  std::vector<std::string>& FLog;
  int64_t FStopAt;
};

class TFakeEditor : public TAutoTerrainHost {
public:
  TFakeEditor() : Live(3, 2) {
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) Live.SetValue(x, y, 100 * x - 50 * y);
    Live.SetExtents(400, 300, 2.5f);
    Layer.Name = "Main Heightmap";
  }

  TTerrainHeightMap& GetHeightMap() override { return Live; }
  std::unique_ptr<TAutoTerrainDialog> NewAutoTerrainForm(TNoiseToHeightmap* tool, TTexturePresetsList* presets,
                                                         TTexCreateSettings* destination) override {
    Log.push_back("dialog");
    DialogTool = tool;
    DialogPresets = presets;
    auto dialog = std::make_unique<TFakeDialog>(Script);
    dialog->Destination = destination;
    return dialog;
  }
  std::unique_ptr<TProgress> NewProgressForm() override {
    Log.push_back("progress");
    return std::make_unique<TFakeProgress>(Log, StopAt);
  }
  void ProcessMessages() override { Log.push_back("messages"); }
  void PushReplaceHeightMapUndo(std::unique_ptr<TTerrainHeightMap> map) override {
    Log.push_back("replace");
    Pushed = std::move(map);
  }
  void SetModified() override { Log.push_back("modified"); }
  void RedrawHeightMapBitmap() override { Log.push_back("redraw"); }
  void CommitHeightMap() override { Log.push_back("commit"); }
  THeightMapLayer* GetCurrentHeightMapLayer() override { return HasLayer ? &Layer : nullptr; }
  void RebuildProjectTree() override { Log.push_back("tree"); }
  void CreateTextureActionExecute() override { Log.push_back("create texture"); }

  TTerrainHeightMap Live;
  THeightMapLayer Layer;
  bool HasLayer = true;
  TFakeDialog Script;
  int64_t StopAt = -1;
  std::vector<std::string> Log;
  std::unique_ptr<TTerrainHeightMap> Pushed;
  TNoiseToHeightmap* DialogTool = nullptr;
  TTexturePresetsList* DialogPresets = nullptr;
};

// What the user sets in the dialog: lattice samples of a one-octave multifractal are exactly its
// offset, so "Add" with offset 1 and range 7 raises every cell of the live map by 7.
void AddSeven(TTexCreateSettings& s) {
  s.NoiseType = ntMultiFractal;
  s.Octaves = 1;
  s.Offset = 1;
  s.Range = 7;
  s.ScaleX = 3;
  s.ScaleY = 2;
  s.Displacement = 0;
  s.Seamless = false;
  s.CombineMode = 1;
}

TTexturePresetsList* const SomePresets = reinterpret_cast<TTexturePresetsList*>(0x10);

const std::vector<int32_t> LiveCells{0, 100, 200, -50, 50, 150};

}  // namespace

TEST(AutoTerrainTool, CancelLeavesTheDocument) {
  TFakeEditor editor;
  editor.Script.Ok = false;
  editor.Script.Edit = AddSeven;
  TAutoTerrainTool tool(&editor, SomePresets);
  ASSERT_NE(tool.WorkingMap(), nullptr);
  EXPECT_FALSE(tool.Execute());
  EXPECT_EQ(editor.Log, (std::vector<std::string>{"dialog"}));
  EXPECT_EQ(Cells(editor.Live), LiveCells);
  EXPECT_EQ(editor.Pushed, nullptr);
  // The dialog worked on the tool's own settings, with the main window's presets.
  EXPECT_EQ(editor.DialogTool, &tool);
  EXPECT_EQ(editor.DialogPresets, SomePresets);
  EXPECT_NE(tool.WorkingMap(), nullptr);  // deleted with the tool
}

TEST(AutoTerrainTool, OkGeneratesIntoACopyAndInstallsIt) {
  TFakeEditor editor;
  editor.Script.Edit = AddSeven;
  TAutoTerrainTool tool(&editor, SomePresets);
  EXPECT_EQ(tool.SourceMap(), &editor.Live);
  ASSERT_TRUE(tool.Execute());
  EXPECT_EQ(editor.Log, (std::vector<std::string>{"dialog", "progress", "step 1/3", "step 2/3", "step 3/3",
                                                  "progress closed", "messages", "replace", "modified", "redraw",
                                                  "commit"}));
  ASSERT_NE(editor.Pushed, nullptr);
  EXPECT_EQ(Cells(*editor.Pushed), (std::vector<int32_t>{7, 107, 207, -43, 57, 157}));
  EXPECT_EQ(editor.Pushed->Minimum, -50);  // the copy's extremes, widened by the new cells
  EXPECT_EQ(editor.Pushed->Maximum, 207);
  EXPECT_EQ(editor.Pushed->WorldWidth, 400);
  EXPECT_EQ(editor.Pushed->WorldDepth, 300);
  EXPECT_EQ(editor.Pushed->HeightScale, 2.5f);
  // The live map is the undo operation's business; the tool never wrote into it.
  EXPECT_EQ(Cells(editor.Live), LiveCells);
  EXPECT_EQ(tool.WorkingMap(), nullptr);
  // A tool runs once.
  editor.Log.clear();
  EXPECT_FALSE(tool.Execute());
  EXPECT_TRUE(editor.Log.empty());
}

TEST(AutoTerrainTool, AbortInstallsNothing) {
  TFakeEditor editor;
  editor.Script.Edit = AddSeven;
  editor.Script.Regenerate = true;
  editor.StopAt = 2;
  TAutoTerrainTool tool(&editor, nullptr);
  EXPECT_FALSE(tool.Execute());
  EXPECT_EQ(editor.Log, (std::vector<std::string>{"dialog", "progress", "step 1/3", "step 2/3", "progress closed",
                                                  "messages"}));
  EXPECT_EQ(editor.Pushed, nullptr);
  EXPECT_EQ(Cells(editor.Live), LiveCells);
  ASSERT_NE(tool.WorkingMap(), nullptr);
  EXPECT_EQ(Cells(*tool.WorkingMap()), LiveCells);
}

// After the terrain: a selected texture preset goes to the current layer and the tree is rebuilt
// only with "Add Textures"; the texture is rebuilt with "Add Textures" or "Regenerate Texture".
TEST(AutoTerrainTool, TexturePresetAndTextureRebuild) {
  THeightMapLayer preset;
  auto* grass = new TTextureLayer;
  grass->Name = "grass";
  preset.TextureLayers.Add(grass);
  preset.Lighting = true;

  struct Case {
    bool addTextures, regenerate, withPreset, withLayer;
    std::vector<std::string> tail;
    bool copied;
  };
  const Case cases[] = {
      {false, false, true, true, {}, false},
      {false, true, true, true, {"create texture"}, false},
      {true, false, true, true, {"tree", "create texture"}, true},
      {true, true, true, true, {"tree", "create texture"}, true},
      {true, false, false, true, {"create texture"}, false},
      {true, false, true, false, {"create texture"}, false},
  };
  for (const Case& c : cases) {
    TFakeEditor editor;
    editor.Script.Edit = AddSeven;
    editor.Script.AddTextures = c.addTextures;
    editor.Script.Regenerate = c.regenerate;
    editor.Script.Preset = c.withPreset ? &preset : nullptr;
    editor.HasLayer = c.withLayer;
    TAutoTerrainTool tool(&editor, nullptr);
    ASSERT_TRUE(tool.Execute());
    std::vector<std::string> tail(editor.Log.begin() + 11, editor.Log.end());
    EXPECT_EQ(tail, c.tail) << c.addTextures << c.regenerate << c.withPreset << c.withLayer;
    ASSERT_EQ(editor.Layer.TextureLayers.Count(), c.copied ? 1 : 0);
    if (c.copied) {
      EXPECT_EQ(editor.Layer.TextureLayers.GetLayer(0)->Name, "grass");
    }
    EXPECT_EQ(editor.Layer.Lighting, c.copied);
    EXPECT_EQ(editor.Layer.Name, "Main Heightmap");
  }
}
