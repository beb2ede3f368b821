// Modules that misuse the host table, run from their menu items on the real main window: the
// editor survives each, the run is one step, only the effects the interface defines happen, and
// every block the host handed out comes back. Then entry records the host must not trust, runs
// started while a run is open, and the resize refused in windowed editing.
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <dlfcn.h>

#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"
#include "shell/plugins/HostTable.h"
#include "shell/plugins/PluginList.h"
#include "shell/plugins/PluginsForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace fs = std::filesystem;

namespace {

// Everything of the document a misbehaving run could reach.
struct TDocument {
  int32_t W = 0, H = 0;
  std::vector<int16_t> Cells;
  float TileSize = 0, HeightScale = 0, WorldWidth = 0;
  std::vector<uint8_t> Mask;
  std::vector<uint32_t> Texture;
  bool operator==(const TDocument&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TDocument& d) {
  return out << d.W << "x" << d.H << " tile " << d.TileSize << " scale " << d.HeightScale << " mask " << d.Mask.size()
             << " texture " << d.Texture.size();
}

class PluginMisuse : public EditorFixture {
protected:
  void SetUp() override {}  // each test fills its module folder first
  void TearDown() override {
    EditorFixture::TearDown();
    THeightMapEditorForm::SetPluginFolder("");
  }
  static std::string Built(const std::string& name) { return std::string(LW_EDITOR_TEST_MODULE_DIR) + "/" + name; }
  void Open(const std::vector<std::string>& modules) {
    for (const std::string& name : modules) fs::copy_file(Built(name), Modules.File(name));
    THeightMapEditorForm::SetPluginFolder(Modules.Path().string());
    EditorFixture::SetUp();
  }
  TDocument Document() const {
    TDocument d;
    const TTerrainHeightMap& map = *Form->GetHeightMap();
    d.W = map.GetWidth();
    d.H = map.GetHeight();
    for (int32_t y = 0; y < d.H; ++y)
      for (int32_t x = 0; x < d.W; ++x) d.Cells.push_back(int16_t(map.GetValue(x, y)));
    d.TileSize = Form->GetProjectSettings().TileSize;
    d.HeightScale = Form->GetProjectSettings().HeightScale;
    d.WorldWidth = map.WorldWidth;
    if (const TSelectionMask* mask = Form->GetSelectionMask())
      for (int32_t y = 0; y < mask->GetHeight(); ++y)
        for (int32_t x = 0; x < mask->GetWidth(); ++x) d.Mask.push_back(mask->IsSelected(x, y) ? 1 : 2);
    for (const TBitmap32* texture : {Form->ProjectTexture(), Form->GetWorkingTexture()})
      for (int32_t y = 0; y < texture->Height(); ++y)
        for (int32_t x = 0; x < texture->Width(); ++x) d.Texture.push_back(texture->PixelWord(x, y));
    return d;
  }
  QAction* Item(const char* menu, const std::string& caption) const {
    for (QAction* a : Form->Menu(menu)->actions())
      if (a->text().toStdString() == caption) return a;
    return nullptr;
  }
  std::vector<std::string> Captions(const char* menu) const {
    std::vector<std::string> out;
    for (QAction* a : Form->Menu(menu)->actions())
      if (!a->isSeparator()) out.push_back(a->text().toStdString());
    return out;
  }
  // What the loaded misbehaving module saw in its last run.
  std::string Report() const {
    void* handle = dlopen(Modules.File("misbehave.kpi").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return "<module not loaded>";
    auto report = reinterpret_cast<const char* (*)()>(dlsym(handle, "LwMisbehaveReport"));
    std::string text = report ? report() : "<no report>";
    dlclose(handle);
    return text;
  }
  TTempDir Modules;
};

int16_t Painted(int32_t x, int32_t y) { return int16_t((x * 5 + y * 11) % 3000 - 900); }

struct TMisuseRow {
  const char* Entry;
  std::string Report;   // what the module saw
  std::string Message;  // what the editor says afterwards ("" for nothing)
  // The cells the run may change, with their values; undo gives them back.
  std::vector<std::tuple<int32_t, int32_t, int16_t>> Changes;
};

TEST_F(PluginMisuse, TheEditorSurvivesEveryMisuseAndOnlyTheDefinedEffectsHappen) {
  Open({"misbehave.kpi"});
  // A map with a selection of its own, so that a stray selection write would show.
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int32_t y = 0; y < map.GetHeight(); ++y)
    for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, Painted(x, y));
  Form->CommitHeightMap();

  const std::string none = "'' -1,-1,0 0,0 0 0 '' ''";
  const std::vector<TMisuseRow> rows = {
      // Writes outside are ignored; reads outside give 0, and every cell counts as selected
      // while there is no selection mask.
      {"Outside the map", "0 0 0 0 0 0 1 1 1 1 1 1", "", {}},
      {"Indexes out of range", none + " " + none + " " + none, "", {}},
      {"Rectangles out of range", "1 1 1 1", "", {}},
      // Both file questions are answered, and the names have nowhere to go.
      {"Null out-pointers", "0 1 1", "", {}},
      {"Refused sizes", "0 0 0 0 0 0 0 111", "", {}},
      // What a failing run changed is its step; -32768 is stored as -32767.
      {"Throw after heights", "",
       "The plug-in \"Throw after heights\" stopped with an error: bad block in file",
       {{1, 1, 77}, {2, 3, -32767}}},
      {"Throw something else", "", "The plug-in \"Throw something else\" stopped with an error: unknown error",
       {{4, 4, 5}}},
      {"Foreign blocks", "1 1 1", "", {}},
  };
  for (const TMisuseRow& row : rows) {
    SCOPED_TRACE(row.Entry);
    Dialogs.Messages.clear();
    Dialogs.FileAnswers = {Dir.File("a.ter"), Dir.File("b.ter")};
    Form->GetUndoList().Clear();
    const TDocument before = Document();
    const size_t blocks = HostLiveBlockCount();

    QAction* item = Item("Plugins", row.Entry);
    ASSERT_NE(item, nullptr);
    item->trigger();

    EXPECT_EQ(Report(), row.Report);
    EXPECT_EQ(LastMessage(), row.Message);
    EXPECT_EQ(HostLiveBlockCount(), blocks) << "a block the host handed out did not come back";
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    TDocument expected = before;
    for (auto [x, y, h] : row.Changes) expected.Cells[size_t(y) * before.W + x] = h;
    const TDocument after = Document();
    EXPECT_EQ(after, expected);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Document(), before) << "undo";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Document(), after) << "redo";
  }

  // The entry of a kind the interface does not know has no menu item and no row in the window.
  EXPECT_EQ(Form->PluginEntries().Count(), int32_t(rows.size()) + 1);
  EXPECT_EQ(Item("Plugins", "Unknown kind"), nullptr);
  EXPECT_EQ(Captions("Plugins").size(), rows.size());
  int listed = -1;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    listed = form.ImportersListView->topLevelItemCount() + form.ExportersListView->topLevelItemCount() +
             form.HeightMapListView->topLevelItemCount();
    return TModalResult::Cancel;
  });
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(listed, int32_t(rows.size()));
}

TEST_F(PluginMisuse, EntryRecordsTheHostCannotTrustGiveNoEntriesOrOnlyThoseTheirBlockHolds) {
  const size_t blocks = HostLiveBlockCount();
  Open({"misbehave_info1.kpi", "misbehave_info2.kpi", "misbehave_info3.kpi", "misbehave_info4.kpi",
        "misbehave_info5.kpi"});
  std::vector<std::string> names;
  for (int32_t i = 0; i < Form->PluginEntries().Count(); ++i) names.push_back(Form->PluginEntries().Get(i)->Name);
  // A null record, a negative count, a record or an Entries block of the module's own heap: no
  // entries. A count past its block: the entries the block holds.
  EXPECT_EQ(names, (std::vector<std::string>{"Count fifty, first", "Count fifty, second"}));
  EXPECT_EQ(Captions("Plugins"), names);
  EXPECT_EQ(HostLiveBlockCount(), blocks) << "the records the host allocated are freed";
}

TEST_F(PluginMisuse, NoRunStartsAndTheWindowStaysOpenWhileARunIsOpen) {
  Open({"loads_fine.kpi"});
  static THeightMapEditorForm* window = nullptr;
  static int innerRuns = 0;
  window = Form.get();
  innerRuns = 0;
  // A run whose dialog lets the user reach the menus: the plug-in item, the plug-in window and a
  // direct start of another entry all start nothing, and closing the window is refused.
  TPlugin outer;
  outer.Name = "Outer";
  outer.RunFunc = [](TPluginHostTable* host, int32_t) {
    host->SetHeight(9, 9, 99);
    for (QAction* a : window->Menu("Plugins")->actions())
      if (a->text() == "Load check") a->trigger();
    window->Action("PluginsAction")->trigger();
    TPlugin inner;
    inner.Name = "Inner";
    inner.RunFunc = [](TPluginHostTable*, int32_t) { ++innerRuns; };
    window->RunPluginEntry(inner);
    // Nor does the window close under the run.
    EXPECT_FALSE(window->close());
  };
  Form->RunPluginEntry(outer);
  EXPECT_EQ(innerRuns, 0);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), 0) << "the menu item's module ran inside the run";
  EXPECT_TRUE(Dialogs.ModalWindows.empty()) << "the plug-in window opened inside the run";
  EXPECT_EQ(Form->GetHeightMap()->GetValue(9, 9), 99);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  // After the run, the entries start again.
  Form->RunPluginEntry(*Form->PluginEntries().Get(0));
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), 1);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 2);
  window = nullptr;
}

TEST_F(PluginMisuse, TheInterfaceModuleCannotResizeInWindowedEditing) {
  Open({"api_probe.kpi"});
  Show();
  auto big = std::make_unique<TTerrainHeightMap>(512, 512);
  big->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(big));
  step->Redo();
  Form->PushUndo(step.release());
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(2);  // 128 x 128
  emit size->activated(2);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  Form->GetUndoList().Clear();

  const std::string report = Dir.File("report.txt");
  std::optional<TScopedEnv> reportTo(std::in_place, "LW_API_PROBE_REPORT", report.c_str());
  Dialogs.FileAnswers = {std::nullopt, std::nullopt};
  const size_t blocks = HostLiveBlockCount();
  Form->RunPluginEntry(*Form->PluginEntries().Get(0));
  reportTo.reset();
  const std::vector<unsigned char> bytes = ReadFileBytes(report);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("w=128 h=128 "), std::string::npos) << text;
  EXPECT_NE(text.find(" resized=0 "), std::string::npos) << text;
  EXPECT_TRUE(Form->IsWindowed());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 128);
  EXPECT_EQ(HostLiveBlockCount(), blocks);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

}  // namespace
